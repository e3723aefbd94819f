// Plays the browser build in headless Chromium, as a player on a phone would, and proves each
// step by what the page reads of the game: the page loads without console errors; the first
// tap starts the sound (the audio context runs and the game's mixer fills its buffers) and the
// boot reaches the title; a tap there starts a run; a hidden page pauses it; the back gesture
// ends it with a best score, the page is reloaded at once and the title shows that score;
// with the browser's storage blocked the game plays on and says once that progress will not
// be kept. Then it times the first frame and the frame rate of ten seconds of autoplay.
// A screenshot of each step goes to the output folder.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [root, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, {recursive: true});
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};

// A small static server on the loopback address. It sends a file's gzip copy (written by
// web-build beside it) to a browser that takes gzip, as a web server set up for it would.
const served = {};
const server = http.createServer((req, res) => {
  const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404); res.end(); return;
  }
  const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
  let body = file;
  if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz')) {
    headers['Content-Encoding'] = 'gzip';
    body = file + '.gz';
  }
  headers['Content-Length'] = fs.statSync(body).size;
  served[path.basename(file)] = headers['Content-Length'];
  res.writeHead(200, headers);
  fs.createReadStream(body).pipe(res);
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
const say = m => console.log('web-check: ' + m);
const fail = m => { failures.push(m); say('FAIL ' + m); };
const check = (ok, m) => { if (!ok) fail(m); return ok; };
const sleep = ms => new Promise(r => setTimeout(r, ms));
const log = [];
const errors = [];

// profileSettings: Chromium preferences of a fresh profile (blocked storage is one).
async function launch(profileSettings) {
  const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
  if (profileSettings) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(profileSettings));
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    protocolTimeout: 120000,
    // (the browser's own rule for sound holds: a page starts it only after a gesture)
    args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--window-size=540,960'],
  });
}

async function openPage(browser, label) {
  const page = await browser.newPage();
  // A portrait phone: touch, no mouse.
  await page.setViewport({width: 405, height: 720, isMobile: true, hasTouch: true, deviceScaleFactor: 1});
  page.on('console', m => {
    log.push(`[${label}] ${m.type()}: ${m.text()}`);
    if (m.type() === 'error') errors.push(`[${label}] ${m.text()}`);
  });
  page.on('pageerror', e => errors.push(`[${label}] ${e}`));
  return page;
}

// The page is read through the protocol without the gesture puppeteer's own evaluate lends
// every call: that would count as the player's first tap and let the sound start by itself.
const sessions = new WeakMap();
async function js(page, expression) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const r = await sessions.get(page).send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text);
  return r.result.value;
}
async function waitFor(page, expression, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await js(page, expression).catch(() => false)) return true;
    await sleep(50);
  }
  fail(what);
  return false;
}
const shot = async (page, name) => { await page.screenshot({path: path.join(outDir, name + '.png')}); say(`${name}.png`); };
const state = page => js(page, 'window.pulsehopState ? window.pulsehopState() : null');
const audio = page => js(page, '({state: window.pulsehopAudioState(), ...window.pulsehopAudioMixed()})');
// Waits until the game's state passes `test`; the last state read, or null on timeout.
async function until(page, test, ms, what) {
  const end = Date.now() + ms;
  let s = null;
  while (Date.now() < end) {
    s = await state(page).catch(() => null);
    if (s && test(s)) return s;
    await sleep(50);
  }
  fail(`${what} (not within ${ms / 1000} s; the game was at ${JSON.stringify(s)})`);
  return null;
}
const tapMiddle = page => page.touchscreen.tap(202, 360);

// Loads the page; the time from the start of the load to the game's first frame (ms).
async function load(page, address = url) {
  await page.goto(address, {waitUntil: 'load', timeout: 60000});
  return firstFrame(page);
}
async function firstFrame(page) {
  await waitFor(page, 'window.pulsehopFirstFrameAt !== undefined', 60000, 'the game drew no frame');
  return js(page, 'window.pulsehopFirstFrameAt');
}
const tapText = page => js(page, "document.getElementById('tap').textContent");
const noteText = page => js(page, "document.getElementById('note').textContent");
// The game asks for the first tap once it runs.
const askedForTap = page => waitFor(page, "!/^…$/.test(document.getElementById('tap').textContent)", 30000, 'the page never asked for the first tap');

