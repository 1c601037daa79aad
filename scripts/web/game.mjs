// What the browser test cases share: pages of the game on the test server, the game's
// status (window.pitgobbler.status), and points of the game's screen as page points.
import { openPage } from './cdp.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The argument of a case's run(t):
//   t.url                the page's address (ends in "/")
//   t.open(query, opts)  a phone-sized page with touch (opts go to openPage), at url + query,
//                        once the game has its first level up; closed after the case
//   t.pages              the pages opened so far (the runner keeps their screenshots)
export function testContext(url, name) {
  const pages = [];
  return {
    url,
    name,
    pages,
    async open(query = '', opts = {}) {
      const page = await openPage({ width: 540, height: 960, touch: true, ...opts });
      pages.push(page);
      await page.navigate(url + query);
      await waitForStatus(page, (s) => s.level > 0, 60, 'the game to start');
      return page;
    },
    async closeAll() {
      for (const p of pages) await p.close();
    },
  };
}

export const status = (page) => page.evaluate('window.pitgobbler?.status ?? null');

// Waits until `test(status)` holds; returns that status. Fails with `what` and the last one.
export async function waitForStatus(page, test, seconds, what) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  for (;;) {
    try {
      last = await status(page);
    } catch {
      last = null;  // between documents
    }
    if (last && test(last)) return last;
    if (Date.now() > until) throw new Error(`waited ${seconds} s for ${what}; status: ${JSON.stringify(last)}`);
    await sleep(100);
  }
}

// The canvas's place on the page: maps a point of the game's screen (pixels from its
// top-left corner, as the status gives them) to a page point, and fractions of it too.
export async function screenMap(page) {
  const r = await page.evaluate(`(() => { const c = document.getElementById('canvas');
    const b = c.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()`);
  const s = (await status(page)).screen;
  const [left, top, width, height] = r;
  return {
    left, top, width, height,
    toPage: (x, y) => [left + (x * width) / s.width, top + (y * height) / s.height],
    at: (fx, fy) => [left + fx * width, top + fy * height],
  };
}

// Taps where the start and end panels take a tap to go on (low in the middle of the screen).
export async function tapToGoOn(page) {
  const map = await screenMap(page);
  await page.tap(...map.at(0.5, 820 / 960));
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
