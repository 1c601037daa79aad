// The browser tests: serves a built page (build-web/www) on 127.0.0.1 and runs the cases of
// every scripts/web/tests/*.mjs in headless Chromium, one after another. Each test file
// exports `cases`, a list of { name, seconds?, run(t) } (see scripts/web/game.mjs for t).
// A failed case prints what it saw, and its pages' last screenshots and console go to OUT.
//   node --experimental-websocket scripts/web/run-tests.mjs [--www DIR] [--out DIR] [NAME...]
// NAME picks the cases whose names contain it. Exits 1 when a case fails.
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serve } from './serve.mjs';
import { testContext } from './game.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
let www = join(root, 'build-web/www');
let out = join(root, 'build-web/web-tests');
const only = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
  if (argv[i] === '--www') www = resolve(argv[++i]);
  else if (argv[i] === '--out') out = resolve(argv[++i]);
  else if (argv[i].startsWith('-')) {
    console.error(`run-tests: unknown option ${argv[i]}`);
    process.exit(2);
  } else only.push(argv[i]);
}

const files = readdirSync(join(here, 'tests')).filter((f) => f.endsWith('.mjs')).sort();
const cases = [];
for (const f of files) {
  const mod = await import(pathToFileURL(join(here, 'tests', f)));
  for (const c of mod.cases ?? []) cases.push({ ...c, file: f });
}
const chosen = cases.filter((c) => only.length === 0 || only.some((n) => c.name.includes(n)));
if (chosen.length === 0) {
  console.error('run-tests: no case matches ' + only.join(' '));
  process.exit(2);
}
mkdirSync(out, { recursive: true });

const server = await serve(www);
const failed = [];
for (const c of chosen) {
  const started = Date.now();
  const t = testContext(server.url, c.name);
  const limit = (c.seconds ?? 120) * 1000;
  let timer;
  try {
    await Promise.race([
      c.run(t),
      new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`took longer than ${limit / 1000} s`)), limit); }),
    ]);
    console.log(`web test ok: ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed.push(c.name);
    const slug = c.name.replace(/[^a-z0-9]+/gi, '-').toLowerCase();
    console.log(`web test FAILED: ${c.name} (${c.file}): ${e.message}`);
    for (const [i, page] of t.pages.entries()) {
      const base = join(out, `${slug}-${i + 1}`);
      try {
        writeFileSync(base + '.png', await page.screenshot());
        console.log(`  screenshot: ${base}.png`);
      } catch { /* the page is gone */ }
      try {
        console.log('  status: ' + JSON.stringify(await page.evaluate('window.pitgobbler?.status ?? null')));
      } catch { /* the page is gone */ }
      writeFileSync(base + '.console.txt', page.console.join('\n') + '\n');
      for (const line of page.console.slice(-10)) console.log('  console ' + line);
    }
  } finally {
    clearTimeout(timer);
    await t.closeAll();
  }
}
await server.close();
if (failed.length) {
  console.log(`web tests: failed: ${failed.join(', ')} (screenshots and console in ${out})`);
  process.exit(1);
}
console.log('web tests: all passed');
