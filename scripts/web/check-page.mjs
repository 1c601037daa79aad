// Opens the browser build in headless Chromium (SwiftShader's WebGL 2), waits, prints the
// page's console and a few facts about the canvas, and writes a screenshot.
//   node --experimental-websocket scripts/web/check-page.mjs URL OUT.png [SECONDS] [WxH]
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, out, secondsText = '8', size = '540x960'] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: check-page.mjs URL OUT.png [SECONDS] [WxH]');
  process.exit(2);
}
const [width, height] = size.split('x').map(Number);
const profile = mkdtempSync(join(tmpdir(), 'pg-chromium-'));
const browser = spawn('chromium', [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-first-run', '--no-default-browser-check', '--hide-scrollbars', '--mute-audio',
  `--user-data-dir=${profile}`, '--remote-debugging-port=0', `--window-size=${width},${height}`,
  'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe'] });

let stopped = false;
function stop(code) {
  if (stopped) return;
  stopped = true;
  browser.once('exit', () => {
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch {
      // Chromium's helpers may still be writing; the folder is a temporary one.
    }
    process.exit(code);
  });
  browser.kill();
}
setTimeout(() => { console.error('check-page: timed out'); stop(1); }, (Number(secondsText) + 60) * 1000);

const wsUrl = await new Promise((resolve, reject) => {
  let text = '';
  browser.stderr.on('data', (d) => {
    text += d;
    const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
    if (m) resolve(m[1]);
  });
  browser.on('exit', () => reject(new Error('chromium exited: ' + text.slice(-2000))));
});
const targets = await (await fetch(wsUrl.replace('ws://', 'http://').replace(/\/devtools\/.*/, '/json/list'))).json();
const page = targets.find((t) => t.type === 'page');
const ws = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((r) => ws.addEventListener('open', r));
let nextId = 1;
const pending = new Map();
ws.addEventListener('message', (e) => {
  const msg = JSON.parse(e.data);
  if (msg.id && pending.has(msg.id)) {
    pending.get(msg.id)(msg);
    pending.delete(msg.id);
  } else if (msg.method === 'Runtime.consoleAPICalled') {
    console.log('console.' + msg.params.type + ': ' + msg.params.args.map((a) => a.value ?? a.description).join(' '));
  } else if (msg.method === 'Runtime.exceptionThrown') {
    console.log('exception: ' + JSON.stringify(msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
  }
});
const send = (method, params = {}) => new Promise((resolve) => {
  const id = nextId++;
  pending.set(id, resolve);
  ws.send(JSON.stringify({ id, method, params }));
});

await send('Runtime.enable');
await send('Page.enable');
await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
const opened = Date.now();
await send('Page.navigate', { url });
await new Promise((r) => setTimeout(r, Number(secondsText) * 1000));
const facts = await send('Runtime.evaluate', {
  returnByValue: true,
  expression: `(() => { const c = document.getElementById('canvas'); return {
    canvas: c ? [c.width, c.height, c.clientWidth, c.clientHeight] : null,
    status: document.getElementById('status')?.hidden ? '' : document.getElementById('status')?.textContent,
    webgl2: !!document.createElement('canvas').getContext('webgl2') }; })()`,
});
console.log('page: ' + JSON.stringify(facts.result?.result?.value) + ` after ${((Date.now() - opened) / 1000).toFixed(1)} s`);
const shot = await send('Page.captureScreenshot', { format: 'png' });
writeFileSync(out, Buffer.from(shot.result.data, 'base64'));
console.log('check-page: wrote ' + out);
stop(0);