// Boots past the first tap to the title; true when the sound runs and the title is up.
async function bootToTitle(page, label) {
  const before = await audio(page);
  check(before.state !== 'running', `${label}: sound ran before the first tap (${before.state})`);
  await tapMiddle(page);
  await waitFor(page, "window.pulsehopAudioState() === 'running'", 10000, `${label}: the first tap did not start the sound`);
  const title = await until(page, s => s.scene === 'Title', 60000, `${label}: the boot did not reach the title`);
  return title !== null;
}

// From the title, starts a run as a player would: a page the title opened by itself (the badge
// page of a first visit) is closed with the back gesture, then a tap in the middle starts.
async function startRun(page, label) {
  const end = Date.now() + 60000;
  let s = null;
  while (Date.now() < end) {
    s = await state(page);
    if (/^Song\d$/.test(s.scene) && s.ui === 1) return s;
    if (s.scene === 'Title' && s.uiLayer !== 0 && s.uiLayer !== 5) {
      await page.goBack().catch(() => {});
      await sleep(1500);
    } else if (s.scene === 'Title' && s.uiLayer === 0) {
      await tapMiddle(page);
      await sleep(1500);
    } else {
      await sleep(200);
    }
  }
  fail(`${label}: a tap on the title did not start a run (the game was at ${JSON.stringify(s)})`);
  return null;
}

