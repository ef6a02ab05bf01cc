// The web build's figures for docs/benchmarks.md, in headless Chromium:
//   node tests/web/figures.mjs SITE
// the time from opening the page to the setup screen (the page, its
// script, the program and its data loaded, then Start), the pictures a
// second the canvas shows during a flight, and the share of the main
// thread the program takes (the time its JavaScript and WebAssembly run,
// from the browser's performance counters).
import {createRequire} from "node:module";
import {join, resolve} from "node:path";
import {serve} from "./serve.mjs";
import {decodePng, isSetupBlue, share} from "./picture.mjs";

const site = resolve(process.argv[2] || "build/web/site");
const npm = resolve(process.env.SKYRIG_WEB_NPM || "build/web/npm");
const {chromium} = createRequire(join(npm, "package.json"))("playwright-core");
const server = await serve(site, 0);
const browser = await chromium.launch({executablePath: process.env.SKYRIG_CHROMIUM || "/usr/bin/chromium",
  args: ["--no-sandbox", "--mute-audio", "--autoplay-policy=no-user-gesture-required"]});
const page = await browser.newPage({viewport: {width: 1500, height: 800}});
await page.addInitScript(() => {
  // Counts the pictures the program shows: each is one upload of the
  // picture into the canvas's texture (the window frontend shows a picture
  // only when it changed, and a flight changes each one).
  window.skyrigPictures = 0;
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    const upload = proto.texSubImage2D;
    proto.texSubImage2D = function (...a) { window.skyrigPictures++; return upload.apply(this, a); };
  }
});
const opened = Date.now();
await page.goto(`http://127.0.0.1:${server.address().port}/skyrig.html`);
await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Ready"));
const ready = Date.now() - opened;
await page.check("#quick");
await page.click("#start");
// The setup screen: the canvas mostly the setup's blue.
while (share(decodePng(await page.locator("#canvas").screenshot()), isSetupBlue) < 0.6) await page.waitForTimeout(20);
const setup = Date.now() - opened;
for (const k of ["Escape", "F4"]) { await page.keyboard.down(k); await page.waitForTimeout(60); await page.keyboard.up(k); }
await page.waitForTimeout(2000);
const cdp = await page.context().newCDPSession(page);
await cdp.send("Performance.enable");
const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
const before = await metric();
const pictures0 = await page.evaluate(() => window.skyrigPictures);
const t0 = Date.now();
await page.waitForTimeout(10000);
const after = await metric();
const pictures1 = await page.evaluate(() => window.skyrigPictures);
const seconds = (Date.now() - t0) / 1000;
const busy = (after.ScriptDuration - before.ScriptDuration) + (after.TaskDuration - before.TaskDuration) * 0;
// The program's own count, in its tour statistics at the end of the flight.
for (const k of ["Escape"]) { await page.keyboard.down(k); await page.waitForTimeout(60); await page.keyboard.up(k); }
await page.waitForFunction(() => /Frames per second : [0-9.]+/.test(document.getElementById("output").textContent),
  null, {timeout: 10000}).catch(() => {});
const said = (await page.evaluate(() => document.getElementById("output").textContent)).match(/Frames per second : ([0-9.]+)/);
console.log(`the program's tour statistics: ${said ? said[1] : "(none)"} frames a second`);
console.log(`page ready ${ready} ms; setup screen ${setup} ms after opening the page`);
console.log(`pictures a second ${((pictures1 - pictures0) / seconds).toFixed(1)}`);
console.log(`main thread: script ${(100 * busy / seconds).toFixed(1)} %, all tasks ${(100 * (after.TaskDuration - before.TaskDuration) / seconds).toFixed(1)} %`);
await browser.close();
server.close();
