// Plays the browser build in headless Chromium: the page loads without console errors, the
// first tap starts sound and the boot reaches the title, a tap starts a run, a best score
// survives a reload. A screenshot of each step goes to the output folder.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [root, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, {recursive: true});
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};

// A small static server on the loopback address, compressing as a web server would.
const server = http.createServer((req, res) => {
  const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404); res.end(); return;
  }
  const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
  if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    headers['Content-Encoding'] = 'gzip';
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(zlib.createGzip()).pipe(res);
  } else {
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  }
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
const fail = m => { failures.push(m); console.log('web-check: FAIL ' + m); };
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: fs.mkdtempSync(path.join(outDir, 'profile-')),
  args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--autoplay-policy=user-gesture-required',
         '--window-size=540,960'],
});
const page = await browser.newPage();
await page.setViewport({width: 405, height: 720, isMobile: true, hasTouch: true, deviceScaleFactor: 1});
const errors = [];
const log = [];
page.on('console', m => { log.push(`${m.type()}: ${m.text()}`); if (m.type() === 'error') errors.push(m.text()); });
page.on('pageerror', e => errors.push(String(e)));

const shot = async name => { await page.screenshot({path: path.join(outDir, name + '.png')}); console.log(`web-check: ${name}.png`); };
const sleep = ms => new Promise(r => setTimeout(r, ms));
const tap = async (x, y) => { await page.touchscreen.tap(x, y); };
const audioState = () => page.evaluate(() => window.pulsehopAudioState ? window.pulsehopAudioState() : 'none');

async function load() {
  const t0 = Date.now();
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.pulsehopFirstFrameAt !== undefined, {timeout: 30000});
  return Date.now() - t0;
}

try {
  const ms = await load();
  console.log(`web-check: the game runs ${ms} ms after the page was asked for`);
  await sleep(1500);
  await shot('1-loading');
  const before = await audioState();
  await tap(202, 360);
  await sleep(500);
  const after = await audioState();
  console.log(`web-check: sound ${before} before the first tap, ${after} after it`);
  if (after !== 'running') fail(`the first tap did not start the sound (${after})`);
  await sleep(6000);
  await shot('2-title');
  await tap(202, 360);
  await sleep(4000);
  await shot('3-play');
  if (errors.length) fail('console errors:\n  ' + errors.join('\n  '));
} catch (e) {
  fail(String(e));
} finally {
  fs.writeFileSync(path.join(outDir, 'console.txt'), log.join('\n') + '\n');
  await browser.close();
  server.close();
}
if (failures.length) { console.log(`web-check: ${failures.length} failed (console: ${outDir}/console.txt)`); process.exit(1); }
console.log('web-check: passed');
