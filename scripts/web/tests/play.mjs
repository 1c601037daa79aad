// Playing in the browser: the first picture, steering by touch, losing and starting again,
// and the built-in player finishing a level.
import { decodePng, meanColour } from '../png.mjs';
import { check, screenMap, sleep, status, tapToGoOn, waitForStatus } from '../game.mjs';

// Level 1's sky: its plan draws this colour from the catalogue's sky colours.
const LEVEL1_SKY = [226, 133, 143];
const near = (a, b, tolerance) => b.every((v, i) => Math.abs(a[i] - v) <= tolerance);
// Pixels of the hole's pit: darker than the road around it in every channel.
const pitDark = ([r, g, b]) => Math.max(r, g, b) < 64;

// The game-over panel's title colour.
const GAME_OVER_TITLE = [255, 89, 153];

// The share of the pixels of x0..x1 × y0..y1 for which `test` holds.
function share(img, x0, y0, x1, y1, test) {
  let hits = 0, n = 0;
  for (let y = Math.max(0, Math.round(y0)); y < Math.min(img.height, y1); y++) {
    for (let x = Math.max(0, Math.round(x0)); x < Math.min(img.width, x1); x++) {
      n++;
      if (test(img.pixel(x, y))) hits++;
    }
  }
  return n ? hits / n : 0;
}
const darkShare = (img, cx, cy, half) => share(img, cx - half, cy - half, cx + half, cy + half, pitDark);
const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

async function startPlay(page) {
  await waitForStatus(page, (s) => s.result === 'start', 30, 'the start screen');
  await tapToGoOn(page);
  return waitForStatus(page, (s) => s.result === 'playing', 15, 'play to begin after the tap');
}

export const cases = [
  {
    name: "the page draws the level's sky and the hole",
    async run(t) {
      const page = await t.open();
      const s = await waitForStatus(page, (st) => st.result === 'start' && st.frame > 10, 30, 'a few frames of the start screen');
      const img = decodePng(await page.screenshot());
      const map = await screenMap(page);
      const sky = meanColour(img, map.left, map.top, map.left + map.width, map.top + 20);
      check(near(sky, LEVEL1_SKY, 12), `the top of the screen is ${sky}, not level 1's sky ${LEVEL1_SKY}`);
      const [hx, hy] = map.toPage(s.hole.screenX, s.hole.screenY);
      const atHole = darkShare(img, hx, hy, 30);
      // The road ahead of the hole, between the arrows, is lighter than the pit.
      const ahead = darkShare(img, hx, hy - 120, 30);
      check(atHole > 0.3, `around the hole (${hx.toFixed(0)}, ${hy.toFixed(0)}) only ${(atHole * 100).toFixed(0)}% of the pixels are dark`);
      check(ahead < 0.1, `the road ahead of the hole is dark too (${(ahead * 100).toFixed(0)}%): the dark region is not the hole`);
    },
  },
  {
    name: 'a touch drag moves the hole sideways',
    async run(t) {
      const page = await t.open();
      const before = (await startPlay(page)).hole;
      const map = await screenMap(page);
      await page.drag(map.at(0.5, 0.7), map.at(0.75, 0.7), 0.6);
      await sleep(300);
      const right = (await status(page)).hole;
      check(right.x > before.x + 0.3 && right.screenX > before.screenX + 30,
            `a drag to the right moved the hole from x ${before.x.toFixed(2)} (screen ${before.screenX.toFixed(0)}) to ${right.x.toFixed(2)} (screen ${right.screenX.toFixed(0)})`);
      await page.drag(map.at(0.5, 0.7), map.at(0.2, 0.7), 0.6);
      await sleep(300);
      const left = (await status(page)).hole;
      check(left.x < right.x - 0.3 && left.screenX < right.screenX - 30,
            `a drag to the left moved the hole from x ${right.x.toFixed(2)} (screen ${right.screenX.toFixed(0)}) to ${left.x.toFixed(2)} (screen ${left.screenX.toFixed(0)})`);
    },
  },
  {
    name: 'untouched, level 1 is lost and a tap plays it again',
    seconds: 180,
    async run(t) {
      const page = await t.open();
      await startPlay(page);
      const over = await waitForStatus(page, (s) => s.result === 'game_over' || s.result === 'complete', 120, 'the run to end');
      check(over.result === 'game_over', `the untouched run ended with ${over.result}`);
      // The panel shows (it fades in): it dims the level, and its title is drawn across the
      // upper middle.
      const map = await screenMap(page);
      const [, y0] = map.at(0, 0.28), [, y1] = map.at(0, 0.38);
      let top, title;
      for (const until = Date.now() + 5000; ;) {
        const img = decodePng(await page.screenshot());
        top = meanColour(img, map.left, map.top, map.left + map.width, map.top + 20);
        title = share(img, map.left, y0, map.left + map.width, y1, (p) => near(p, GAME_OVER_TITLE, 30));
        if ((title > 0.02 && luminance(top) < 0.8 * luminance(LEVEL1_SKY)) || Date.now() > until) break;
        await sleep(200);
      }
      check(luminance(top) < 0.8 * luminance(LEVEL1_SKY), `the level is not dimmed behind the panel: the top of the screen is ${top}`);
      check(title > 0.02, `no game-over title on the screen (${(title * 100).toFixed(1)}% of its band in the title's colour)`);
      await sleep(1000);
      await tapToGoOn(page);
      const again = await waitForStatus(page, (s) => s.run === over.run + 1, 20, 'a new run after the tap');
      check(again.level === 1 && (again.result === 'start' || again.result === 'playing'),
            `the new run is level ${again.level}, ${again.result}`);
      const later = await waitForStatus(page, (s) => s.frame > again.frame + 10, 10, 'frames of the new run');
      check(later.run === again.run, 'the new run was replaced at once');
    },
  },
  {
    name: 'with ?autoplay=1 level 1 completes',
    seconds: 180,
    async run(t) {
      const page = await t.open('?autoplay=1');
      const end = await waitForStatus(page, (s) => s.result === 'game_over' || s.result === 'complete', 150, 'the run to end');
      check(end.level === 1 && end.result === 'complete', `the autoplayed run of level ${end.level} ended with ${end.result}`);
    },
  },
];
