// Opens the browser build in headless Chromium (SwiftShader's WebGL 2), waits, prints the
// page's console and a few facts about the canvas, and writes a screenshot.
//   node --experimental-websocket scripts/web/check-page.mjs URL OUT.png [SECONDS] [WxH]
import { writeFileSync } from 'node:fs';
import { openPage } from './cdp.mjs';

const [url, out, secondsText = '8', size = '540x960'] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: check-page.mjs URL OUT.png [SECONDS] [WxH]');
  process.exit(2);
}
const [width, height] = size.split('x').map(Number);
const timer = setTimeout(() => { console.error('check-page: timed out'); process.exit(1); },
                         (Number(secondsText) + 60) * 1000);

const page = await openPage({ width, height });
const opened = Date.now();
await page.navigate(url);
await new Promise((r) => setTimeout(r, Number(secondsText) * 1000));
const facts = await page.evaluate(`(() => { const c = document.getElementById('canvas'); return {
    canvas: c ? [c.width, c.height, c.clientWidth, c.clientHeight] : null,
    status: document.getElementById('status')?.hidden ? '' : document.getElementById('status')?.textContent,
    webgl2: !!document.createElement('canvas').getContext('webgl2') }; })()`);
for (const line of page.console) console.log('console.' + line);
console.log('page: ' + JSON.stringify(facts) + ` after ${((Date.now() - opened) / 1000).toFixed(1)} s`);
writeFileSync(out, await page.screenshot());
console.log('check-page: wrote ' + out);
await page.close();
clearTimeout(timer);
