// Checks the static server the web build is played and tested through: what it serves, with
// which type and encoding, and that no path reaches a file outside its folder.
//   node --test web/tests/

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { startServer } from '../serve.mjs';

// A raw request: the path goes out exactly as written (fetch() would fold "/../" away first).
function request(port, rawPath, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

// The served folder sits beside a "secret" file and folder that nothing may reach.
let base;
let root;
let served;
const WASM = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
const DATA = Buffer.alloc(64 * 1024, 'shardshot content ');

before(async () => {
  base = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-test-'));
  root = path.join(base, 'out');
  fs.mkdirSync(path.join(root, 'levels'), { recursive: true });
  fs.mkdirSync(path.join(root, 'bare'));
  fs.mkdirSync(path.join(base, 'outside'));
  fs.writeFileSync(path.join(base, 'secret.txt'), 'SECRET');
  fs.writeFileSync(path.join(base, 'outside', 'index.html'), 'SECRET PAGE');
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>game</title>');
  fs.writeFileSync(path.join(root, 'shardshot.js'), 'var Module = {};\n'.repeat(200));
  fs.writeFileSync(path.join(root, 'shardshot.wasm'), WASM);
  fs.writeFileSync(path.join(root, 'shardshot.data'), DATA);
  fs.writeFileSync(path.join(root, 'shot.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  fs.writeFileSync(path.join(root, 'report.json'), '{"levelsWon":1}');
  fs.writeFileSync(path.join(root, 'levels', 'index.html'), 'LEVELS PAGE');
  fs.writeFileSync(path.join(root, 'with space.json'), '{}');
  fs.symlinkSync(path.join(base, 'secret.txt'), path.join(root, 'leak.txt'));
  fs.symlinkSync(path.join(base, 'outside'), path.join(root, 'leakdir'));
  fs.symlinkSync(path.join(root, 'report.json'), path.join(root, 'alias.json'));
  served = await startServer({ root, port: 0 });
});

after(async () => {
  await served?.close();
  fs.rmSync(base, { recursive: true, force: true });
});

describe('serving', () => {
  test('prints an address it answers on, on a free port', async () => {
    assert.match(served.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    assert.notEqual(served.port, 0);
    const res = await fetch(served.url);
    assert.equal(res.status, 200);
  });

  const files = [
    // [path, content type, body]
    ['/', 'text/html; charset=utf-8', '<!doctype html><title>game</title>'],
    ['/index.html?autoplay=1&levels=1', 'text/html; charset=utf-8', '<!doctype html><title>game</title>'],
    ['/shardshot.wasm', 'application/wasm', WASM],
    ['/shardshot.js', 'text/javascript; charset=utf-8', 'var Module = {};\n'.repeat(200)],
    ['/shardshot.data', 'application/octet-stream', DATA],
    ['/shot.png', 'image/png', Buffer.from([0x89, 0x50, 0x4e, 0x47])],
    ['/report.json', 'application/json; charset=utf-8', '{"levelsWon":1}'],
    ['/levels/', 'text/html; charset=utf-8', 'LEVELS PAGE'],
    ['/levels', 'text/html; charset=utf-8', 'LEVELS PAGE'],
    ['/with%20space.json', 'application/json; charset=utf-8', '{}'],
    ['/alias.json', 'application/json; charset=utf-8', '{"levelsWon":1}'],
    ['/./levels/./index.html', 'text/html; charset=utf-8', 'LEVELS PAGE'],
  ];
  for (const [p, type, body] of files) {
    test(`GET ${p} gives the file as ${type}`, async () => {
      const res = await request(served.port, p);
      assert.equal(res.status, 200);
      assert.equal(res.headers['content-type'], type);
      assert.deepEqual(res.body, Buffer.from(body));
      assert.equal(Number(res.headers['content-length']), res.body.length);
    });
  }

  test('HEAD gives the headers of GET and no body', async () => {
    const res = await request(served.port, '/shardshot.data', { method: 'HEAD' });
    assert.equal(res.status, 200);
    assert.equal(Number(res.headers['content-length']), DATA.length);
    assert.equal(res.body.length, 0);
  });

  test('an unchanged file answers 304 to its own ETag', async () => {
    const first = await request(served.port, '/shardshot.js');
    const again = await request(served.port, '/shardshot.js', { headers: { 'If-None-Match': first.headers.etag } });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
  });
});

describe('refusing', () => {
  const refused = [
    // [raw path, status]
    ['/../secret.txt', 403],
    ['/levels/../../secret.txt', 403],
    ['/%2e%2e/secret.txt', 403],
    ['/%2E%2E%2Fsecret.txt', 403],
    ['/levels%2f..%2f..%2fsecret.txt', 403],
    ['/..%5csecret.txt', 403],
    ['/..\\secret.txt', 403],
    ['/leak.txt', 403],
    ['/leakdir/', 403],
    ['/leakdir/index.html', 403],
    ['/%00index.html', 400],
    ['/index.html%00.png', 400],
    ['/%zz', 400],
    ['/%E0%A4%A', 400],
    ['index.html', 400],
    ['/bare/', 404],
    ['/bare', 404],
    ['/missing.wasm', 404],
  ];
  for (const [p, status] of refused) {
    test(`GET ${p} answers ${status} and shows nothing from outside`, async () => {
      const res = await request(served.port, p);
      assert.equal(res.status, status);
      assert.doesNotMatch(res.body.toString(), /SECRET|<title>/);
    });
  }

  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
    test(`${method} is refused with 405 and an Allow header`, async () => {
      const res = await request(served.port, '/index.html', { method });
      assert.equal(res.status, 405);
      assert.equal(res.headers.allow, 'GET, HEAD');
    });
  }
});

describe('gzip', () => {
  const cases = [
    // [accept-encoding, path, compressed?]
    ['gzip, deflate, br', '/shardshot.data', true],
    ['gzip', '/shardshot.wasm', true],
    ['br;q=1, gzip;q=0.5', '/shardshot.js', true],
    ['*', '/index.html', true],
    ['gzip;q=0', '/shardshot.data', false],
    ['identity', '/shardshot.data', false],
    [undefined, '/shardshot.data', false],
    ['gzip', '/shot.png', false],
  ];
  for (const [accept, p, zipped] of cases) {
    test(`${p} with Accept-Encoding ${accept ?? '(none)'} ${zipped ? 'is' : 'is not'} compressed`, async () => {
      const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
      const plain = await request(served.port, p);
      const res = await request(served.port, p, { headers });
      assert.equal(res.status, 200);
      assert.equal(Number(res.headers['content-length']), res.body.length);
      if (zipped) {
        assert.equal(res.headers['content-encoding'], 'gzip');
        assert.equal(res.headers.vary, 'Accept-Encoding');
        assert.deepEqual(zlib.gunzipSync(res.body), plain.body);
      } else {
        assert.equal(res.headers['content-encoding'], undefined);
        assert.deepEqual(res.body, plain.body);
      }
    });
  }

  test('a rebuilt file is compressed afresh, not served from the old copy', async () => {
    const file = path.join(root, 'fresh.js');
    fs.writeFileSync(file, 'old();\n'.repeat(50));
    const headers = { 'Accept-Encoding': 'gzip' };
    const first = await request(served.port, '/fresh.js', { headers });
    fs.writeFileSync(file, 'new();\n'.repeat(60));
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    const second = await request(served.port, '/fresh.js', { headers });
    assert.equal(zlib.gunzipSync(first.body).toString(), 'old();\n'.repeat(50));
    assert.equal(zlib.gunzipSync(second.body).toString(), 'new();\n'.repeat(60));
  });

  test('--no-gzip serves files as they are', async () => {
    const plainServer = await startServer({ root, port: 0, gzip: false });
    try {
      const res = await request(plainServer.port, '/shardshot.data', { headers: { 'Accept-Encoding': 'gzip' } });
      assert.equal(res.headers['content-encoding'], undefined);
      assert.deepEqual(res.body, DATA);
    } finally {
      await plainServer.close();
    }
  });
});

describe('command line', () => {
  const script = new URL('../serve.mjs', import.meta.url).pathname;

  function run(args) {
    return spawn(process.execPath, [script, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  }
  function firstLine(child) {
    return new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const nl = out.indexOf('\n');
        if (nl >= 0) resolve(out.slice(0, nl));
      });
      child.on('exit', (code) => reject(new Error(`exited ${code} before printing an address`)));
    });
  }
  function exitOf(child) {
    return new Promise((resolve) => {
      let err = '';
      child.stderr.on('data', (d) => (err += d));
      child.on('exit', (code) => resolve({ code, err }));
    });
  }

  test('prints its address first and stops on SIGTERM', async () => {
    const child = run([root, '--port', '0']);
    const done = exitOf(child);
    const line = await firstLine(child);
    assert.match(line, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    const res = await fetch(line + 'report.json');
    assert.equal(await res.text(), '{"levelsWon":1}');
    child.kill('SIGTERM');
    assert.equal((await done).code, 0);
  });

  const bad = [
    // [args, message]
    [[], /usage/],
    [[root, '--port', 'eighty'], /--port eighty: not a port number/],
    [[root, '--port', '70000'], /not a port number/],
    [[root, '--bogus'], /unknown option --bogus/],
    [[root, '--host'], /--host needs a value/],
    [[path.join(base, 'no-such-folder')], /no-such-folder/],
    [[path.join(root, 'report.json')], /not a folder/],
  ];
  for (const [args, message] of bad) {
    test(`refuses to start with ${JSON.stringify(args.map((a) => path.basename(a)))}`, async () => {
      const { code, err } = await exitOf(run(args));
      assert.notEqual(code, 0);
      assert.match(err, message);
    });
  }
});
