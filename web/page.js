// The page around the game: checks what the browser offers, holds the one-tab lock, lays the
// canvas out at the device's pixel density, loads the saves from IndexedDB before the game
// starts and copies them back after each save, shows the download, turns the page's life
// (a hidden tab, a closing page, the back gesture) into the game's, and offers the tests a hook:
// window.zestorama.
"use strict";

(function () {
  const started = performance.now();
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const loadingFill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");
  const message = document.getElementById("message");
  const note = document.getElementById("note");

  // What the tests (and a curious player, in the console) can read.
  const hook = {
    state: "loading", // then "running", "refused" (another tab plays), "ended", "failed"
    frames: 0,
    firstFrameMs: null, // from this script's start to the game's first drawn frame
    frameSize: null,
    log: [],
    sceneNumber: () => (hook.state === "running" ? Module._zest_web_scene_number() : -1),
    dump: () => JSON.parse(Module.UTF8ToString(Module._zest_web_dump())),
    store: () => JSON.parse(Module.UTF8ToString(Module._zest_web_store())),
    saved: () => saves.settled(),
  };
  window.zestorama = hook;

  function show(text) {
    loading.hidden = true;
    canvas.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    hook.state = "failed";
    show("Zestorama needs WebAssembly, which this browser does not have or has turned off. " +
      "A current Chrome, Firefox, Safari or Edge plays it.");
    return;
  }
  if (!document.createElement("canvas").getContext("webgl")) {
    note.textContent = "This browser offers no WebGL, so the game draws without the graphics card: it may run slowly.";
    note.hidden = false;
    setTimeout(() => { note.hidden = true; }, 10000);
  }

  // --- the canvas: the window's whole size in device pixels, fixed once the game starts ---------
  const density = window.devicePixelRatio || 1;
  const frame = {
    width: Math.max(1, Math.round(window.innerWidth * density)),
    height: Math.max(1, Math.round(window.innerHeight * density)),
  };
  hook.frameSize = [frame.width, frame.height];
  canvas.width = frame.width;
  canvas.height = frame.height;
  // The game reads its frame once, as a phone does; a window that changes shape later shows the
  // same frame as large as fits, centred.
  function layout() {
    const scale = Math.min(window.innerWidth / frame.width, window.innerHeight / frame.height);
    const width = frame.width * scale;
    const height = frame.height * scale;
    canvas.style.setProperty("width", width + "px", "important");
    canvas.style.setProperty("height", height + "px", "important");
    canvas.style.left = (window.innerWidth - width) / 2 + "px";
    canvas.style.top = (window.innerHeight - height) / 2 + "px";
  }
  layout();
  window.addEventListener("resize", layout);

  // --- saves: /saves is an IndexedDB folder, read before the game starts ------------------------
  const saves = (function () {
    let syncing = false;
    let again = false;
    let waiting = [];
    function done(error) {
      syncing = false;
      if (error) {
        console.error("zestorama: the saves could not be stored in IndexedDB:", error);
      }
      if (again) {
        again = false;
        persist();
        return;
      }
      const settled = waiting;
      waiting = [];
      settled.forEach((resolve) => resolve(!error));
    }
    // Called by the game after each file it replaced; copies are made one at a time.
    function persist() {
      if (syncing) {
        again = true;
        return;
      }
      syncing = true;
      FS.syncfs(false, done);
    }
    return {
      persist,
      settled: () => (syncing ? new Promise((resolve) => waiting.push(resolve)) : Promise.resolve(true)),
    };
  })();

  function progress(fraction, text) {
    const percent = Math.round(Math.max(0, Math.min(1, fraction)) * 100);
    loadingFill.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
    loadingText.textContent = text;
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      hook.log.push(text);
      console.warn(text);
    },
    // emcc's loader reports the data download as "Downloading data... (done/total)".
    setStatus: (text) => {
      const parts = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (parts) {
        progress(Number(parts[1]) / Number(parts[2]), "Loading… " + Math.round(Number(parts[2]) / 1048576 * 10) / 10 + " MB");
      } else if (text) {
        progress(1, "Starting…");
      }
    },
    preRun: [function () {
      FS.mkdir("/saves");
      FS.mount(IDBFS, {}, "/saves");
      Module.addRunDependency("saves");
      FS.syncfs(true, (error) => {
        if (error) {
          console.error("zestorama: the saves could not be read from IndexedDB:", error);
        }
        Module.removeRunDependency("saves");
      });
    }],
    zestPersist: () => saves.persist(),
    zestFrame: () => {
      if (hook.frames++ === 0) {
        hook.firstFrameMs = performance.now() - started;
        hook.state = "running";
        loading.hidden = true;
        layout(); // the game's window set the canvas's size in CSS pixels; fit it again
      }
    },
    zestEnded: () => {
      hook.state = "ended";
      saves.settled().then(() => {
        releaseLock();
        show("Zestorama has closed; your last finished day is saved. Reload the page to play again.");
      });
    },
    zestFailed: (status) => {
      hook.state = "failed";
      releaseLock();
      show("Zestorama could not start (status " + status + "). The browser's console says why.");
    },
    onAbort: (what) => {
      hook.state = "failed";
      show("Zestorama stopped: " + what);
    },
  };

  // --- the page's life as the game's -----------------------------------------------------------
  const running = () => hook.state === "running";
  document.addEventListener("visibilitychange", () => {
    if (!running()) {
      return;
    }
    if (document.visibilityState === "hidden") {
      Module._zest_web_background();
    } else {
      Module._zest_web_foreground();
    }
  });
  // A page that goes away (closed, reloaded, navigated from) writes what is unsaved; the copy
  // to IndexedDB is started, which the browser finishes as it can.
  window.addEventListener("pagehide", () => {
    if (running()) {
      Module._zest_web_background();
      Module._zest_web_flush();
      saves.persist();
    }
  });
  window.addEventListener("pageshow", (event) => {
    if (event.persisted && running()) {
      Module._zest_web_foreground();
    }
  });
  // The browser's back gesture is the game's Back key, as long as the game runs.
  history.pushState({ zestorama: true }, "");
  window.addEventListener("popstate", () => {
    if (running()) {
      Module._zest_web_back();
      history.pushState({ zestorama: true }, "");
    }
  });
  canvas.addEventListener("pointerdown", () => canvas.focus());

  // --- one tab at a time: the saves are shared by every tab of this site ------------------------
  let releaseLock = () => {};
  function startGame() {
    const script = document.createElement("script");
    script.src = "zestorama.js";
    script.onerror = () => show("Zestorama's program could not be downloaded. Reload the page to try again.");
    document.body.appendChild(script);
  }
  function refuse() {
    hook.state = "refused";
    show("Zestorama is already open in another tab or window of this browser. Play on there, or close it and reload this page.");
  }
  if (navigator.locks && navigator.locks.request) {
    // A reloaded page may ask before the page it replaces has let go: it waits a moment.
    const options = typeof AbortSignal.timeout === "function" ? { signal: AbortSignal.timeout(1500) } : { ifAvailable: true };
    navigator.locks.request("zestorama-saves", options, (lock) => {
      if (!lock) {
        refuse();
        return undefined;
      }
      startGame();
      // Held until the game ends or the page goes.
      return new Promise((resolve) => { releaseLock = resolve; });
    }).catch((error) => {
      if (error && error.name === "TimeoutError") {
        refuse();
      } else {
        console.error("zestorama: the one-tab lock failed:", error);
        startGame();
      }
    });
  } else {
    startGame();
  }
})();
