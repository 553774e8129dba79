#!/usr/bin/env node
// The browser end-to-end test: plays the web build in headless Chromium on a phone-sized page.
//
//   bash web/e2e/install.sh /tmp/shardshot-e2e          # once: playwright-core, outside the tree
//   node web/e2e/browser-run.mjs OUT --modules /tmp/shardshot-e2e [--shots DIR]
//
// OUT is the web build's output folder (index.html, shardshot.js, .wasm, .data). Steps:
//   a. the bot plays one level (?autoplay=1&levels=1&seed=1): the page must start drawing, and
//      a fight must go on for a few seconds; a screenshot of it goes to DIR/browser-fight.png;
//   b. the run must end with one level won; its summary line is printed;
//   c. the page comes back without the bot: the progress saved in the browser's store must be
//      found (the won level), the start screen (the level scene before the first tap) goes to
//      DIR/browser-start.png, and one real click must start the sound (browsers hold sound until
//      a gesture).
// Both screenshots must show a drawn canvas (a blank one is a single colour).
// Exit 0 only if every step held; 1 with the reason (and the page's console) otherwise. The
// page's console errors are shown as they come. The browser, its profile folder and the server
// are cleaned up on every path.
//
// Options: --levels N, --seed S (the bot's run), --shots DIR (default: a temporary folder),
// --load-timeout SEC (to the first frame, 120), --run-timeout SEC (first frame to the end of the
// run, 300), --fight-seconds SEC (3), --viewport WxH (the page's size, 390x844: a phone; the
// game draws as many pixels as the page shows, and software GL pays for each), --cpus N (hold
// Chromium to N processors, 2 unless told, 0 for all: on a 15-processor machine the same run
// took about a third of the processor time on two, and half as long again), --no-gzip (serve
// files uncompressed). Chromium: the first `chromium` on PATH, or SHARDSHOT_CHROMIUM.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';

import { startServer } from '../serve.mjs';
import {
  Failure,
  chromiumVersion,
  distinctColours,
  findChromium,
  launchBrowser,
  loadPlaywright,
  numberOption,
  readCommandLine,
  runMain,
  waitFor,
  watchConsole,
} from './browser.mjs';

// A drawn scene (sky, ground, figures, the HUD) shows dozens of colours; a blank canvas one,
// a canvas with only a line of text a handful.
const MIN_COLOURS = 8;

const USAGE =
  'usage: node web/e2e/browser-run.mjs OUT [--modules DIR] [--shots DIR] [--levels N] [--seed S]\n' +
  '         [--load-timeout SEC] [--run-timeout SEC] [--fight-seconds SEC] [--viewport WxH] [--cpus N] [--no-gzip]';

function parseArgs(argv) {
  const viewport = (text) => {
    const m = /^(\d+)x(\d+)$/.exec(text);
    if (!m || Number(m[1]) < 1 || Number(m[2]) < 1) throw new Error('not WIDTHxHEIGHT');
    return { width: Number(m[1]), height: Number(m[2]) };
  };
  const seconds = numberOption();
  const o = readCommandLine(argv, USAGE,
    { modules: null, shots: null, viewport: { width: 390, height: 844 }, levels: 1, seed: 1, loadTimeout: 120, runTimeout: 300, fightSeconds: 3, gzip: true, cpus: 2 },
    {
      '--cpus': ['cpus', numberOption({ integer: true })],
      '--levels': ['levels', numberOption({ min: 1, integer: true })],
      '--seed': ['seed', numberOption()],
      '--load-timeout': ['loadTimeout', seconds],
      '--run-timeout': ['runTimeout', seconds],
      '--fight-seconds': ['fightSeconds', seconds],
      '--modules': ['modules', String],
      '--shots': ['shots', String],
      '--out': ['out', String],
      '--viewport': ['viewport', viewport],
      '--no-gzip': ['gzip', null, false],
    });
  o.cpusGiven = argv.includes('--cpus');
  return o;
}

