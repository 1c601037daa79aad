// A small client of Chromium's DevTools protocol (Node 20's WebSocket, no packages): opens
// headless Chromium with SwiftShader's WebGL 2 and drives one page of it.
//   const page = await openPage({ width: 540, height: 960, touch: true });
//   await page.navigate(url); await page.evaluate('1 + 1'); await page.close();
// Node needs --experimental-websocket (Node 20).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts Chromium on `profile` (a fresh temporary folder unless given; a given folder is
// kept, so that a second browser can open the same saves) and returns a page:
//   navigate(url), reload(), evaluate(expression) → value, waitFor(expression, seconds),
//   screenshot() → PNG Buffer, tap(x, y), drag(from, to, seconds), setOffline(on), close(),
//   console (the page's console lines and exceptions so far).
// Points are CSS pixels of the page. `touch` turns on touch emulation (a phone's screen:
// taps and drags arrive as touch events).
export async function openPage({ width = 540, height = 960, touch = false, profile, args = [] } = {}) {
  const ownProfile = !profile;
  const dir = profile ?? mkdtempSync(join(tmpdir(), 'pg-chromium-'));
  const browser = spawn('chromium', [
    '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--no-default-browser-check', '--hide-scrollbars', '--mute-audio',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    `--user-data-dir=${dir}`, '--remote-debugging-port=0', `--window-size=${width},${height}`,
    ...args, 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((r) => browser.once('exit', r));

  const wsUrl = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start: ' + text.slice(-2000))), 30000);
    browser.stderr.on('data', (d) => {
      text += d;
      const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    browser.once('exit', () => { clearTimeout(timer); reject(new Error('chromium exited: ' + text.slice(-2000))); });
  });
  const base = wsUrl.replace('ws://', 'http://').replace(/\/devtools\/.*/, '');
  const targets = await (await fetch(base + '/json/list')).json();
  const target = targets.find((t) => t.type === 'page');
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    ws.addEventListener('open', resolve);
    ws.addEventListener('error', () => reject(new Error('cannot reach the page over DevTools')));
  });

  let nextId = 1;
  const pending = new Map();
  const listeners = new Map();
  const consoleLines = [];
  ws.addEventListener('message', (e) => {
    const msg = JSON.parse(e.data);
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject, method } = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
      return;
    }
    if (msg.method === 'Runtime.consoleAPICalled') {
      consoleLines.push(msg.params.type + ': ' + msg.params.args.map((a) => a.value ?? a.description).join(' '));
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      consoleLines.push('exception: ' + (d.exception?.description ?? d.text));
    }
    for (const fn of listeners.get(msg.method) ?? []) fn(msg.params);
  });
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject, method });
    ws.send(JSON.stringify({ id, method, params }));
  });
  const once = (method) => new Promise((resolve) => {
    const fns = listeners.get(method) ?? [];
    const fn = (params) => { fns.splice(fns.indexOf(fn), 1); resolve(params); };
    fns.push(fn);
    listeners.set(method, fns);
  });

  await send('Runtime.enable');
  await send('Page.enable');
  await send('Network.enable');
  await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: touch });
  if (touch) await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const evaluate = async (expression) => {
    const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) {
      throw new Error(`evaluate ${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    }
    return r.result.value;
  };
  const touchEvent = (type, points) => send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y]) => ({ x, y, id: 0, radiusX: 1, radiusY: 1, force: 1 })),
  });
  // Touch events when touch is emulated, else the mouse (the game takes both as its pointer).
  const press = (x, y) => (touch ? touchEvent('touchStart', [[x, y]])
    : send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 }));
  const move = (x, y) => (touch ? touchEvent('touchMove', [[x, y]])
    : send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'left', buttons: 1 }));
  const release = (x, y) => (touch ? touchEvent('touchEnd', [])
    : send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 }));

  let closed = false;
  return {
    console: consoleLines,
    profile: dir,
    send,
    evaluate,
    async navigate(url) {
      const loaded = once('Page.loadEventFired');
      const r = await send('Page.navigate', { url });
      if (r.errorText) throw new Error(`cannot open ${url}: ${r.errorText}`);
      await loaded;
    },
    async reload() {
      const loaded = once('Page.loadEventFired');
      await send('Page.reload', { ignoreCache: false });
      await loaded;
    },
    // Polls `expression` until it is truthy; returns its value, or throws after `seconds`
    // with `what` and the last value seen.
    async waitFor(expression, seconds, what = expression) {
      const until = Date.now() + seconds * 1000;
      let last;
      for (;;) {
        let value;
        try {
          value = await evaluate(expression);
          last = value;
        } catch (e) {
          last = e.message;  // e.g. the page is between documents
        }
        if (value) return value;
        if (Date.now() > until) throw new Error(`waited ${seconds} s for ${what}; last seen: ${JSON.stringify(last)}`);
        await sleep(100);
      }
    },
    async screenshot() {
      const r = await send('Page.captureScreenshot', { format: 'png' });
      return Buffer.from(r.data, 'base64');
    },
    async tap(x, y) {
      await press(x, y);
      await sleep(50);
      await release(x, y);
    },
    // Presses at `from`, moves to `to` over `seconds` in small steps, and lifts.
    async drag([x0, y0], [x1, y1], seconds = 0.5) {
      await press(x0, y0);
      const steps = Math.max(2, Math.round(seconds * 30));
      for (let i = 1; i <= steps; i++) {
        await sleep((seconds * 1000) / steps);
        await move(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps);
      }
      await release(x1, y1);
    },
    async setOffline(offline) {
      await send('Network.emulateNetworkConditions', {
        offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
      });
    },
    async close() {
      if (closed) return;
      closed = true;
      try { await Promise.race([send('Browser.close'), sleep(2000)]); } catch { /* already gone */ }
      ws.close();
      const gone = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]);
      if (!gone) { browser.kill('SIGKILL'); await exited; }
      if (ownProfile) {
        try {
          rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        } catch {
          // Chromium's helpers may still be writing; the folder is a temporary one.
        }
      }
    },
  };
}
