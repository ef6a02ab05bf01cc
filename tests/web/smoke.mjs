// Browser smoke tests of the site in Debian's Chromium, driven by
// playwright-core (tests/web/package-lock.json; installed into build/web/npm
// by tests/web/browser.sh):
//   node tests/web/smoke.mjs SITE [--without=INPUT] [--only=NAME]
// Each test gives the page one input and looks for its effect in the
// picture, the sound or the storage. --without= keeps that input back
// (keys, sound, gamepad, microphone, storage) to see its test fail.
import {createRequire} from "node:module";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {serve} from "./serve.mjs";
import {decodePng, differs, isAirplaneRed, isGrass, isSetupBlue, share} from "./picture.mjs";

const args = process.argv.slice(2);
const site = resolve(args.find((a) => !a.startsWith("--")) || "build/web/site");
const without = (args.find((a) => a.startsWith("--without=")) || "").slice(10);
const only = (args.find((a) => a.startsWith("--only=")) || "").slice(7);
const npm = resolve(process.env.SKYRIG_WEB_NPM || "build/web/npm");
const {chromium} = createRequire(join(npm, "package.json"))("playwright-core");
const browserPath = process.env.SKYRIG_CHROMIUM || "/usr/bin/chromium";

// A PPM train on the microphone input: eight channels far from the centre,
// 400 microsecond pulses, 22.5 ms frames, 48 000 samples a second.
function trainerWav(path, silent) {
  const rate = 48000, seconds = 20, widths = [1000, 2000, 1100, 1900, 1200, 1800, 1000, 2000];
  const samples = new Int16Array(rate * seconds);
  for (let frame = 0; frame * 0.0225 < seconds; ++frame) {
    let t = frame * 0.0225;
    for (const w of [...widths, 0]) {
      const start = Math.round(t * rate), end = Math.round((t + 0.0004) * rate);
      for (let s = start; s < end && s < samples.length; ++s) samples[s] = silent ? 0 : -12000;
      for (let s = end; s < Math.round((t + (w || 400) / 1e6) * rate) && s < samples.length; ++s)
        samples[s] = silent ? 0 : 12000;
      t += w / 1e6;
    }
  }
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + samples.length * 2, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(samples.length * 2, 40);
  writeFileSync(path, Buffer.concat([header, Buffer.from(samples.buffer)]));
}

// In the page before its own scripts: a tap on the sound going out, and
// (for the gamepad test) a faked gamepad whose axes the test sets.
function pageHooks({fakeGamepad}) {
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !window.skyrigTap) {
      window.skyrigTap = target.context.createAnalyser();
      window.skyrigTap.fftSize = 2048;
      connect.call(this, window.skyrigTap);
    }
    return connect.call(this, target, ...rest);
  };
  window.skyrigLoudest = 0;
  setInterval(() => {
    if (!window.skyrigTap) return;
    const block = new Float32Array(2048);
    window.skyrigTap.getFloatTimeDomainData(block);
    for (const v of block) window.skyrigLoudest = Math.max(window.skyrigLoudest, Math.abs(v));
  }, 50);
  if (fakeGamepad) {
    const pad = {id: "Faked transmitter (Vendor: 0000 Product: 0000)", index: 0, connected: true, mapping: "",
      timestamp: 0, axes: [0, 0, 0, 0], buttons: Array.from({length: 4}, () => ({pressed: false, value: 0}))};
    window.skyrigPad = pad;
    window.skyrigMovePad = (axes) => {
      pad.axes = axes;
      pad.timestamp++;
    };
    navigator.getGamepads = () => [pad, null, null, null];
  }
}

async function openPage(browser, file, hooks = {}) {
  const context = await browser.newContext({viewport: {width: 1500, height: 800}});
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("    page error: " + e.message));
  await page.addInitScript(pageHooks, hooks);
  await page.goto(`${origin}/${file}`);
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Ready"), null,
    {timeout: 30000});
  return {context, page};
}
async function picture(page) { return decodePng(await page.locator("#canvas").screenshot()); }
async function waitFor(page, what, test, ms = 8000) {
  const until = Date.now() + ms;
  let last;
  while (Date.now() < until) {
    last = await picture(page);
    if (test(last)) return last;
    await page.waitForTimeout(200);
  }
  throw new Error(what);
}
async function key(page, name, times = 1) {
  if (without === "keys") return;
  for (let i = 0; i < times; ++i) {
    await page.keyboard.down(name);
    await page.waitForTimeout(60);
    await page.keyboard.up(name);
    await page.waitForTimeout(60);
  }
}

const tests = [];
const test = (name, body) => tests.push({name, body});

test("the page loads and the setup screen shows", async (browser) => {
  const {context, page} = await openPage(browser, "skyrig.html");
  await page.check("#quick");
  await page.click("#start");
  await waitFor(page, "no setup screen", (p) => share(p, isSetupBlue) > 0.6, 15000);
  await context.close();
});

