// The browser build's code gives the desktop's results: the same headless scripts, run by the
// desktop program and by the same launcher compiled to WebAssembly (under node, over the real
// files), write the same dumps and stores, byte for byte, for the same seed.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

const run = promisify(execFile);
const here = new URL(".", import.meta.url).pathname;
const desktop = process.env.ZEST_GAME_BINARY;
const wasm = process.env.ZEST_WEB_NODE;
const assets = process.env.ZEST_ASSETS;

// Runs the scripts one after another in one folder (one launch each, sharing the data folder),
// as the given program; returns the folder.
async function play(program, scripts, seed) {
  const folder = mkdtempSync(join(tmpdir(), "zest-web-scripts-"));
  mkdirSync(join(folder, "data"));
  for (const script of scripts) {
    const args = ["--headless", "--seed", String(seed), "--size", "1280x720", "--data-dir", "data", "--assets", assets,
      "--script", resolve(here, "scripts", script)];
    const [file, argv] = program === "desktop" ? [desktop, args] : [process.execPath, [wasm, ...args]];
    await run(file, argv, { cwd: folder, maxBuffer: 1 << 24 });
  }
  return folder;
}

async function compare(scripts, outputs, seed) {
  const [mine, theirs] = await Promise.all([play("wasm", scripts, seed), play("desktop", scripts, seed)]);
  try {
    for (const output of outputs) {
      const web = readFileSync(join(mine, output), "utf8");
      const native = readFileSync(join(theirs, output), "utf8");
      assert.ok(native.length > 100, `${output} was written`);
      assert.equal(web, native, `${output} differs between the web and the desktop builds`);
    }
    return JSON.parse(readFileSync(join(mine, outputs[0]), "utf8"));
  } finally {
    rmSync(mine, { recursive: true, force: true });
    rmSync(theirs, { recursive: true, force: true });
  }
}

for (const name of ["ZEST_GAME_BINARY", "ZEST_WEB_NODE", "ZEST_ASSETS"]) {
  assert.ok(process.env[name], `${name} is set (scripts/web --test sets it)`);
}

test("a busy season day gives the desktop's dumps and save", async () => {
  const middle = await compare(["season-day.txt"], ["middle.json", "over.json", "store.json"], 7);
  assert.equal(middle.scene.children[0].state.day, 4);
});

test("a saved first day and the next launch's Old Game give the desktop's dumps and stores", async () => {
  const played = await compare(["save-round-trip.txt", "save-continue.txt"],
    ["played.json", "saved.json", "continued.json", "continued-store.json"], 11);
  assert.equal(played.scene.children[0].state.day, 2, "the first day ended");
});
