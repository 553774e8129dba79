#!/usr/bin/env node
// Browser figures for the web build: how soon the page draws, how fast it plays, how much it
// downloads. One headless Chromium (Debian's, software WebGL) at 720x1280, device scale 1, plays
// ?autoplay=1&levels=1&seed=1 served by web/serve.mjs.
//
//   bash web/e2e/install.sh /tmp/shardshot-e2e                      # once: playwright-core
//   node bench/web-figures.mjs OUT --modules /tmp/shardshot-e2e [--seconds 10] [--json FILE]
//        [--no-gzip] [--throttle-mbit M [--latency-ms L]] [--cpus N]
//
// OUT is the web build's output folder. Prints a table on stderr and the figures as one JSON
// object on stdout (and to FILE with --json):
//   firstFrameMs     the page's own performance.now() at its first drawn frame
//   levelSeenMs      page time when the level scene was first seen (to one poll, 100 ms)
//   fps              frames / wall seconds over the first N seconds after the first frame
//   levelFps         the same over the first N seconds in the level scene (null if not reached)
//   files            each download's size raw, gzip -6 (what serve.mjs sends) and gzip -9,
//                    and how long Node took to compress it at each level
//   transferBytes    the bytes that came over the wire for the page's four files
// --throttle-mbit slows the page's network to a phone-like link (Chromium's own throttling), to
// see whether compressing pays: compare firstFrameMs with and without --no-gzip. --cpus N holds
// Chromium to N processors (what a phone has is closer to that than to this machine). The machine's
// load average is recorded next to the figures: timing on a shared machine is noisy, so compare
// runs made back to back.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';

import { startServer } from '../web/serve.mjs';
import {
  Failure,
  chromiumVersion,
  findChromium,
  launchBrowser,
  loadPlaywright,
  numberOption,
  readCommandLine,
  runMain,
  waitFor,
  watchConsole,
} from '../web/e2e/browser.mjs';

const FILES = ['shardshot.wasm', 'shardshot.js', 'shardshot.data', 'index.html'];
const USAGE =
  'usage: node bench/web-figures.mjs OUT [--modules DIR] [--seconds N] [--json FILE] [--no-gzip]\n' +
  '         [--throttle-mbit M] [--latency-ms L] [--timeout SEC] [--cpus N]';

function parseArgs(argv) {
  const positive = numberOption({ min: Number.MIN_VALUE });
  return readCommandLine(argv, USAGE,
    { modules: null, seconds: 10, json: null, gzip: true, throttleMbit: null, latencyMs: 20, timeout: 300, cpus: null },
    {
      '--cpus': ['cpus', numberOption({ min: 1, integer: true })],
      '--seconds': ['seconds', positive],
      '--throttle-mbit': ['throttleMbit', positive],
      '--latency-ms': ['latencyMs', positive],
      '--timeout': ['timeout', positive],
      '--modules': ['modules', String],
      '--json': ['json', String],
      '--no-gzip': ['gzip', null, false],
    });
}

