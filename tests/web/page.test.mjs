// The page in a real headless Chromium (Debian's, driven by playwright-core): it loads, shows
// the splash then the menu, plays through taps and touches, keeps a finished day and the sound
// setting across a reload, and refuses a second tab. Screenshots of the menu and the game go to
// ZEST_WEB_SHOTS when it is set.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

const site = process.env.ZEST_WEB_SITE;
const shots = process.env.ZEST_WEB_SHOTS;
assert.ok(site, "ZEST_WEB_SITE is set (scripts/web --test sets it)");

// The browser on PATH, or the one ZEST_CHROMIUM names; none is downloaded.
function chromiumPath() {
  if (process.env.ZEST_CHROMIUM) return process.env.ZEST_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH: install Debian's chromium, or set ZEST_CHROMIUM");
}

// This machine's network is closed: Chromium's own connections would only fail.
const launch = (extra = []) => chromium.launch({
  executablePath: chromiumPath(),
  headless: true,
  args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", ...extra],
});

let server;
let url;
let browser;
before(async () => {
  ({ server, url } = await serve(site));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const hook = (page, what) => page.evaluate(`window.zestorama.${what}`);
const sceneNumber = (page) => hook(page, "sceneNumber()");
const dump = (page) => hook(page, "dump()");
const gameState = (dumped) => dumped.scene.children[0].state;

async function waitFor(page, condition, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) {
      const log = await hook(page, "log").catch(() => []);
      throw new Error(`timed out waiting for ${what}; the game logged: ${JSON.stringify(log)}`);
    }
    await page.waitForTimeout(50);
  }
}

function findNode(node, name) {
  if (node.name === name && node.visible) return node;
  for (const child of node.children || []) {
    const found = findNode(child, name);
    if (found) return found;
  }
  return null;
}

// The node's centre in the page's CSS pixels: the dump's "world" is in the frame's pixels (the
// window's, where the dump tells the frame apart from the stage), from the bottom left.
async function pointOf(page, name) {
  const dumped = await dump(page);
  const node = findNode(dumped.scene, name);
  assert.ok(node, `a visible node named ${name}`);
  const box = await page.locator("#canvas").boundingBox();
  const [width, height] = dumped.frameSize || dumped.visibleSize;
  return { x: box.x + (node.world[0] / width) * box.width, y: box.y + ((height - node.world[1]) / height) * box.height };
}

// Whether screen `number` is on screen and settled, showing the node named `shown`. The number
// is set when a screen is built, which can be a frame before the director runs it, so the running
// scene must show one of its own nodes too.
async function settledOn(page, number, shown) {
  const dumped = await dump(page);
  return dumped.sceneNumber === number && !dumped.transition && findNode(dumped.scene, shown) !== null;
}

async function tap(page, name, touch = false) {
  const { x, y } = await pointOf(page, name);
  if (touch) {
    await page.touchscreen.tap(x, y);
  } else {
    await page.mouse.click(x, y);
  }
  await page.waitForTimeout(150);
}

async function open(context) {
  const page = await context.newPage();
  await page.goto(url);
  await waitFor(page, () => hook(page, "state !== 'loading'"), "the game to start", 60000);
  assert.equal(await hook(page, "state"), "running", "the game runs");
  return page;
}

async function shoot(page, name) {
  if (shots) {
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, name) });
  }
}

