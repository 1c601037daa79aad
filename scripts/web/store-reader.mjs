// Reads the rows of the game's stores (prefs.sqlite, analytics.sqlite) from the bytes of
// the file, for the browser tests: the page's storage holds the files whole, and Node has
// no SQLite of its own. Only what these small stores use is read: table B-trees, records
// that fit on their page (a row that spills onto overflow pages is an error).
//
//   tableRows(bytes, 'int_prefs')  -> [[key, value], ...]
//   prefsKeys(bytes)               -> { key: value, ... } of both preference tables

function varint(b, at) {
  let v = 0n;
  for (let i = 0; i < 9; ++i) {
    const byte = b[at + i];
    if (i === 8) return [(v << 8n) | BigInt(byte), at + 9];
    v = (v << 7n) | BigInt(byte & 0x7f);
    if (!(byte & 0x80)) return [v, at + i + 1];
  }
  throw new Error('unreachable');
}

function record(b, at, end) {
  const [headerSize, afterSize] = varint(b, at);
  const types = [];
  let p = afterSize;
  while (p < at + Number(headerSize)) {
    const [t, next] = varint(b, p);
    types.push(Number(t));
    p = next;
  }
  let data = at + Number(headerSize);
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const values = [];
  for (const t of types) {
    const intSizes = { 1: 1, 2: 2, 3: 3, 4: 4, 5: 6, 6: 8 };
    if (t === 0) values.push(null);
    else if (t === 8) values.push(0);
    else if (t === 9) values.push(1);
    else if (intSizes[t]) {
      const n = intSizes[t];
      let v = 0n;
      for (let i = 0; i < n; ++i) v = (v << 8n) | BigInt(b[data + i]);
      if (b[data] & 0x80) v -= 1n << BigInt(8 * n);
      values.push(Number(v));
      data += n;
    } else if (t === 7) {
      values.push(view.getFloat64(data));
      data += 8;
    } else if (t >= 12) {
      const n = (t - (t % 2 ? 13 : 12)) / 2;
      const bytes = b.subarray(data, data + n);
      values.push(t % 2 ? new TextDecoder().decode(bytes) : Uint8Array.from(bytes));
      data += n;
    } else {
      throw new Error('record of an unknown serial type ' + t);
    }
  }
  if (data > end) throw new Error('record runs past its cell');
  return values;
}

function walk(b, pageSize, usable, page, rows) {
  const start = (page - 1) * pageSize;
  const hdr = page === 1 ? start + 100 : start;
  const kind = b[hdr];
  const cells = (b[hdr + 3] << 8) | b[hdr + 4];
  const interior = kind === 0x05;
  if (!interior && kind !== 0x0d) throw new Error(`page ${page} is not a table page`);
  const pointers = hdr + (interior ? 12 : 8);
  for (let i = 0; i < cells; ++i) {
    const cell = start + ((b[pointers + 2 * i] << 8) | b[pointers + 2 * i + 1]);
    if (interior) {
      const child = ((b[cell] << 24) | (b[cell + 1] << 16) | (b[cell + 2] << 8) | b[cell + 3]) >>> 0;
      walk(b, pageSize, usable, child, rows);
      continue;
    }
    const [size, afterSize] = varint(b, cell);
    const [, payload] = varint(b, afterSize);
    if (Number(size) > usable - 35) throw new Error('a row spills onto overflow pages');
    rows.push(record(b, payload, payload + Number(size)));
  }
  if (interior) {
    const right = ((b[hdr + 8] << 24) | (b[hdr + 9] << 16) | (b[hdr + 10] << 8) | b[hdr + 11]) >>> 0;
    walk(b, pageSize, usable, right, rows);
  }
}

export function tableRows(bytes, table) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (new TextDecoder().decode(b.subarray(0, 15)) !== 'SQLite format 3')
    throw new Error('not an SQLite file');
  const raw = (b[16] << 8) | b[17];
  const pageSize = raw === 1 ? 65536 : raw;
  const usable = pageSize - b[20];
  const schema = [];
  walk(b, pageSize, usable, 1, schema);
  const entry = schema.find((r) => r[0] === 'table' && r[1] === table);
  if (!entry) throw new Error('no table ' + table);
  const rows = [];
  walk(b, pageSize, usable, entry[3], rows);
  // A rowid table stores its INTEGER PRIMARY KEY as NULL in the record: the columns the
  // tests read are never that one.
  return rows;
}

export function prefsKeys(bytes) {
  const keys = {};
  for (const table of ['int_prefs', 'float_prefs'])
    for (const [key, value] of tableRows(bytes, table)) keys[key] = value;
  return keys;
}