function timed(fn) {
  const start = process.hrtime.bigint();
  const result = fn();
  return { result, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

function fileSizes(out) {
  const files = {};
  for (const name of FILES) {
    const file = path.join(out, name);
    if (!fs.existsSync(file)) throw new Failure(`${file}: missing (is ${out} the web build's output?)`);
    const data = fs.readFileSync(file);
    const six = timed(() => zlib.gzipSync(data, { level: 6 }));
    const nine = timed(() => zlib.gzipSync(data, { level: 9 }));
    files[name] = {
      raw: data.length,
      gzip6: six.result.length,
      gzip9: nine.result.length,
      gzip6Ms: Math.round(six.ms),
      gzip9Ms: Math.round(nine.ms),
    };
  }
  const sum = (k) => Object.values(files).reduce((n, f) => n + f[k], 0);
  files.total = { raw: sum('raw'), gzip6: sum('gzip6'), gzip9: sum('gzip9'), gzip6Ms: sum('gzip6Ms'), gzip9Ms: sum('gzip9Ms') };
  return files;
}

// Frames per wall second over the first `seconds` after the first sample that `from` accepts,
// from page-clock samples { t, frames, scene }; null when the samples do not reach that far.
function windowFps(samples, from, seconds) {
  const first = samples.findIndex(from);
  if (first < 0) return null;
  const start = samples[first];
  const end = samples.find((s) => s.t - start.t >= seconds * 1000);
  if (!end) return null;
  return { fps: ((end.frames - start.frames) * 1000) / (end.t - start.t), seconds: (end.t - start.t) / 1000, frames: end.frames - start.frames };
}

const kb = (n) => (n / 1024).toFixed(1).padStart(9);

function table(fig) {
  const lines = [];
  lines.push(`web figures  ${fig.when}  load average ${fig.loadAverage.join(' ')}  ${fig.chromium}`);
  lines.push(`  served ${fig.gzip ? 'gzip -6' : 'uncompressed'}${fig.cpus ? `, on ${fig.cpus} processor(s)` : ''}${fig.throttle ? `, network ${fig.throttle.mbit} Mbit/s ${fig.throttle.latencyMs} ms` : ''}, viewport 720x1280 x1`);
  lines.push(`  first frame        ${fig.firstFrameMs === null ? '-' : `${(fig.firstFrameMs / 1000).toFixed(2)} s`}`);
  lines.push(`  level scene seen   ${fig.levelSeenMs === null ? '-' : `${(fig.levelSeenMs / 1000).toFixed(2)} s`}`);
  const f = (w) => (w ? `${w.fps.toFixed(1)} fps (${w.frames} frames in ${w.seconds.toFixed(1)} s)` : '- (not reached)');
  lines.push(`  play               ${f(fig.fps)}`);
  lines.push(`  in the level       ${f(fig.levelFps)}`);
  lines.push(`  transferred        ${fig.transferBytes === null ? '-' : `${kb(fig.transferBytes).trim()} KiB`}`);
  lines.push('  file                    raw KiB  gzip-6 KiB  gzip-9 KiB   gz6 ms   gz9 ms');
  for (const [name, s] of Object.entries(fig.files)) {
    lines.push(`  ${name.padEnd(20)} ${kb(s.raw)}   ${kb(s.gzip6)}   ${kb(s.gzip9)} ${String(s.gzip6Ms).padStart(8)} ${String(s.gzip9Ms).padStart(8)}`);
  }
  return lines.join('\n');
}

async function main(atExit) {
  const o = parseArgs(process.argv.slice(2));
  const files = fileSizes(o.out);
  const playwright = await loadPlaywright(o.modules);
  const executable = findChromium();
  const served = await startServer({ root: o.out, port: 0, gzip: o.gzip });
  atExit(() => served.close());
  const browser = await launchBrowser(playwright, { executable, viewport: { width: 720, height: 1280 }, deviceScaleFactor: 1, cpus: o.cpus });
  atExit(() => browser.close());
  const { page } = browser;
  const consoleLog = watchConsole(page, (line) => console.error(`page: ${line}`));

  // The wire bytes of the page's own files, as Chromium counted them.
  const transfer = new Map();
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Network.enable');
  const urls = new Map();
  cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  cdp.on('Network.loadingFinished', (e) => {
    const url = urls.get(e.requestId);
    if (url && FILES.includes(path.basename(new URL(url).pathname) || 'index.html')) transfer.set(url, e.encodedDataLength);
  });
  if (o.throttleMbit) {
    const bytesPerSecond = (o.throttleMbit * 1e6) / 8;
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: o.latencyMs,
      downloadThroughput: bytesPerSecond,
      uploadThroughput: bytesPerSecond,
    });
  }

  const url = `${served.url}?autoplay=1&levels=1&seed=1`;
  await page.goto(url, { waitUntil: 'commit', timeout: o.timeout * 1000 });
  const samples = [];
  let levelSeenMs = null;
  const sample = async () => {
    const s = await page.evaluate(() => {
      const g = window.shardshot;
      return g ? { t: performance.now(), frames: g.frames, scene: g.scene, state: g.state, firstFrameMs: g.firstFrameMs } : null;
    });
    if (s && s.frames > 0) samples.push(s);
    if (s && levelSeenMs === null && s.scene === 'Level') levelSeenMs = s.t;
    return s;
  };
  // Until the first frame, then until both windows are full or the run ends.
  const first = await waitFor(page, consoleLog, 'the first frame', (s) => s.frames > 0, { timeoutMs: o.timeout * 1000, everyMs: 100 });
  const deadline = Date.now() + o.timeout * 1000;
  for (;;) {
    const s = await sample();
    if (s && s.state === 'failed') throw new Failure(`the page failed: ${s.error ?? '(no reason given)'}\n${consoleLog.text()}`);
    const full = windowFps(samples, () => true, o.seconds) && windowFps(samples, (x) => x.scene === 'Level', o.seconds);
    if (full || (s && s.state === 'done') || Date.now() > deadline) break;
    await new Promise((r) => setTimeout(r, 100));
  }

  const pageFiles = [...transfer.values()];
  const figures = {
    when: new Date().toISOString(),
    loadAverage: os.loadavg().map((x) => Math.round(x * 100) / 100),
    chromium: chromiumVersion(executable),
    gzip: o.gzip,
    cpus: o.cpus,
    throttle: o.throttleMbit ? { mbit: o.throttleMbit, latencyMs: o.latencyMs } : null,
    firstFrameMs: first.firstFrameMs === null ? null : Math.round(first.firstFrameMs),
    levelSeenMs: levelSeenMs === null ? null : Math.round(levelSeenMs),
    fps: windowFps(samples, () => true, o.seconds),
    levelFps: windowFps(samples, (x) => x.scene === 'Level', o.seconds),
    transferBytes: pageFiles.length ? pageFiles.reduce((a, b) => a + b, 0) : null,
    files,
  };
  for (const k of ['fps', 'levelFps']) {
    if (figures[k]) figures[k] = { fps: Math.round(figures[k].fps * 10) / 10, frames: figures[k].frames, seconds: Math.round(figures[k].seconds * 100) / 100 };
  }
  console.error(table(figures));
  const json = JSON.stringify(figures, null, 2);
  console.log(json);
  if (o.json) fs.writeFileSync(o.json, json + '\n');
}

await runMain('web-figures', main);
