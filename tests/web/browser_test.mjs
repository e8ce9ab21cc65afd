// Drives Debian's Chromium (headless, through playwright-core) against `vesk web dev`:
// counter clicks on the scaffold, `if` toggling, reactive attributes, `for` lists and hash
// routes on a routed app, components named like the browser's own globals, arrow
// handlers that assign, and props given as expressions. Every wait
// lasts as long as it takes (no time limits: a busy machine is slow, not wrong); servers
// start on ports the system hands out.
//
//   node browser_test.mjs --vesk PATH/TO/vesk --modules PATH/TO/node_modules
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync, copyFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const CHROMIUM = process.env.VESK_CHROMIUM || '/usr/bin/chromium';
if (!existsSync(CHROMIUM)) {
  console.log(`${CHROMIUM} is not installed: browser tests skipped`);
  process.exit(77);
}

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) =>
  (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []));
args.vesk = resolve(args.vesk);
const require = createRequire(join(resolve(args.modules), 'noop.js'));
const { chromium } = require('playwright-core');
const here = dirname(fileURLToPath(import.meta.url));

const work = mkdtempSync(join(tmpdir(), 'vesk-browser-'));
const servers = [];

// Starts `vesk web dev` in folder and resolves with the address its banner announces.
function startDev(folder) {
  return new Promise((resolve, reject) => {
    const child = spawn(args.vesk, ['web', 'dev', '--port', '0'], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
    servers.push(child);
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = out.match(/ Local: {3}(http:\/\/\S+)\n/);
      if (match) resolve(match[1].replace('localhost', '127.0.0.1'));
    });
    child.stderr.on('data', (chunk) => { out += chunk; });
    child.on('exit', (code) => reject(new Error(`vesk web dev ended with ${code}:\n${out}`)));
  });
}

// A project in folder `name` whose entry is browser_app/`file`, served by `vesk web dev`.
function startApp(name, file) {
  const project = join(work, name);
  mkdirSync(join(project, 'src'), { recursive: true });
  copyFileSync(join(here, 'browser_app', file), join(project, 'src', 'App.vesk'));
  return startDev(project);
}

async function withPage(context, url, body) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await body(page, errors);
  assert.deepEqual(errors, [], 'script errors in the page');
  await page.close();
}

async function counterApp(context) {
  const created = spawnSync(args.vesk, ['web', 'create', 'counter'], { cwd: work });
  assert.equal(created.status, 0, String(created.stderr));
  const url = await startDev(join(work, 'counter'));
  await withPage(context, url, async (page) => {
    const display = page.locator('.counter-display');
    assert.equal(await display.textContent(), 'Current Count: 0');
    for (let i = 0; i < 3; i++) await page.click('text=Increment');
    assert.equal(await display.textContent(), 'Current Count: 3');
    await page.click('text=Reset');
    assert.equal(await display.textContent(), 'Current Count: 0');
    assert.equal(await page.title(), 'Vesk Web Application');
    const color = await page.$eval('.app', (el) => getComputedStyle(el).maxWidth);
    assert.equal(color, '600px', 'style.css is applied');
  });
}

async function routedApp(context) {
  const url = await startApp('routed', 'App.vesk');
  await withPage(context, url, async (page) => {
    await page.waitForSelector('.home');
    assert.equal(await page.textContent('#shown'), 'Visible 0');
    await page.click('#inc');
    assert.equal(await page.textContent('#shown'), 'Visible 1');

    // if: the branch is replaced in place, right before its anchor comment.
    await page.click('#toggle');
    assert.equal(await page.locator('#shown').count(), 0);
    assert.equal(await page.textContent('#hidden'), 'Hidden');
    // The hidden branch's text no longer reacts: its effect was disposed with it.
    const runs = await page.evaluate(() => window.textRuns);
    for (let i = 0; i < 5; i++) await page.click('#inc');
    assert.equal(await page.evaluate(() => window.textRuns), runs);
    await page.click('#toggle');
    assert.equal(await page.textContent('#shown'), 'Visible 6');
    assert.equal(await page.locator('#hidden').count(), 0);

    // hidden={not show}: the attribute comes when the expression turns true and goes again
    // when it turns false.
    const bannerHidden = () => page.$eval('#banner', (el) => el.hasAttribute('hidden'));
    assert.equal(await bannerHidden(), false);
    await page.click('#toggle');
    assert.equal(await bannerHidden(), true);
    assert.equal(await page.isVisible('#banner'), false);
    await page.click('#toggle');
    assert.equal(await bannerHidden(), false);
    assert.equal(await page.isVisible('#banner'), true);

    // for: a new array re-renders the list.
    assert.deepEqual(await page.locator('#list li.item').allTextContents(), ['a', 'b']);
    await page.click('#add');
    assert.deepEqual(await page.locator('#list li.item').allTextContents(), ['a', 'b', 'c']);

    // Hash routes, the catch-all, and back.
    await page.click('#to-about');
    await page.waitForSelector('.about h1');
    assert.equal(await page.textContent('.about h1'), 'About page');
    assert.equal(await page.locator('.home').count(), 0);
    await page.evaluate(() => { window.location.hash = '#/nowhere'; });
    await page.waitForSelector('.missing');
    assert.equal(await page.textContent('.missing'), 'Nothing here');
    await page.evaluate(() => { window.location.hash = '#/'; });
    await page.waitForSelector('.home');
    assert.equal(await page.textContent('#shown'), 'Visible 0', 'each navigation builds the view anew');
  });
}

