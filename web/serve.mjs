#!/usr/bin/env node
// A small static file server for the web build: serves one folder (the build's output: index.html,
// shardshot.js, shardshot.wasm, shardshot.data) to a browser on this machine or, with --host 0.0.0.0,
// to a phone on the same network. Plain Node.js, no packages, so it runs anywhere node does.
//
//   node web/serve.mjs FOLDER [--host 127.0.0.1] [--port 8080] [--no-gzip] [--log]
//
// The first line it prints is the address it serves (http://127.0.0.1:8080/); --port 0 takes any
// free port. Only GET and HEAD; no directory listings (a folder serves its index.html or nothing);
// nothing outside FOLDER, whatever the path says (.., encoded traversal, symlinks that lead out).
// Text-like files (.wasm, .js, .data, .html, .json) go gzip-compressed to a client that accepts
// it: the bundled content and the module shrink several times, which is what counts over a
// phone's Wi-Fi. Each file is compressed once per version and kept in memory.
//
// The browser test and the benchmark import startServer() instead of starting a process.

import fs from 'node:fs';
import fsp from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

export const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

// PNG and JPEG are compressed already: gzip would only cost time.
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.svg', '.css', '.txt', '.map']);

// Level 6 is zlib's default: on the game's files it lands within a few per cent of level 9
// at a fraction of the time, and the first request for a new build waits for it.
const GZIP_LEVEL = 6;

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// The request path (raw, as the client sent it) -> the path of a file inside rootReal, or an
// HttpError. Decoding happens once, and every segment is checked after decoding, so %2e%2e,
// %2f and %5c cannot smuggle a step up past the check.
export function resolveRequestPath(rootReal, rawUrl) {
  let raw = rawUrl;
  const cut = raw.search(/[?#]/);
  if (cut >= 0) raw = raw.slice(0, cut);
  if (!raw.startsWith('/')) throw new HttpError(400, 'the path must start with /');
  let decoded;
  try {
    decoded = decodeURIComponent(raw);
  } catch {
    throw new HttpError(400, 'the path is not valid percent-encoding');
  }
  if (decoded.includes('\0')) throw new HttpError(400, 'the path holds a NUL byte');
  const segments = decoded.split(/[/\\]/);
  if (segments.some((s) => s === '..')) throw new HttpError(403, 'the path steps out of the served folder');
  const full = path.resolve(rootReal, '.' + path.sep + segments.filter((s) => s !== '' && s !== '.').join(path.sep));
  if (full !== rootReal && !full.startsWith(rootReal + path.sep)) {
    throw new HttpError(403, 'the path steps out of the served folder');
  }
  return full;
}

function insideRoot(rootReal, p) {
  return p === rootReal || p.startsWith(rootReal + path.sep);
}

function acceptsGzip(header) {
  if (!header) return false;
  // "gzip;q=0" is a refusal; anything else naming gzip (or *) is an acceptance.
  return header.split(',').some((part) => {
    const [coding, ...params] = part.trim().toLowerCase().split(';').map((s) => s.trim());
    if (coding !== 'gzip' && coding !== '*') return false;
    const q = params.find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

// Starts serving `root`. Resolves to { url, port, host, server, close() } once it listens.
export async function startServer({ root, host = '127.0.0.1', port = 8080, gzip = true, log = null } = {}) {
  const rootReal = await fsp.realpath(path.resolve(root));
  if (!(await fsp.stat(rootReal)).isDirectory()) throw new Error(`${root}: not a folder`);
  const gzipCache = new Map(); // file path -> { key, promise of Buffer }

  function compressed(file, stat) {
    const key = `${stat.size}:${stat.mtimeMs}`;
    const cached = gzipCache.get(file);
    if (cached && cached.key === key) return cached.promise;
    const promise = fsp.readFile(file).then(
      (data) =>
        new Promise((resolve, reject) =>
          zlib.gzip(data, { level: GZIP_LEVEL }, (err, out) => (err ? reject(err) : resolve(out)))),
    );
    promise.catch(() => gzipCache.delete(file));
    gzipCache.set(file, { key, promise });
    return promise;
  }

  async function locate(rawUrl) {
    let file = resolveRequestPath(rootReal, rawUrl);
    let real;
    try {
      real = await fsp.realpath(file);
    } catch {
      throw new HttpError(404, 'not found');
    }
    if (!insideRoot(rootReal, real)) throw new HttpError(403, 'the path leads out of the served folder');
    let stat = await fsp.stat(real);
    if (stat.isDirectory()) {
      // A folder serves its index page, never a listing.
      try {
        real = await fsp.realpath(path.join(real, 'index.html'));
        stat = await fsp.stat(real);
      } catch {
        throw new HttpError(404, 'not found');
      }
      if (!insideRoot(rootReal, real)) throw new HttpError(403, 'the path leads out of the served folder');
    }
    if (!stat.isFile()) throw new HttpError(404, 'not found');
    return { file: real, stat };
  }

  async function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain; charset=utf-8' });
      res.end('only GET and HEAD\n');
      return 405;
    }
    const { file, stat } = await locate(req.url);
    const ext = path.extname(file).toLowerCase();
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = {
      'Content-Type': MIME_TYPES[ext] || 'application/octet-stream',
      // A new build must reach the browser at once: it asks every time, and 304 keeps that cheap.
      'Cache-Control': 'no-cache',
      ETag: etag,
      'X-Content-Type-Options': 'nosniff',
    };
    const zip = gzip && COMPRESSIBLE.has(ext);
    if (zip) headers.Vary = 'Accept-Encoding';
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      res.end();
      return 304;
    }
    if (zip && acceptsGzip(req.headers['accept-encoding'])) {
      const body = await compressed(file, stat);
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      return 200;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return 200;
    }
    await new Promise((resolve, reject) => {
      const stream = fs.createReadStream(file);
      stream.on('error', reject);
      res.on('close', resolve);
      stream.pipe(res);
    });
    return 200;
  }

  const server = http.createServer((req, res) => {
    handle(req, res).then(
      (status) => log && log(`${status} ${req.method} ${req.url}`),
      (err) => {
        const status = err instanceof HttpError ? err.status : 500;
        if (log || status === 500) (log || console.error)(`${status} ${req.method} ${req.url}: ${err.message}`);
        if (res.headersSent) {
          res.destroy();
          return;
        }
        res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
        res.end(status === 500 ? 'server error\n' : `${err.message}\n`);
      },
    );
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve();
    });
  });
  const bound = server.address();
  const shownHost = bound.family === 'IPv6' ? `[${bound.address}]` : bound.address;
  const url = `http://${shownHost}:${bound.port}/`;
  return {
    url,
    host: bound.address,
    port: bound.port,
    server,
    close: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

// Addresses a phone on the same network can reach when serving on every interface.
function networkUrls(port) {
  const urls = [];
  for (const list of Object.values(os.networkInterfaces())) {
    for (const a of list || []) {
      if (a.internal || a.family !== 'IPv4') continue;
      urls.push(`http://${a.address}:${port}/`);
    }
  }
  return urls;
}

function parseArgs(argv) {
  const usage = 'usage: node web/serve.mjs FOLDER [--host H] [--port P] [--no-gzip] [--log]';
  const options = { host: '127.0.0.1', port: 8080, gzip: true, log: false, root: null };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value\n${usage}`);
      return argv[++i];
    };
    if (a === '--host') options.host = value();
    else if (a === '--port') {
      const v = value();
      options.port = Number(v);
      if (!/^\d+$/.test(v) || options.port > 65535) throw new Error(`--port ${v}: not a port number\n${usage}`);
    } else if (a === '--no-gzip') options.gzip = false;
    else if (a === '--log') options.log = true;
    else if (a === '--help' || a === '-h') {
      console.log(usage);
      process.exit(0);
    } else if (a.startsWith('--')) throw new Error(`unknown option ${a}\n${usage}`);
    else if (options.root === null) options.root = a;
    else throw new Error(`one folder only (got ${options.root} and ${a})\n${usage}`);
  }
  if (options.root === null) throw new Error(usage);
  return options;
}

async function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(err.message);
    process.exit(2);
  }
  let served;
  try {
    served = await startServer({
      root: options.root,
      host: options.host,
      port: options.port,
      gzip: options.gzip,
      log: options.log ? (line) => console.error(line) : null,
    });
  } catch (err) {
    console.error(`serve: ${err.message}`);
    process.exit(1);
  }
  console.log(served.url);
  if (served.host === '0.0.0.0' || served.host === '::') {
    for (const u of networkUrls(served.port)) console.log(`also reachable at ${u}`);
  }
  const stop = () => served.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (process.argv[1] && import.meta.url === pathToFileURL(fs.realpathSync(process.argv[1])).href) {
  await main();
}
