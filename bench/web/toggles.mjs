// Times 1,000 counter updates before and after 1,000 view toggles in headless Chromium.
//   node toggles.mjs MODULES_DIR LABEL=URL...   (one line of figures per page)
import { createRequire } from 'node:module';
import { join } from 'node:path';
const [modules, ...pages] = process.argv.slice(2);
const { chromium } = createRequire(join(modules, 'noop.js'))('playwright-core');
const browser = await chromium.launch({
  executablePath: process.env.VESK_CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run'],
});
for (const labelled of pages) {
  const [label, url] = labelled.split(/=(.*)/s);
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('#inc');
  const figures = await page.evaluate(() => {
    const inc = document.getElementById('inc');
    const toggle = document.getElementById('toggle');
    // 1,000 updates, timed five times; the median damps a busy machine's noise.
    const updates = () => {
      const runs = [];
      for (let r = 0; r < 5; r++) {
        const start = performance.now();
        for (let i = 0; i < 1000; i++) inc.click();
        runs.push(performance.now() - start);
      }
      return runs.sort((a, b) => a - b)[2];
    };
    updates(); // warm-up
    const before = updates();
    const toggleStart = performance.now();
    for (let i = 0; i < 1000; i++) toggle.click();
    const toggles = performance.now() - toggleStart;
    const after = updates();
    return { before, toggles, after, shown: document.getElementById('out').textContent };
  });
  console.log(`${label}: updates-before-ms=${figures.before.toFixed(1)} toggles-ms=${figures.toggles.toFixed(1)} ` +
              `updates-after-ms=${figures.after.toFixed(1)} after/before=${(figures.after / figures.before).toFixed(2)}`);
  await page.close();
}
await browser.close();
