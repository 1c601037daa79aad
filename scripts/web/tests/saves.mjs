// Browser cases for what outlives the page: the stores in the browser's storage, the build
// in its cache, the screenshot as a download, and the page's duties (sound on the first tap,
// a pause when hidden).
//
// Each case serves its own copy of the build (fetched from the runner's server, so that it
// is the build under test) on its own port: the offline case stops that server and the
// update case changes its files. The stores are read back with ../store-reader.mjs.
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { openPage } from '../cdp.mjs';
import { check, sleep, status, waitForStatus } from '../game.mjs';
import { serve } from '../serve.mjs';
import { prefsKeys, tableRows } from '../store-reader.mjs';

const ROOT = fileURLToPath(new URL('../../..', import.meta.url));
// The store reader as a script for the page (its functions, without the module's exports).
const readerInPage = readFileSync(new URL('../store-reader.mjs', import.meta.url), 'utf8')
  .replace(/^export /gm, '');

// The build's files, as its service worker lists them.
const filesOf = (sw) => sw.match(/const FILES = \[(.*)\];/)[1].split(',').map((f) => f.trim().slice(1, -1))
  .filter((f) => f !== './');

// A copy of the build under test in a folder of its own, served on a port of its own:
// { url, www, stop() }.
async function ownServer(t) {
  const www = mkdtempSync(join(tmpdir(), 'pg-www-'));
  const sw = await (await fetch(t.url + 'sw.js')).text();
  writeFileSync(join(www, 'sw.js'), sw);
  for (const f of filesOf(sw)) {
    const r = await fetch(t.url + f);
    check(r.ok, `the build has no ${f}`);
    mkdirSync(dirname(join(www, f)), { recursive: true });
    writeFileSync(join(www, f), Buffer.from(await r.arrayBuffer()));
  }
  const server = await serve(www);
  let stopped = false;
  return { url: server.url, www, stop: async () => { if (!stopped) { stopped = true; await server.close(); } } };
}

// A phone-sized page with a fresh profile at `url`, once the game runs on its stores; the
// runner keeps its screenshot and console if the case fails.
async function openGame(t, url) {
  const page = await openPage({ width: 540, height: 960, touch: true });
  t.pages.push(page);
  await page.navigate(url);
  await page.waitFor(running, 60, 'the game to run on its stores');
  return page;
}