function checkOutputFolder(out) {
  if (!fs.existsSync(out) || !fs.statSync(out).isDirectory()) throw new Failure(`${out}: no such folder (the web build's output)`);
  const missing = ['index.html', 'shardshot.js', 'shardshot.wasm', 'shardshot.data'].filter((f) => !fs.existsSync(path.join(out, f)));
  if (missing.length) throw new Failure(`${out}: the web build is incomplete, missing ${missing.join(', ')}`);
}

await runMain('browser-run', async (atExit) => {
  const o = parseArgs(process.argv.slice(2));
  const t0 = Date.now();
  let stepStart = t0;
  const clock = () => `[${((Date.now() - t0) / 1000).toFixed(1).padStart(6)} s]`;
  const say = (line) => console.log(`${clock()} ${line}`);
  const step = (line) => {
    const now = Date.now();
    say(`${line} (${((now - stepStart) / 1000).toFixed(1)} s)`);
    stepStart = now;
  };

  checkOutputFolder(o.out);
  const playwright = await loadPlaywright(o.modules);
  const executable = findChromium();
  // The screenshots' folder is made at the first screenshot: a run that fails before it leaves
  // no empty folder behind.
  let shots = null;
  const shotPath = (name) => {
    if (shots === null) {
      shots = o.shots ?? fs.mkdtempSync(path.join(os.tmpdir(), 'shardshot-shots-'));
      fs.mkdirSync(shots, { recursive: true });
    }
    return path.join(shots, name);
  };

  const served = await startServer({ root: o.out, port: 0, gzip: o.gzip });
  atExit(() => served.close());
  say(`serving ${path.resolve(o.out)} at ${served.url}${o.gzip ? '' : ' (uncompressed)'}`);

  const browser = await launchBrowser(playwright, { executable, viewport: o.viewport, deviceScaleFactor: 1, cpus: o.cpus || null, cpusAtMost: !o.cpusGiven });
  atExit(() => browser.close());
  const { page } = browser;
  const consoleLog = watchConsole(page, (line) => console.error(`${clock()} page: ${line}`));
  step(`Chromium started: ${executable} (${chromiumVersion(executable)})${browser.processors ? ` on processors ${browser.processors}` : ''}`);

  // A screenshot of the page, which must show a drawn game: a canvas left blank (a lost GL
  // context, a renderer that draws nothing) is one flat colour.
  const shootDrawn = async (file, what) => {
    const png = await page.screenshot({ path: file });
    const box = await page.locator('canvas').first().boundingBox().catch(() => null);
    const colours = await distinctColours(browser.context, png, box);
    if (colours < MIN_COLOURS) {
      throw new Failure(`the screenshot of ${what} (${file}) shows ${colours} colour(s) on the canvas: nothing was drawn\n${consoleLog.text()}`);
    }
    return colours;
  };

  const open = async (url) => {
    try {
      await page.goto(url, { waitUntil: 'load', timeout: o.loadTimeout * 1000 });
    } catch (err) {
      throw new Failure(`the page ${url} did not load (--load-timeout ${o.loadTimeout}): ${err.message.split('\n')[0]}\n${consoleLog.text()}`);
    }
  };

  // a. The bot's run: first frame, then a fight that lasts.
  const botUrl = `${served.url}?autoplay=1&levels=${o.levels}&seed=${o.seed}`;
  await open(botUrl);
  step(`loaded ${botUrl}`);
  const running = await waitFor(page, consoleLog, "the game running (state 'running' and a frame drawn)",
    (s) => (s.state === 'running' || s.state === 'done') && s.frames > 0, { timeoutMs: o.loadTimeout * 1000, limit: `--load-timeout ${o.loadTimeout}` });
  step(`running: first frame at ${fmtMs(running.firstFrameMs)} after the page started, scene "${running.scene}"`);
  // The profile is new: a page that finds progress now reads it from somewhere other than its store.
  if (running.saved && running.saved.level > 0) {
    throw new Failure(`the fresh browser profile already shows saved progress: ${JSON.stringify(running.saved)}`);
  }
  const runDeadline = Date.now() + o.runTimeout * 1000;

  const fightMs = o.fightSeconds * 1000;
  let fightSince = null;
  const fight = await waitFor(page, consoleLog, `a fight lasting ${o.fightSeconds} s (fighting true throughout)`,
    (s) => {
      if (s.state === 'done') throw new Failure(`the run ended before a fight lasted ${o.fightSeconds} s: ${s.summary}`);
      if (!s.fighting) fightSince = null;
      else if (fightSince === null) fightSince = Date.now();
      return fightSince !== null && Date.now() - fightSince >= fightMs;
    }, { timeoutMs: Math.max(0, runDeadline - Date.now()), limit: `--run-timeout ${o.runTimeout}` });
  const fightShot = shotPath('browser-fight.png');
  const fightColours = await shootDrawn(fightShot, 'the fight');
  step(`fighting in scene "${fight.scene}" for ${o.fightSeconds} s at frame ${fight.frames}; screenshot ${fightShot} (${fightColours} colours)`);

  // b. The end of the run, with the report.
  const done = await waitFor(page, consoleLog, "the end of the run (state 'done')", (s) => s.state === 'done', { timeoutMs: Math.max(0, runDeadline - Date.now()), limit: `--run-timeout ${o.runTimeout}` });
  const report = await page.evaluate(() => window.shardshot.report);
  if (!report || typeof report !== 'object') throw new Failure(`the run ended without a report (summary: ${done.summary})`);
  if (report.levelsWon !== o.levels) {
    throw new Failure(`the report says ${report.levelsWon} level(s) won, not ${o.levels}: ${done.summary}\n${consoleLog.text()}`);
  }
  step(`done after ${done.frames} frames: ${done.summary}`);

  // c. Back without the bot: the saved progress is found, and a real click starts the sound.
  const playerUrl = `${served.url}?seed=${o.seed}`;
  await open(playerUrl);
  // The start screen is the level scene waiting for the player's tap; a few frames into it its
  // HUD is up.
  let levelFrame = null;
  const again = await waitFor(page, consoleLog, 'the start screen without the bot (the level scene drawn for 10 frames)',
    (s) => {
      if (s.state !== 'running' || s.scene !== 'Level') return false;
      if (levelFrame === null) levelFrame = s.frames;
      return s.frames >= levelFrame + 10;
    }, { timeoutMs: o.loadTimeout * 1000, limit: `--load-timeout ${o.loadTimeout}` });
  const saved = again.saved;
  if (!saved || typeof saved.level !== 'number') {
    throw new Failure(`after reloading, no saved progress was found (saved: ${JSON.stringify(saved)}); the run had won ${report.levelsWon} level(s)`);
  }
  const wantLevel = typeof report.storedLevel === 'number' ? report.storedLevel : report.levelsWon;
  if (saved.level !== wantLevel) {
    throw new Failure(`after reloading, the saved level is ${saved.level}, but the run ended on level ${wantLevel}`);
  }
  if (typeof report.money === 'number' && saved.coins !== report.money) {
    throw new Failure(`after reloading, the saved coins are ${saved.coins}, but the run ended with ${report.money}`);
  }
  const startShot = shotPath('browser-start.png');
  const startColours = await shootDrawn(startShot, 'the start screen');
  step(`reloaded without the bot: scene "${again.scene}", saved level ${saved.level}, coins ${saved.coins}; screenshot ${startShot} (${startColours} colours)`);

  const before = again.audio;
  if (before === 'running') throw new Failure('the sound was running before any gesture: the page does not wait for one');
  const box = await page.locator('canvas').first().boundingBox().catch(() => null);
  const viewport = page.viewportSize();
  const x = box ? box.x + box.width / 2 : viewport.width / 2;
  const y = box ? box.y + box.height / 2 : viewport.height / 2;
  await page.mouse.click(x, y);
  const heard = await waitFor(page, consoleLog, "the sound running after a click (audio 'running')",
    (s) => s.audio === 'running', { timeoutMs: 10000 });
  step(`clicked at (${Math.round(x)}, ${Math.round(y)}): sound ${before} -> ${heard.audio}`);

  say(`browser-run: all steps held in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
});

function fmtMs(ms) {
  return typeof ms === 'number' ? `${(ms / 1000).toFixed(2)} s` : String(ms);
}
