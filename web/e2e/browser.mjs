// The pieces the browser test (browser-run.mjs) and the browser figures (bench/web-figures.mjs)
// share: finding playwright-core and Chromium, starting a headless phone-sized browser on a fresh
// profile with software WebGL and no network chatter, following the page's `window.shardshot`
// state by polling, and keeping the page's console for the failure message.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

export class Failure extends Error {}

// playwright-core is installed with `npm ci` into a folder outside the source tree (see
// install.sh); `modulesDir` (or SHARDSHOT_E2E_MODULES) is that folder, the one holding
// node_modules/. Without either, a node_modules beside this file or in the working folder works.
// Reads a command line of one folder and --options, as both browser scripts take them.
// `options` maps each option to [key, read], where read(text) returns the value or throws a
// Failure message; [key, null] is a flag that sets true (or `flagValue`). Unknown options, a
// missing value and a second folder are refused with `usage`.
export function readCommandLine(argv, usage, defaults, options) {
  const o = { out: null, ...defaults };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--help' || a === '-h') {
      console.log(usage);
      process.exit(0);
    } else if (a in options) {
      const [key, read, flagValue = true] = options[a];
      if (!read) {
        o[key] = flagValue;
        continue;
      }
      if (i + 1 >= argv.length) throw new Failure(`${a} needs a value\n${usage}`);
      const v = argv[++i];
      try {
        o[key] = read(v);
      } catch (e) {
        throw new Failure(`${a} ${v}: ${e.message}\n${usage}`);
      }
    } else if (a.startsWith('--')) throw new Failure(`unknown option ${a}\n${usage}`);
    else if (o.out === null) o.out = a;
    else throw new Failure(`one output folder only (got ${o.out} and ${a})\n${usage}`);
  }
  if (o.out === null) throw new Failure(usage);
  return o;
}

// A number the option allows: finite, at least `min`, whole when asked.
export function numberOption({ min = 0, integer = false } = {}) {
  return (text) => {
    const n = Number(text);
    if (text.trim() === '' || !Number.isFinite(n) || n < min || (integer && !Number.isInteger(n)))
      throw new Error(`not ${integer ? 'a whole number' : 'a number'} of at least ${min}`);
    return n;
  };
}

export async function loadPlaywright(modulesDir) {
  const candidates = [modulesDir, process.env.SHARDSHOT_E2E_MODULES, here, process.cwd()].filter(Boolean);
  for (const dir of candidates) {
    let entry;
    try {
      entry = createRequire(path.join(path.resolve(dir), 'package.json')).resolve('playwright-core');
    } catch {
      continue;
    }
    const module = await import(pathToFileURL(entry).href);
    return module.default?.chromium ? module.default : module;
  }
  throw new Failure(
    `playwright-core is not installed (looked in ${candidates.join(', ')}). Install it outside the tree:\n` +
      `  bash web/e2e/install.sh /tmp/shardshot-e2e\nand pass --modules /tmp/shardshot-e2e (or set SHARDSHOT_E2E_MODULES)`,
  );
}

// The Chromium to drive: SHARDSHOT_CHROMIUM if set, else the first of the usual names on PATH.
export function findChromium() {
  const chosen = process.env.SHARDSHOT_CHROMIUM;
  if (chosen) {
    if (!isExecutable(chosen)) throw new Failure(`SHARDSHOT_CHROMIUM=${chosen} is not an executable file`);
    return chosen;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      if (!dir) continue;
      const candidate = path.join(dir, name);
      if (isExecutable(candidate)) return candidate;
    }
  }
  throw new Failure('no chromium on PATH (install Debian\'s chromium, or set SHARDSHOT_CHROMIUM to its path)');
}

function isExecutable(p) {
  try {
    fs.accessSync(p, fs.constants.X_OK);
    return fs.statSync(p).isFile();
  } catch {
    return false;
  }
}

export function chromiumVersion(executable) {
  const out = spawnSync(executable, ['--version'], { encoding: 'utf8', timeout: 20000 });
  return (out.stdout || '').trim().split('\n').pop() || 'unknown';
}

// Software WebGL (SwiftShader through ANGLE: the machines running this have no GPU), nothing
// fetched from the network behind the test's back, and sound held until a real gesture, as on a
// phone, so the sound check means something.
export const CHROMIUM_ARGS = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--no-default-browser-check',
  '--autoplay-policy=user-gesture-required',
];