test("a flight starts with keys: the field and the airplane show, the sound runs", async (browser) => {
  const {context, page} = await openPage(browser, "skyrig.html");
  await page.check("#quick");
  await page.click("#start");
  await waitFor(page, "no setup screen", (p) => share(p, isSetupBlue) > 0.6, 15000);
  // Adlib/Sound Blaster (kept at None without the sound), Esc: the flight.
  if (without !== "sound") {
    await key(page, "ArrowDown", 6);
    await key(page, "Enter");
  }
  await key(page, "Escape");
  const field = await waitFor(page, "no field and airplane after the keys",
    (p) => share(p, isGrass, 0.6, 1) > 0.5 && share(p, isAirplaneRed, 0.3, 0.8) > 0.001, 10000);
  console.log(`    grass ${share(field, isGrass, 0.6, 1).toFixed(2)}, airplane ${share(field, isAirplaneRed, 0.3, 0.8).toFixed(4)}`);
  await key(page, "F4");
  await page.waitForTimeout(2500);
  const sound = await page.evaluate(() => ({
    state: window.Module.SDL2 && window.Module.SDL2.audioContext && window.Module.SDL2.audioContext.state,
    loudest: window.skyrigLoudest}));
  console.log(`    sound ${sound.state}, loudest sample ${sound.loudest.toFixed(3)}`);
  if (sound.state !== "running" || !(sound.loudest > 0.01)) throw new Error("no sound from the engine");
  await context.close();
});

test("a faked gamepad moves TEST's dots", async (browser) => {
  const {context, page} = await openPage(browser, "txtest.html", {fakeGamepad: true});
  await page.selectOption("#ppm", "gamepad");
  await page.click("#start");
  await page.waitForTimeout(1500);
  const centred = await picture(page);
  // SDL takes a pad's first move for where its axes rest: the sticks go
  // part of the way, then on to the corners.
  if (without !== "gamepad") {
    await page.evaluate(() => window.skyrigMovePad([0.5, -0.5, 0.5, -0.5]));
    await page.waitForTimeout(300);
    await page.evaluate(() => window.skyrigMovePad([1, -1, 1, -1]));
  }
  const moved = await waitFor(page, "the dots did not move with the gamepad", (p) => differs(p, centred) > 50);
  console.log(`    ${differs(moved, centred)} pixels changed`);
  await context.close();
});

test("a trainer signal on the microphone input moves TEST's dots", async (browser, launch) => {
  // The same page on a silent input first: the dots as without a transmitter.
  const pictures = [];
  for (const silent of [true, without === "microphone"]) {
    const wav = join(scratch, silent ? "silent.wav" : "trainer.wav");
    trainerWav(wav, silent);
    const fed = await launch([`--use-file-for-fake-audio-capture=${wav}`]);
    const {page} = await openPage(fed, "txtest.html");
    await page.click("#start");
    await page.waitForFunction(() => window.skyrigMicrophone === "open", null, {timeout: 10000});
    await page.waitForTimeout(2500);
    pictures.push(await picture(page));
    await fed.close();
  }
  const changed = differs(pictures[0], pictures[1]);
  console.log(`    ${changed} pixels differ from the silent input's picture`);
  if (changed < 50) throw new Error("the dots did not move with the trainer signal");
});

test("a saved setup is there after a reload", async (browser) => {
  const {context, page} = await openPage(browser, "skyrig.html");
  await page.check("#quick");
  await page.click("#start");
  await waitFor(page, "no setup screen", (p) => share(p, isSetupBlue) > 0.6, 15000);
  // Adlib/Sound Blaster, then Save Setup.
  await key(page, "ArrowDown", 6);
  await key(page, "Enter");
  await key(page, "ArrowDown");
  await key(page, "Enter");
  await page.waitForTimeout(without === "storage" ? 0 : 2500);
  if (without === "storage") await page.evaluate(() => indexedDB.deleteDatabase("/home/pilot"));
  await page.reload();
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Ready"), null,
    {timeout: 30000});
  const size = await page.evaluate(() => {
    try { return window.Module.FS.stat("/home/pilot/skyrig.cfg").size; } catch (e) { return -1; }
  });
  console.log(`    skyrig.cfg after the reload: ${size < 0 ? "missing" : size + " bytes"}`);
  if (size !== 84) throw new Error("the setup was not kept");
  // And the program takes it: the flight starts without the setup screen.
  await page.click("#start");
  await waitFor(page, "the kept setup did not start the flight", (p) => share(p, isGrass, 0.6, 1) > 0.5, 15000);
  await context.close();
});

const scratch = mkdtempSync(join(tmpdir(), "skyrig-smoke-"));
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const baseFlags = ["--autoplay-policy=no-user-gesture-required", "--use-fake-ui-for-media-stream",
  "--use-fake-device-for-media-stream", "--no-sandbox", "--mute-audio"];
const launch = (flags = []) => chromium.launch({executablePath: browserPath, headless: true,
  args: [...baseFlags, ...flags]});
let failed = 0;
const browser = await launch();
for (const t of tests) {
  if (only && !t.name.includes(only)) continue;
  const started = Date.now();
  try {
    await t.body(browser, launch);
    console.log(`ok   ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${t.name}: ${e.message.split("\n")[0]}`);
  }
}
await browser.close();
server.close();
rmSync(scratch, {recursive: true, force: true});
console.log(failed ? `smoke: ${failed} failed` : "smoke: all passed");
process.exit(failed ? 1 : 0);