// Components named like the browser's globals work, and the globals stay the browser's.
async function globalNamesApp(context) {
  const url = await startApp('globals', 'GlobalNames.vesk');
  await withPage(context, url, async (page, errors) => {
    // The page has loaded, so the deferred script has mounted the app or failed.
    assert.deepEqual(errors, [], 'script errors in the page');
    assert.equal(await page.locator('#names').count(), 1, 'the app is mounted');
    assert.deepEqual(await page.locator('#names .name').allTextContents(),
      ['Map 0', 'Set', 'Node leaf', 'Proxy', 'Array', 'Object', 'String', 'Promise', 'Image', 'Event']);
    await page.click('.name.map');
    await page.click('.name.map');
    assert.equal(await page.textContent('.name.map'), 'Map 2');
    const natives = await page.evaluate(() => [Map, Set, Node, Proxy, Array, Object, String, Promise, Image, Event]
      .map((value) => /\[native code\]/.test(Function.prototype.toString.call(value))));
    assert.deepEqual(natives, Array(10).fill(true), 'the globals are still the browser\'s');
  });
}

// An arrow handler that assigns updates the state; names near the reserved ones work.
async function handlersApp(context) {
  const url = await startApp('handlers', 'Handlers.vesk');
  await withPage(context, url, async (page) => {
    await page.waitForSelector('#app');
    assert.equal(await page.textContent('#greet'), 'Hello ');
    await page.fill('#name', 'Ada');
    assert.equal(await page.textContent('#greet'), 'Hello Ada');
    await page.fill('#name', 'Grace');
    assert.equal(await page.textContent('#greet'), 'Hello Grace');
    assert.equal(await page.textContent('#clicks'), '0 c t');
    await page.click('#more');
    await page.click('#more');
    assert.equal(await page.textContent('#clicks'), '4 c t');
    assert.deepEqual(await page.locator('#list li.item').allTextContents(), ['x', 'y']);
    await page.click('#rename');
    assert.deepEqual(await page.locator('#list li.item').allTextContents(), ['x!', 'y!']);
  });
}

// Expression props arrive as values and follow the parent's state; handler props arrive as
// functions; a component's own state is not reset when its props change.
async function propsApp(context) {
  const url = await startApp('props', 'Props.vesk');
  await withPage(context, url, async (page) => {
    await page.waitForSelector('#app');
    const counters = page.locator('button.counter');
    const tags = page.locator('p.tags');
    assert.deepEqual(await counters.allTextContents(), ['Coffee: 2', 'none: 2']);
    for (let i = 0; i < 2; i++) {
      await counters.nth(0).click();
      await counters.nth(1).click();
    }
    assert.deepEqual(await counters.allTextContents(), ['Coffee: 4', 'none: 4']);
    assert.deepEqual(await tags.allTextContents(), ['list! 2 b', 'none 2 20', 'branch 2 3']);
    await page.click('button.pick');
    assert.equal(await page.textContent('#picked'), 'tea');
    assert.deepEqual(await counters.allTextContents(), ['Coffee: 4', 'tea: 4']);
    await page.click('#more');
    assert.deepEqual(await tags.allTextContents(), ['list! 2 b', 'none 2 30', 'branch 2 4']);
    assert.deepEqual(await counters.allTextContents(), ['Coffee: 4', 'tea: 4']);
  });
}

let browser;
try {
  const profile = join(work, 'profile');
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run'],
  });
  browser.setDefaultTimeout(0);
  browser.setDefaultNavigationTimeout(0);
  await counterApp(browser);
  await routedApp(browser);
  await globalNamesApp(browser);
  await handlersApp(browser);
  await propsApp(browser);
  console.log('browser tests passed');
} finally {
  if (browser) await browser.close();
  for (const child of servers) child.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