// The first `count` processors this process may run on, as taskset's list ("0,1"). Read from
// the kernel's own list for this process, so a job already held to some processors keeps to them.
// With `atMost`, fewer is fine (a machine with one processor runs on that one).
function firstProcessors(count, atMost) {
  const line = fs.readFileSync('/proc/self/status', 'utf8').split('\n').find((l) => l.startsWith('Cpus_allowed_list:'));
  if (!line) throw new Failure('cannot read which processors this process may use (/proc/self/status)');
  const all = [];
  for (const range of line.split(':')[1].trim().split(',')) {
    const [lo, hi = lo] = range.split('-').map(Number);
    for (let c = lo; c <= hi; ++c) all.push(c);
  }
  if (count > all.length && !atMost) throw new Failure(`--cpus ${count}: this process may use only ${all.length} processor(s)`);
  return all.slice(0, count).join(',');
}

// A headless Chromium on a fresh profile folder, one page of the given size. With `cpus`, the
// browser and all its processes are held to that many processors (through taskset): its
// software GL spreads each frame over every processor it sees, and on a busy machine that costs
// far more processor time per frame than doing the same work on two. Resolves to
// { context, page, profileDir, processors (taskset's list, or null), close() }; close() may be
// called more than once. `cpusAtMost` takes `cpus` as a ceiling rather than a demand.
export async function launchBrowser(playwright, { executable, viewport, deviceScaleFactor = 1, cpus = null, cpusAtMost = false }) {
  const processors = cpus ? firstProcessors(cpus, cpusAtMost) : null;
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'shardshot-chromium-'));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  let executablePath = executable;
  if (processors) {
    // Outside the profile folder, which Chromium owns.
    executablePath = `${profileDir}.launch.sh`;
    fs.writeFileSync(executablePath, `#!/bin/sh\nexec taskset -c ${processors} '${executable.replace(/'/g, "'\\''")}' "$@"\n`, { mode: 0o755 });
  }
  const removeFiles = () => {
    fs.rmSync(profileDir, { recursive: true, force: true });
    if (processors) fs.rmSync(executablePath, { force: true });
  };
  let context;
  try {
    context = await playwright.chromium.launchPersistentContext(profileDir, {
      executablePath,
      headless: true,
      // The sandbox cannot start as root; Playwright adds --no-sandbox exactly when this is false.
      chromiumSandbox: !isRoot,
      args: CHROMIUM_ARGS,
      viewport,
      deviceScaleFactor,
      timeout: 60000,
    });
  } catch (err) {
    removeFiles();
    throw new Failure(`Chromium (${executable}) did not start: ${err.message.split('\n')[0]}`);
  }
  const page = context.pages()[0] || (await context.newPage());
  let closed = false;
  return {
    context,
    page,
    profileDir,
    processors,
    close: async () => {
      if (closed) return;
      closed = true;
      await context.close().catch(() => {});
      removeFiles();
    },
  };
}

// Keeps the page's console and uncaught errors: the errors are shown as they come (`onError`),
// the whole of it goes into a failure message.
export function watchConsole(page, onError) {
  const lines = [];
  const keep = (line) => {
    lines.push(line);
    if (lines.length > 400) lines.splice(0, lines.length - 400);
  };
  page.on('console', (msg) => {
    // Chromium's "Failed to load resource" names no address: the response handler below
    // reports the same fault with its address.
    if (msg.type() === 'error' && msg.text().startsWith('Failed to load resource')) return;
    const line = `[console.${msg.type()}] ${msg.text()}`;
    keep(line);
    // The game's own log reaches the console through stderr, as warnings; its error lines
    // ("[error] GlBackend: ...") are errors all the same.
    const gameError = msg.type() === 'warning' && msg.text().startsWith('[error]');
    if ((msg.type() === 'error' || gameError) && onError) onError(line);
  });
  page.on('pageerror', (err) => {
    const line = `[uncaught] ${err.message}`;
    keep(line);
    if (onError) onError(line);
  });
  page.on('crash', () => {
    keep('[crash] the page crashed');
    if (onError) onError('[crash] the page crashed');
  });
  page.on('requestfailed', (req) => keep(`[request failed] ${req.url()}: ${req.failure()?.errorText}`));
  page.on('response', (res) => {
    if (res.status() < 400) return;
    const line = `[http ${res.status()}] ${res.url()}`;
    keep(line);
    // The browser asks for a favicon on its own; the game has none, and needs none.
    if (onError && !new URL(res.url()).pathname.endsWith('/favicon.ico')) onError(line);
  });
  return {
    lines,
    text: () => (lines.length ? lines.join('\n') : '(the page printed nothing)'),
  };
}

