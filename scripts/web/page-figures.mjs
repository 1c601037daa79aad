// Opens the page in headless Chromium (SwiftShader's WebGL 2) at a size and measures, in
// one visit from a fresh profile: the time from opening the page to its first playable
// frame (the game's "pitgobbler:first-playable-frame" mark, on the page's own clock from
// the start of navigation), then the frame rate over the following seconds (animation
// frames the page was given, each of which runs one game frame). Prints one JSON line.
//   node --experimental-websocket scripts/web/page-figures.mjs URL [SECONDS] [WxH]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, secondsText = '10', size = '540x960'] = process.argv.slice(2);
if (!url) {
  console.error('usage: page-figures.mjs URL [SECONDS] [WxH]');
  process.exit(2);
}
const seconds = Number(secondsText);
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
setTimeout(() => { console.error('page-figures: timed out'); stop(1); }, (seconds + 90) * 1000);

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
  } else if (msg.method === 'Runtime.exceptionThrown') {
    console.error('page-figures: the page threw ' +
      JSON.stringify(msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
  }
});
const send = (method, params = {}) => new Promise((resolve) => {
  const id = nextId++;
  pending.set(id, resolve);
  ws.send(JSON.stringify({ id, method, params }));
});
const evaluate = async (expression) =>
  (await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result?.result?.value;

await send('Runtime.enable');
await send('Page.enable');
await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
await send('Page.navigate', { url });

// The mark, polled on the page's clock (its time is kept by the page, not by this poll).
let playable = null;
for (const started = Date.now(); Date.now() - started < 60000;) {
  playable = await evaluate(`(() => {
    const m = performance.getEntriesByName('pitgobbler:first-playable-frame')[0];
    return m ? m.startTime : null; })()`);
  if (playable != null) break;
  await new Promise((r) => setTimeout(r, 20));
}
if (playable == null) {
  console.error('page-figures: the page showed no playable frame within 60 s');
  stop(1);
} else {
  const rate = await evaluate(`new Promise((resolve) => {
    let frames = 0, first = 0;
    const gaps = [];
    let last = 0;
    const tick = (t) => {
      if (!first) { first = t; last = t; }
      else { ++frames; gaps.push(t - last); last = t; }
      if (t - first < ${seconds * 1000}) requestAnimationFrame(tick);
      else {
        gaps.sort((a, b) => a - b);
        resolve({ frames, ms: t - first, medianFrameMs: gaps[gaps.length >> 1],
                  p95FrameMs: gaps[Math.floor(gaps.length * 0.95)] });
      }
    };
    requestAnimationFrame(tick);
  })`);
  // Where the start went: the program's download, the moment main began, the renderer
  // (its shaders) ready; all from the start of navigation.
  const steps = await evaluate(`(() => {
    const at = (name) => { const m = performance.getEntriesByName(name)[0]; return m ? Math.round(m.startTime) : null; };
    const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'));
    const data = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.data'));
    return { wasm_loaded_ms: wasm ? Math.round(wasm.responseEnd) : null,
             data_loaded_ms: data ? Math.round(data.responseEnd) : null,
             main_ms: at('pitgobbler:main'), renderer_ready_ms: at('pitgobbler:renderer-ready') }; })()`);
  const canvas = await evaluate(`(() => { const c = document.getElementById('canvas');
    return c ? [c.width, c.height] : null; })()`);
  console.log(JSON.stringify({
    first_playable_ms: Math.round(playable), ...steps,
    fps: Number((rate.frames / (rate.ms / 1000)).toFixed(1)),
    median_frame_ms: Number(rate.medianFrameMs.toFixed(1)),
    p95_frame_ms: Number(rate.p95FrameMs.toFixed(1)),
    frames: rate.frames, seconds: Number((rate.ms / 1000).toFixed(2)), canvas,
  }));
  stop(0);
}