// A page's Uint8Array (the value of `expr`, maybe a promise) as a Buffer.
async function bytesOf(page, expr) {
  const text = await page.evaluate(`(async () => {
    const b = await (${expr});
    let s = '';
    for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(text, 'base64');
}

// A file of the data folder as the running game sees it.
const live = (page, name) => bytesOf(page, `Module.pgSaves.file(${JSON.stringify(name)})`);

// The data folder in IndexedDB (IDBFS's database: one object store, path -> entry), read
// from any page of the origin (the game's or another).
const openSaves = `new Promise((res, rej) => {
  const rq = indexedDB.open('/saves');
  rq.onerror = () => rej(rq.error);
  rq.onsuccess = () => res(rq.result);
})`;
async function storedNames(page) {
  return page.evaluate(`(async () => {
    const db = await ${openSaves};
    const keys = await new Promise((res) => {
      const rq = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
      rq.onsuccess = () => res(rq.result);
    });
    db.close();
    return keys;
  })()`);
}
function stored(page, name) {
  return bytesOf(page, `(async () => {
    const db = await ${openSaves};
    const entry = await new Promise((res) => {
      const rq = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/saves/' + ${JSON.stringify(name)});
      rq.onsuccess = () => res(rq.result);
    });
    db.close();
    return entry ? entry.contents : new Uint8Array();
  })()`);
}

// Until the game runs on its stores (both made or read, the first copy landed).
const running = 'window.Module && Module.calledRun && Module.pgSaves && Module.pgSaves.copies >= 1';

// Goes to `url` (or reloads) and waits until the new page runs the game: the old page is
// marked, so that it is not taken for the new one while it still answers.
async function fresh(page, url) {
  await page.evaluate('window.pgOldPage = true');
  await (url ? page.navigate(url) : page.reload());
  await page.waitFor(`!window.pgOldPage && document.readyState !== 'loading'`, 60);
}
async function freshGame(page, url) {
  await fresh(page, url);
  await page.waitFor(running, 60);
}

// The events of the analytics outbox as "status:level" strings.
const events = (bytes) => tableRows(bytes, 'events').map((r) => `${r[2]}:${r[4]}`);

function sameKeys(got, want, where) {
  for (const [k, v] of Object.entries(want))
    check(got[k] === v, `${where}: key ${k} is ${JSON.stringify(got[k])}, was saved as ${JSON.stringify(v)}` +
          ` (all keys: ${JSON.stringify(got)})`);
}

export const cases = [
  {
    name: 'saves: level 1 completes by autoplay; a reload right after it and one mid-run lose no key, and level 2 starts with the diamonds kept',
    seconds: 300,
    async run(t) {
      const server = await ownServer(t);
      const page = await openGame(t, server.url + '?autoplay=1&mute=1');
      // Level 1 ends when its keys move on (one transaction: the level, the diamonds, the
      // score). The page reloads in the very call that reports that commit, as sharp as a
      // page closed on the panel can be; the keys it saw go along in the tab's session.
      await page.evaluate(`(() => {
        ${readerInPage}
        const report = Module.pgStoreCommitted;
        Module.pgStoreCommitted = (path) => {
          report(path);
          if (!path.endsWith('/prefs.sqlite') || sessionStorage.getItem('pgEnded')) return;
          const keys = prefsKeys(Module.pgSaves.file('prefs.sqlite'));
          if ((keys.CurrentLevelIndex ?? 1) < 2) return;
          sessionStorage.setItem('pgEnded', JSON.stringify(keys));
          window.pgOldPage = true;
          location.reload();
        };
      })()`);
      await page.waitFor(`sessionStorage.getItem('pgEnded')`, 150);
      await page.waitFor(`!window.pgOldPage && document.readyState !== 'loading'`, 60);
      await page.waitFor(running, 60);
      const ended = JSON.parse(await page.evaluate(`sessionStorage.getItem('pgEnded')`));
      check(ended.CurrentLevelIndex === 2, `after level 1 the stored level is ${ended.CurrentLevelIndex}`);
      check(ended.NbDiams > 0, `level 1 banked no diamonds: ${JSON.stringify(ended)}`);
      const reloaded = prefsKeys(await live(page, 'prefs.sqlite'));
      sameKeys(reloaded, ended, 'after a reload right after level 1');
      const now = await waitForStatus(page, (st) => st.level > 0, 30, 'the level to show');
      check(now.level === 2, `after the reload the page plays level ${now.level}`);
      check(events(await live(page, 'analytics.sqlite')).includes('complete:1'),
            'the analytics outbox lost the completion of level 1');

      // Mid-run: whatever the game holds is in the browser's storage even when the page goes
      // in the same moment (to another page of the site, which reads the storage).
      await sleep(3000);
      await page.evaluate(`(() => {
        ${readerInPage}
        sessionStorage.setItem('pgBefore', JSON.stringify({
          keys: prefsKeys(Module.pgSaves.file('prefs.sqlite')),
          events: tableRows(Module.pgSaves.file('analytics.sqlite'), 'events').length }));
        window.pgOldPage = true;
        location.href = 'manifest.webmanifest';
      })()`);
      await page.waitFor(`!window.pgOldPage && document.readyState !== 'loading'`, 60);
      const before = JSON.parse(await page.evaluate(`sessionStorage.getItem('pgBefore')`));
      sameKeys(prefsKeys(await stored(page, 'prefs.sqlite')), before.keys, 'after leaving mid-run');
      const afterEvents = events(await stored(page, 'analytics.sqlite'));
      check(afterEvents.length === before.events,
            `the outbox held ${before.events} events in the page and ${afterEvents.length} in the storage`);
      await server.stop();
    },
  },
  {
    name: 'saves: a damaged store in the browser storage is kept aside and a fresh one starts',
    async run(t) {
      const server = await ownServer(t);
      const page = await openGame(t, server.url + '?mute=1');
      const junk = 'not a store, only words';
      await page.evaluate(`(async () => {
        const db = await ${openSaves};
        await new Promise((res) => {
          const tx = db.transaction(['FILE_DATA'], 'readwrite');
          tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644,
            contents: new TextEncoder().encode(${JSON.stringify(junk)}) }, '/saves/prefs.sqlite');
          tx.oncomplete = res;
        });
        db.close();
      })()`);
      page.console.length = 0;
      await freshGame(page);
      await sleep(500);
      const line = page.console.find((l) => l.includes('is not a usable store'));
      check(line && line.includes('started a fresh one'), `no line about the damaged store: ${page.console.join(' | ')}`);
      const names = await storedNames(page);
      const aside = names.find((n) => n.startsWith('/saves/prefs.sqlite.corrupt-'));
      check(aside, `the damaged store was not kept aside: ${names}`);
      const kept = await stored(page, aside.slice('/saves/'.length));
      check(kept.toString() === junk, `the kept store holds ${JSON.stringify(kept.toString())}`);
      prefsKeys(await stored(page, 'prefs.sqlite'));  // a store again: throws if not
      await server.stop();
    },
  },
  {
    name: 'offline: a second visit plays with the network gone, and a new build replaces the old cache',
    seconds: 240,
    async run(t) {
      const server = await ownServer(t);
      const page = await openGame(t, server.url + '?mute=1');
      // The build's caches once its worker runs ("" before).
      const cacheOf = `navigator.serviceWorker.getRegistration().then((r) => r && r.active &&
        r.active.state === 'activated' &&
        caches.keys().then((k) => k.filter((n) => n.startsWith('pitgobbler-')).join(' ')))`;
      const first = await page.waitFor(cacheOf, 60);
      const sw = readFileSync(join(server.www, 'sw.js'), 'utf8');
      check(sw.includes(`'${first}'`), `the cache ${first} is not the one sw.js names`);

      // A new build: a changed page makes a new cache name; the old cache goes.
      appendFileSync(join(server.www, 'index.html'), '<!-- rebuilt -->\n');
      execFileSync('cmake', [`-DWWW=${server.www}`, `-DTEMPLATE=${join(ROOT, 'app/web/sw.js.in')}`,
        `-DFILES=${filesOf(sw).join(';')}`, '-P', join(ROOT, 'cmake/WebServiceWorker.cmake')]);
      await freshGame(page);
      // Chromium's update of the worker takes about a minute here (a registration's
      // update() alone returns after 58 s), so the wait is generous.
      const second = await page.waitFor(`(${cacheOf}).then((k) => k && k !== ${JSON.stringify(first)} && !k.includes(' ') && k)`, 150);
      check(second !== first, 'the new build kept the old cache name');

      // The network gone: the server stops and the browser is offline.
      await server.stop();
      await page.setOffline(true);
      await freshGame(page, server.url + '?mute=1');
      check(await page.evaluate(`fetch('./').then((r) => r.text()).then((t) => t.includes('<!-- rebuilt -->'))`),
            'offline, the page is not the new build');
      const at = (await status(page)).frame;
      await sleep(1500);
      const later = (await status(page)).frame;
      check(later > at, `offline, the game does not run (frame ${at} then ${later})`);
    },
  },
  {
    name: 'page: P downloads the screenshot under its file name, and a tap resumes the sound',
    async run(t) {
      const server = await ownServer(t);
      const page = await openGame(t, server.url);
      const folder = mkdtempSync(join(tmpdir(), 'pg-downloads-'));
      await page.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'p', code: 'KeyP', windowsVirtualKeyCode: 80 });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'p', code: 'KeyP', windowsVirtualKeyCode: 80 });
      let got = [];
      for (let i = 0; i < 100 && !got.length; ++i) {
        await sleep(100);
        got = readdirSync(folder).filter((f) => !f.endsWith('.crdownload'));
      }
      check(got.length === 1 && /^pitGobbler-.+\.png$/.test(got[0]), `downloads: ${got}`);
      const png = readFileSync(join(folder, got[0]));
      check(png.subarray(1, 4).toString() === 'PNG' && png.length > 1000, `${got[0]} is no PNG`);
      // The image left the data folder: screenshots do not fill the page's storage.
      const leftovers = (await page.evaluate('Module.pgSaves.names()')).filter((n) => n.endsWith('.png'));
      check(!leftovers.length, `screenshots kept in the data folder: ${leftovers}`);

      // Sound: a context the browser holds suspended plays after the next tap.
      const state = `Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state`;
      const tap = async () => {
        for (const type of ['mousePressed', 'mouseReleased'])
          await page.send('Input.dispatchMouseEvent', { type, x: 5, y: 5, button: 'left', clickCount: 1 });
      };
      await tap();
      await page.evaluate('Module.SDL2.audioContext.suspend()');
      check(await page.evaluate(state) === 'suspended', 'the sound could not be suspended');
      await tap();
      await page.waitFor(`(${state}) === 'running'`, 5);
      await server.stop();
    },
  },
  {
    name: 'page: a hidden page pauses the game and opens its pause panel',
    async run(t) {
      const server = await ownServer(t);
      const page = await openGame(t, server.url + '?autoplay=1&mute=1');
      await sleep(3000);
      const shot = async () => (await page.send('Page.captureScreenshot', { format: 'png' })).data;
      const moving = async () => {
        const a = await shot();
        await sleep(700);
        return a !== await shot();
      };
      check(await moving(), 'the autoplayed run shows no motion');
      // The page as the browser leaves it when the player switches away (headless Chromium
      // keeps its one tab visible).
      const visibility = (hidden) => page.evaluate(`(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
        Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                            get: () => ${hidden ? "'hidden'" : "'visible'"} });
        document.dispatchEvent(new Event('visibilitychange'));
      })()`);
      await visibility(true);
      await sleep(500);
      check(!await moving(), 'the game goes on while the page is hidden');
      // Back on the page the run waits on its pause panel for the player.
      await visibility(false);
      await sleep(500);
      check(!await moving(), 'the run resumed by itself when the page showed again');
      await server.stop();
    },
  },
];
