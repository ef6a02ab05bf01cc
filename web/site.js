// The page around one program of the virtual PC: starts it on a click or a
// key (the browser lets sound start only then), keeps the pilot's folder
// (/home/pilot: skyrig.cfg, joycal.cfg, screenshots, recordings) in
// IndexedDB, offers what the program writes there as downloads, holds the
// browser's own shortcuts off the keys the program uses, asks for the
// microphone without the browser's voice processing (the trainer signal
// must arrive as it left the transmitter), and shows a line on each input.
"use strict";

const kHome = "/home/pilot";
const kShown = /\.(png|txt|wav)$/i;  // what the program leaves for the pilot
const kKeptOff = new Set(["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "ArrowUp",
  "ArrowDown", "ArrowLeft", "ArrowRight", "Escape", "Tab", "Backspace", "PageUp", "PageDown", "Home", "End",
  "Insert", "Delete", "PrintScreen", " ", "Enter"]);

function line(id, text) {
  const e = document.getElementById(id);
  if (e && e.textContent !== text) e.textContent = text;
}

// The microphone without echo cancellation, noise suppression or gain
// control, whatever the program's audio library asks for.
function plainMicrophone() {
  const media = navigator.mediaDevices;
  if (!media || !media.getUserMedia) return;
  const ask = media.getUserMedia.bind(media);
  media.getUserMedia = (constraints) => {
    if (constraints && constraints.audio) {
      const audio = typeof constraints.audio === "object" ? constraints.audio : {};
      constraints = Object.assign({}, constraints, {
        audio: Object.assign({}, audio, {echoCancellation: false, noiseSuppression: false, autoGainControl: false}),
      });
      window.skyrigMicrophone = "asked";
    }
    return ask(constraints).then((stream) => {
      if (constraints && constraints.audio) window.skyrigMicrophone = "open";
      return stream;
    });
  };
}

function startPage(program, argumentsOf) {
  plainMicrophone();
  const canvas = document.getElementById("canvas");
  const status = (t) => line("status", t);
  const seen = new Set();
  let running = false;
  let syncing = false;

  // Written files into IndexedDB; new ones offered for download.
  function keep() {
    if (syncing || !window.Module.FS) return;
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      window.skyrigSaved = (window.skyrigSaved || 0) + 1;
      if (error) status("Your files could not be kept: " + error);
    });
  }
  function offerFiles() {
    let names = [];
    try { names = Module.FS.readdir(kHome); } catch (e) { return; }
    for (const name of names) {
      if (!kShown.test(name) || seen.has(name)) continue;
      seen.add(name);
      const data = Module.FS.readFile(kHome + "/" + name);
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([data]));
      link.download = name;
      link.textContent = name;
      const item = document.createElement("li");
      item.appendChild(link);
      document.getElementById("files").appendChild(item);
    }
  }

  function showInputs() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((p) => p) : [];
    line("in-gamepad", pads.length ?
      pads[0].id.slice(0, 40) + ": " + pads[0].axes.slice(0, 4).map((a) => a.toFixed(2)).join(" ") :
      "none (plug one in and press a button)");
    line("in-mouse", document.pointerLockElement === canvas ? "held by the program (Ctrl+F10 lets go)" :
      "free (click the picture to give it to the program)");
    line("in-microphone", window.skyrigMicrophone === "open" ? "open, no voice processing" :
      window.skyrigMicrophone === "asked" ? "asked for" : "closed (opened when the program listens)");
    const audio = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    line("in-sound", audio ? audio.state + ", " + audio.sampleRate + " samples a second" : "not started");
  }
  setInterval(showInputs, 250);
  showInputs();

  // The program's keys stay the program's while it runs.
  window.addEventListener("keydown", (e) => {
    if (running && kKeptOff.has(e.key) && !(e.key === "Enter" && e.altKey)) e.preventDefault();
  }, true);

  const ready = new Promise((resolve) => {
    window.Module = {
      canvas,
      noInitialRun: true,
      print: (t) => { document.getElementById("output").textContent += t + "\n"; console.log(t); },
      printErr: (t) => { document.getElementById("output").textContent += t + "\n"; console.warn(t); },
      skyrigPreRun() {
        Module.FS.mkdirTree(kHome);
        Module.FS.mount(Module.IDBFS, {}, kHome);
        Module.addRunDependency("pilot-files");
        Module.FS.syncfs(true, (error) => {
          if (error) status("Your kept files could not be read: " + error);
          Module.removeRunDependency("pilot-files");
        });
      },
      onRuntimeInitialized: resolve,
      onExit: (code) => {
        running = false;
        keep();
        offerFiles();
        status(program + " has ended (" + code + "). Reload the page to start again.");
        window.skyrigEnded = code;
      },
      setStatus: (t) => { if (t) status(t); },
    };
    const script = document.createElement("script");
    script.src = program + ".js";
    document.body.appendChild(script);
  });

  let started = false;
  function start(event) {
    if (started) return;
    if (event && event.type === "keydown" && event.key !== "Enter" && event.key !== " ") return;
    started = true;
    if (event) event.preventDefault();
    status("Starting " + program + "...");
    ready.then(() => {
      const args = argumentsOf();
      status(program + " " + args.join(" "));
      document.getElementById("start").disabled = true;
      running = true;
      canvas.focus();
      setInterval(() => { keep(); offerFiles(); }, 1000);
      window.addEventListener("pagehide", keep);
      window.skyrigStarted = performance.now();
      try {
        Module.callMain(args);
      } catch (e) {
        if (e !== "unwind" && !(e && e.name === "ExitStatus")) status("The program stopped: " + e);
      }
    });
  }
  document.getElementById("start").addEventListener("click", start);
  window.addEventListener("keydown", start);
  document.getElementById("fullscreen").addEventListener("click", () => {
    (canvas.requestFullscreen || canvas.webkitRequestFullscreen).call(canvas);
    canvas.focus();
  });
  ready.then(() => status("Ready: click Start or press Enter."));
  return ready;
}
