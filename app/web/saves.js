// The data folder of the page (prefs.sqlite, analytics.sqlite) in the browser's persistent
// storage. The folder is the toolchain's IndexedDB-backed file system (IDBFS): filled from
// IndexedDB before the program starts, and copied back after every change the program
// reports as final (a committed transaction, a store made or moved aside), so that a page
// closed or reloaded right after a level ends keeps every key.
//
// The copy is not IDBFS's own sync, which first reads back what IndexedDB holds and only
// then writes, two round trips during which a page that goes away loses the change, and
// which tells changes apart by a time stamp of one millisecond's step. Here the changed
// files are written in the same task as the commit, in IDBFS's format, in one transaction
// that is committed at once; IndexedDB runs transactions on the same store in the order
// they were made, so the last change always lands last.
//
// Runs inside the program's JavaScript, before the program; only in a browser page.
if (typeof window === 'object' && typeof indexedDB !== 'undefined') (function () {
  // The folder the program is told to keep its files in.
  const dir = '/saves';
  Module['arguments'] = Module['arguments'] || [];
  if (!Module['arguments'].some((a) => a === '--data-dir' || a.startsWith('--data-dir=')))
    Module['arguments'].push('--data-dir', dir);

  let db = null;
  let inFlight = 0;
  const waiters = [];
  // What IndexedDB holds (or will once the transactions in flight end): path -> time stamp.
  let stored = new Map();

  // What the page knows about its storage, for the status readout and the tests.
  const saves = Module['pgSaves'] = {
    dir: dir,
    loaded: false,      // the folder was filled from IndexedDB
    persisted: null,    // the browser's answer to the request for persistent storage
    copies: 0,          // copies to IndexedDB that completed
    pending: 0,         // copies on their way
    error: '',          // the latest failure, if any
    // The bytes of a file of the folder as the program sees it ("prefs.sqlite").
    file: (name) => FS.readFile(dir + '/' + name),
    // Every file and folder in it, as paths.
    names: () => Array.from(listing().keys()),
    // Resolves when every change reported so far is in IndexedDB.
    settled: () => inFlight ? new Promise((r) => waiters.push(r)) : Promise.resolve(),
  };

  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then((granted) => { saves.persisted = granted; },
                                     () => { saves.persisted = false; });
  }

  // Every file and folder under the data folder: path -> stat.
  function listing() {
    const found = new Map();
    (function visit(path) {
      for (const name of FS.readdir(path)) {
        if (name === '.' || name === '..') continue;
        const full = path + '/' + name;
        const st = FS.stat(full);
        found.set(full, st);
        if (FS.isDir(st.mode)) visit(full);
      }
    })(dir);
    return found;
  }

  function failed(what, err) {
    saves.error = String(err && err.message || err);
    console.warn('pitgobbler: ' + what + ': ' + saves.error);
  }

  // Copies the store file `path` and everything new, changed or gone in the folder.
  function copy(path) {
    if (!db) return;
    let changed;
    try {
      changed = FS.lookupPath(path).path;
    } catch (e) {
      changed = path;
    }
    let tx;
    try {
      const now = listing();
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      // Folders first, so that a later load makes them before the files in them.
      // (No destructuring here: the toolchain's optimiser mangles it.)
      const paths = Array.from(now.keys()).sort();
      for (const p of paths) {
        const st = now.get(p);
        const stamp = st.mtime.getTime();
        if (p !== changed && stored.get(p) === stamp) continue;
        if (FS.isDir(st.mode)) {
          store.put({ timestamp: st.mtime, mode: st.mode }, p);
        } else if (FS.isFile(st.mode)) {
          // Copied out now: the program goes on writing into the same memory.
          store.put({ timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p) }, p);
        }
      }
      for (const p of stored.keys())
        if (!now.has(p)) store.delete(p);
      stored = new Map();
      now.forEach((st, p) => stored.set(p, st.mtime.getTime()));
    } catch (e) {
      if (tx) tx.abort();
      failed('cannot copy the saves to the browser storage', e);
      // What IndexedDB holds is no longer known: the next copy writes every file.
      stored = new Map();
      return;
    }
    ++inFlight;
    saves.pending = inFlight;
    const done = (ok) => {
      saves.pending = --inFlight;
      if (ok) saves.copies++;
      if (!inFlight) waiters.splice(0).forEach((r) => r());
    };
    tx.oncomplete = () => done(true);
    // A request that fails aborts the whole transaction (nothing of it lands).
    tx.onabort = () => {
      failed('cannot copy the saves to the browser storage', tx.error || 'aborted');
      stored = new Map();
      done(false);
    };
    // Sent to the storage now, not when this task ends.
    if (tx.commit) tx.commit();
  }
  Module['pgStoreCommitted'] = (path) => {
    if (saves.loaded) copy(path);
  };

  // A file for the player (a screenshot): downloaded under its own name, then removed from
  // the folder so that it does not fill the storage.
  Module['pgHandToPlayer'] = (path) => {
    try {
      const bytes = FS.readFile(path);
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = path.slice(path.lastIndexOf('/') + 1);
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      FS.unlink(path);
    } catch (e) {
      failed('cannot offer ' + path + ' for download', e);
    }
  };

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(() => {
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('pg-saves');
    FS.syncfs(true, (err) => {
      if (err) {
        // Without the storage the game still plays; what it saves lasts until the page goes.
        failed('cannot read the saves from the browser storage (progress will last only ' +
               'while the page is open)', err);
      } else {
        db = IDBFS.dbs[dir] || null;
        // The folder now holds what IndexedDB holds.
        listing().forEach((st, p) => stored.set(p, st.mtime.getTime()));
        saves.loaded = !!db;
      }
      removeRunDependency('pg-saves');
    });
  });
})();