test("the page plays a day, keeps it and the sound setting across a reload, and refuses a second tab", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await open(context);
  assert.deepEqual(await hook(page, "frameSize"), [1280, 720]);
  const seen = new Set();
  await waitFor(page, async () => {
    seen.add(await sceneNumber(page));
    return seen.has(1) && (await settledOn(page, 1, "play"));
  }, "the menu");
  assert.ok(seen.has(0), "the splash came first");
  await shoot(page, "menu-1280x720.png");

  const second = await context.newPage();
  await second.goto(url);
  await waitFor(second, () => hook(second, "state === 'refused'"), "the second tab to refuse");
  assert.match(await second.locator("#message").innerText(), /already open in another tab/);
  await second.close();

  const soundBefore = (await hook(page, "store()")).playAudio.value;
  await tap(page, "volume");
  const soundAfter = (await hook(page, "store()")).playAudio.value;
  assert.notEqual(soundAfter, soundBefore, "the sound toggle switched");

  await tap(page, "play");
  await waitFor(page, () => settledOn(page, 2, "lemon"), "the game screen");
  await tap(page, "lemon");
  await page.waitForTimeout(500);
  const moneyBefore = gameState(await dump(page)).moneyCents;
  await tap(page, "buyLemonTree1");
  await page.waitForTimeout(1200);
  const bought = gameState(await dump(page));
  assert.ok(bought.isTree1Purchased, "the tree was bought");
  assert.ok(bought.moneyCents < moneyBefore, "the tree cost money");
  await tap(page, "lemon1T1");
  assert.ok(gameState(await dump(page)).numLemons > bought.numLemons, "a picked lemon adds to the stock");
  await shoot(page, "game-1280x720.png");

  await waitFor(page, async () => gameState(await dump(page)).isDayOver, "the end of the day", 90000);
  assert.equal(await hook(page, "saved()"), true, "the save reached IndexedDB");

  await page.reload();
  await waitFor(page, () => hook(page, "state !== 'loading'"), "the reloaded game", 60000);
  assert.equal((await hook(page, "store()")).playAudio.value, soundAfter, "the sound setting was kept");
  await waitFor(page, () => settledOn(page, 1, "play"), "the menu again");
  await tap(page, "play");
  await tap(page, "old");
  await waitFor(page, () => settledOn(page, 2, "lemon"), "the old game");
  const continued = gameState(await dump(page));
  assert.equal(continued.day, 2, "Old Game goes on with day 2");
  assert.ok(continued.isTree1Purchased, "with the tree bought on day 1");
  await context.close();
});

test("a phone held sideways: the frame at the screen's density, played by touch", async (t) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true });
  const page = await open(context);
  assert.deepEqual(await hook(page, "frameSize"), [2532, 1170]);
  await waitFor(page, () => settledOn(page, 1, "play"), "the menu");
  await shoot(page, "menu-844x390.png");
  await tap(page, "play", true);
  await waitFor(page, () => settledOn(page, 2, "lemon"), "the game screen");
  const area = gameState(await dump(page)).currentArea;
  await tap(page, "lemon", true);
  await page.waitForTimeout(600);
  await shoot(page, "game-844x390.png");
  assert.notEqual(gameState(await dump(page)).currentArea, area, "a touch on the lemon square moved to the trees");

  // The browser's back gesture is the Back key, which pauses; Escape, the Back key too, carries on.
  await page.evaluate(() => history.back());
  await waitFor(page, async () => gameState(await dump(page)).isPaused, "the back gesture to pause the game");
  await page.keyboard.press("Escape");
  await waitFor(page, async () => !gameState(await dump(page)).isPaused, "Escape to carry on");

  // A hidden tab is the background: nothing runs, and the game comes back paused.
  const setHidden = (hidden) => page.evaluate((p_hidden) => {
    Object.defineProperty(document, "visibilityState", { value: p_hidden ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const framesHidden = await hook(page, "frames");
  await page.waitForTimeout(400);
  assert.ok((await hook(page, "frames")) - framesHidden <= 1, "no frames run in a hidden tab");
  await setHidden(false);
  await waitFor(page, async () => (await hook(page, "frames")) > framesHidden + 5, "frames again in a visible tab");
  assert.ok(gameState(await dump(page)).isPaused, "the game came back paused");
  const first = await hook(page, "firstFrameMs");
  assert.ok(first > 0 && first < 20000, `first frame after ${first} ms`);
  t.diagnostic(`first frame ${Math.round(first)} ms after the page's script started`);
  await context.close();
});

test("without WebAssembly the page says so; without WebGL it says so and plays in software", async () => {
  // Chromium cannot be started without WebAssembly; the page is shown a window without it.
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(url);
  await waitFor(page, () => hook(page, "state === 'failed'"), "the page to give up");
  assert.match(await page.locator("#message").innerText(), /needs WebAssembly/);
  await context.close();
  const noWebGl = await launch(["--disable-webgl"]);
  try {
    const page = await noWebGl.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(url);
    await waitFor(page, () => hook(page, "state !== 'loading'"), "the game to start", 60000);
    assert.match(await page.locator("#note").innerText(), /no WebGL/);
    await waitFor(page, async () => (await sceneNumber(page)) === 1, "the menu, drawn in software");
  } finally {
    await noWebGl.close();
  }
});
