// Times 1,000 counter updates before and after 1,000 view toggles in headless Chromium.
//   node toggles.mjs MODULES_DIR URL...   (one line of figures per URL)
import { createRequire } from 'node:module';
import { join } from 'node:path';
const [modules, ...urls] = process.argv.slice(2);
const { chromium } = createRequire(join(modules, 'noop.js'))('playwright-core');
const browser = await chromium.launch({
  executablePath: process.env.VESK_CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run'],
});
for (const url of urls) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('#inc');
  const figures = await page.evaluate(() => {
    const inc = document.getElementById('inc');
    const toggle = document.getElementById('toggle');
    const updates = () => {
      const start = performance.now();
      for (let i = 0; i < 1000; i++) inc.click();
      return performance.now() - start;
    };
    updates(); // warm-up
    const before = updates();
    const toggleStart = performance.now();
    for (let i = 0; i < 1000; i++) toggle.click();
    const toggles = performance.now() - toggleStart;
    const after = updates();
    return { before, toggles, after, shown: document.getElementById('out').textContent };
  });
  console.log(`${url} updates-before-ms=${figures.before.toFixed(1)} toggles-ms=${figures.toggles.toFixed(1)} ` +
              `updates-after-ms=${figures.after.toFixed(1)} after/before=${(figures.after / figures.before).toFixed(2)}`);
  await page.close();
}
await browser.close();