// How many clearly different colours a screenshot shows inside `box` (the canvas; the whole
// picture without one): colours are taken to 4 bits a channel, and one counts only if it covers
// at least 0.2% of the box, so the anti-aliased edges of a line of text do not count. A canvas
// the game never drew on is one flat colour. The picture is decoded by the browser itself, on a
// blank page of its own.
export async function distinctColours(context, png, box) {
  const scratch = await context.newPage();
  try {
    return await scratch.evaluate(async ({ b64, box }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${b64}`;
      await image.decode();
      const x = Math.max(0, Math.floor(box?.x ?? 0));
      const y = Math.max(0, Math.floor(box?.y ?? 0));
      const w = Math.max(1, Math.min(image.width - x, Math.floor(box?.width ?? image.width)));
      const h = Math.max(1, Math.min(image.height - y, Math.floor(box?.height ?? image.height)));
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const g = canvas.getContext('2d');
      g.drawImage(image, x, y, w, h, 0, 0, w, h);
      const pixels = g.getImageData(0, 0, w, h).data;
      const counts = new Map();
      for (let i = 0; i < pixels.length; i += 4) {
        const key = ((pixels[i] >> 4) << 8) | ((pixels[i + 1] >> 4) << 4) | (pixels[i + 2] >> 4);
        counts.set(key, (counts.get(key) || 0) + 1);
      }
      const least = w * h * 0.002;
      return [...counts.values()].filter((n) => n >= least).length;
    }, { b64: png.toString('base64'), box });
  } finally {
    await scratch.close();
  }
}

// The page's state without the (large) report, or null while the page has not set it up.
export function readState(page) {
  return page.evaluate(() => {
    const s = window.shardshot;
    if (!s || typeof s !== 'object') return null;
    const { report, ...rest } = s;
    return { ...rest, hasReport: report !== null && report !== undefined };
  });
}

// Polls the page state every `everyMs` until `until(state)` is true, and resolves to that state.
// A page that goes 'failed' (or crashes) stops the wait at once; so does the time limit. The
// failure names `what` was awaited, the time `limit` that ran out (an option's name), the last
// state seen and the console.
export async function waitFor(page, consoleLog, what, until, { timeoutMs, everyMs = 200, limit = null }) {
  const start = Date.now();
  let last = null;
  let crashed = false;
  const onCrash = () => (crashed = true);
  page.once('crash', onCrash);
  try {
    for (;;) {
      if (crashed) throw new Failure(`the page crashed while waiting for ${what}\n${consoleLog.text()}`);
      try {
        last = await readState(page);
      } catch (err) {
        // A navigation under way destroys the context; the next poll sees the new page.
        if (!/context was destroyed|navigat/i.test(err.message)) throw err;
      }
      if (last && last.state === 'failed') {
        throw new Failure(`the page failed while waiting for ${what}: ${last.error ?? '(no reason given)'}\n` +
          `last state: ${JSON.stringify(last)}\npage console:\n${consoleLog.text()}`);
      }
      if (last && until(last)) return last;
      if (Date.now() - start > timeoutMs) {
        throw new Failure(`timed out after ${(timeoutMs / 1000).toFixed(0)} s${limit ? ` (${limit})` : ''} waiting for ${what}\n` +
          `last state: ${last ? JSON.stringify(last) : '(window.shardshot never appeared)'}\npage console:\n${consoleLog.text()}`);
      }
      await new Promise((r) => setTimeout(r, everyMs));
    }
  } finally {
    page.off('crash', onCrash);
  }
}

// Runs `body` and then `cleanups` in reverse order whatever happens, also on SIGINT/SIGTERM,
// and exits 0 or 1. A Failure prints its message; anything else prints its stack too.
export async function runMain(name, body) {
  const cleanups = [];
  let cleaning = null;
  const cleanup = () => {
    if (!cleaning) {
      cleaning = (async () => {
        for (const c of cleanups.reverse()) await c().catch(() => {});
      })();
    }
    return cleaning;
  };
  const onSignal = (signal) => {
    console.error(`${name}: stopped by ${signal}`);
    cleanup().then(() => process.exit(1));
  };
  process.on('SIGINT', onSignal);
  process.on('SIGTERM', onSignal);
  let code = 0;
  try {
    await body((fn) => cleanups.push(fn));
  } catch (err) {
    code = 1;
    console.error(`${name}: FAILED: ${err instanceof Failure ? err.message : err.stack}`);
  }
  await cleanup();
  process.exit(code);
}
