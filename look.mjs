import { chromium } from 'playwright-core';
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox','--headless','--disable-gpu','--no-first-run','--disable-background-networking','--disable-component-update','--disable-sync'] });
const lang = process.argv[2] || 'zh-CN';
const ctx = await browser.newContext({ viewport: { width: 1900, height: 1400 }, locale: lang });
const page = await ctx.newPage();
await page.goto('http://127.0.0.1:6590/');
await page.waitForTimeout(3000);
const inputs = page.locator('input');
await inputs.nth(0).fill('pilot');
await inputs.nth(1).fill('flight level 350');
await page.keyboard.press('Enter');
await page.waitForTimeout(7000);
await page.screenshot({ path: `/tmp/l-map-${lang}.png` });
await page.locator('[data-nv-nav-item="airports"]').first().click();
await page.waitForTimeout(800);
for (const q of ['厦门', 'SFO', 'san fran', 'shanghai']) {
  await page.locator('[data-nv-airport-search-input]').fill(q);
  await page.waitForTimeout(1500);
  await page.screenshot({ path: `/tmp/l-search-${q.replace(' ','_')}-${lang}.png`, clip: { x: 0, y: 0, width: 700, height: 900 } });
}
await page.keyboard.press('Enter');
await page.waitForTimeout(2000);
await page.screenshot({ path: `/tmp/l-detail-${lang}.png`, clip: { x: 0, y: 0, width: 700, height: 1000 } });
await page.locator('[data-nv-nav-item="profile"]').first().click().catch(() => {});
await page.waitForTimeout(1500);
await page.screenshot({ path: `/tmp/l-settings-${lang}.png` });
await browser.close();