const figures = {};
try {
  const browser = await launch();
  const page = await openPage(browser, 'play');

  // 1. The loading screen asks for the first tap, with no sound yet.
  figures.firstFrameMs = await load(page);
  // Where the time went: each file's arrival (ms from the start of the load).
  figures.arrivedMs = await js(page, `Object.fromEntries(performance.getEntriesByType('resource')
    .map(e => [e.name.replace(/.*\\//, ''), Math.round(e.responseEnd)]))`);
  await askedForTap(page);
  check(/tap/i.test(await tapText(page)), `the loading screen does not ask for a tap ("${await tapText(page)}")`);
  await shot(page, '1-loading');

  // 2. The tap starts the sound; the game's mixer fills the browser's buffers, with the title's
  // music in them; the boot reaches the title.
  if (await bootToTitle(page, 'first visit')) {
    await sleep(3000);
    const a = await audio(page);
    say(`sound ${a.state}: the mixer filled ${a.blocks} buffers, peak ${a.peak.toFixed(3)}`);
    check(a.blocks > 10, `the game's mixer did not run (${a.blocks} buffers)`);
    check(a.peak > 0.01, `the title made no sound (peak ${a.peak})`);
    await shot(page, '2-title');

    // 3. A tap in the middle of the title starts a run.
    const play = await startRun(page, 'first visit');
    if (play) {
      // Jumps until the run has a point (a platform reached), so that it ends with a best
      // score. The first run of all opens the tutorial page (closed with its own button).
      const end = Date.now() + 60000;
      let s = await state(page);
      while (s.score < 1 && Date.now() < end) {
        if (s.uiLayer === 4) {
          if (!fs.existsSync(path.join(outDir, '3-tutorial.png'))) await shot(page, '3-tutorial');
          await page.touchscreen.tap(202, 630);
        } else if (s.uiLayer === 1) {
          await page.touchscreen.tap(202, 292);  // paused: resume
        } else {
          await tapMiddle(page);
        }
        await sleep(1200);
        s = await state(page);
      }
      check(s.score >= 1, `no point in a minute of jumping (${JSON.stringify(s)})`);
      await shot(page, '3-play');

      // 4. A hidden page is a lost focus: the run comes back paused.
      await page.evaluate(() => {
        const set = hidden => {
          Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
          Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (hidden ? 'hidden' : 'visible')});
          document.dispatchEvent(new Event('visibilitychange'));
        };
        set(true);
        return new Promise(r => setTimeout(() => { set(false); r(); }, 500));
      });
      const paused = await until(page, s => !s.playable && s.ui === 1 && s.uiLayer === 1, 10000, 'a hidden page did not pause the run');
      await sleep(500);
      await shot(page, '4-paused');

      // 5. The back gesture, while paused, ends the run: its score is the best, stored at once.
      // The page is reloaded the moment the store holds it, and the title shows it.
      if (paused) {
        const score = paused.score;
        await page.goBack().catch(() => {});
        const over = await until(page, s => s.best >= score, 30000, `the back gesture did not end the run with its best score ${score}`);
        if (over) {
          await page.reload({waitUntil: 'load'});
          await firstFrame(page);
          await askedForTap(page);
          if (await bootToTitle(page, 'after the reload')) {
            const shown = await until(page, s => s.titleBest === String(over.best), 20000,
                                      `after the reload the title does not show the best score ${over.best}`);
            if (shown) say(`best score ${shown.best} kept over a reload made as soon as it was stored; the title shows "${shown.titleBest}"`);
            await sleep(1000);
            await shot(page, '5-title-best');
          }
        }
      }
    }
  }

  // 6. Ten seconds of the built-in player: the page's frame rate (animation frames) and the
  // game's (frames stepped).
  const auto = await openPage(browser, 'autoplay');
  await load(auto, url + '?autoplay');
  await askedForTap(auto);
  if (await bootToTitle(auto, 'autoplay')) {
    if (await until(auto, s => /^Song\d$/.test(s.scene) && s.playable, 60000, 'autoplay did not start a run')) {
      await sleep(2000);
      const startFrame = (await state(auto)).frame;
      const intervals = await auto.evaluate(() => new Promise(resolve => {
        const times = [];
        const step = t => { times.push(t); if (t - times[0] < 10000) requestAnimationFrame(step); else resolve(times); };
        requestAnimationFrame(step);
      }));
      const s = await state(auto);
      const gaps = intervals.slice(1).map((t, i) => t - intervals[i]).sort((a, b) => a - b);
      const seconds = (intervals[intervals.length - 1] - intervals[0]) / 1000;
      figures.pageFps = gaps.length / seconds;
      figures.gameFps = (s.frame - startFrame) / seconds;
      figures.frameMsP50 = gaps[Math.floor(gaps.length * 0.5)];
      figures.frameMsP95 = gaps[Math.floor(gaps.length * 0.95)];
      say(`autoplay: ${figures.pageFps.toFixed(1)} animation frames a second, the game stepped ${figures.gameFps.toFixed(1)} frames a second ` +
          `(frame interval p50 ${figures.frameMsP50.toFixed(1)} ms, p95 ${figures.frameMsP95.toFixed(1)} ms) over ${seconds.toFixed(1)} s in ${s.scene}`);
      await shot(auto, '6-autoplay');
    }
  }
  await auto.close();
  await browser.close();

  // 7. Blocked storage (the browser's setting that keeps sites from storing anything): the
  // game plays on a memory store and says so once.
  const blockedBrowser = await launch({profile: {default_content_setting_values: {cookies: 2}}});
  const blocked = await openPage(blockedBrowser, 'no storage');
  await load(blocked);
  await askedForTap(blocked);
  const note = await noteText(blocked);
  check(note.length > 0, 'with storage blocked the page does not say that progress will not be kept');
  const warnings = log.filter(l => l.startsWith('[no storage]') && /no persistent storage/.test(l));
  check(warnings.length === 1, `with storage blocked the console says so ${warnings.length} times, not once`);
  await shot(blocked, '7-no-storage');
  if (await bootToTitle(blocked, 'storage blocked')) {
    say(`storage blocked: "${note}"; the game plays on and reached the title`);
    await sleep(1000);
    await shot(blocked, '8-no-storage-title');
  }
  await blockedBrowser.close();

  if (errors.length) fail('console errors:\n  ' + errors.join('\n  '));
} catch (e) {
  fail(String(e && e.stack || e));
} finally {
  fs.writeFileSync(path.join(outDir, 'console.txt'), log.join('\n') + '\n');
  server.close();
}

const kb = n => (n / 1024).toFixed(0) + ' KB';
const total = Object.values(served).reduce((a, b) => a + b, 0);
say(`served (compressed as sent): ${Object.entries(served).map(([f, n]) => `${f} ${kb(n)}`).join(', ')}; ${(total / 1048576).toFixed(1)} MB in all`);
if (figures.firstFrameMs !== undefined)
  say(`first frame ${figures.firstFrameMs.toFixed(0)} ms after the page load began (arrived by then, ms: ` +
      `${Object.entries(figures.arrivedMs || {}).map(([f, t]) => `${f} ${t}`).join(', ')})`);
fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify({...figures, served}, null, 1) + '\n');
if (failures.length) { say(`${failures.length} failed (console: ${outDir}/console.txt)`); process.exit(1); }
say('passed');
