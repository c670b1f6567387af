// The page around the program: draws its pictures, sounds its beep, shows its status, and
// lets the user move files in and out of the drives kept in the browser.
import { zipSync } from "./fflate.js";

const canvas = document.getElementById("screen");
// A desynchronized canvas is shown by the compositor as it is drawn, without a frame of the
// whole page: a blink then costs the browser a small part of what a page frame costs.
const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
const statusLine = document.getElementById("status");
const arrowsAsKeypad = document.getElementById("arrows-as-keypad");
const driveSelect = document.getElementById("drive");
const fileList = document.getElementById("files");
const driveMessage = document.getElementById("drive-message");
const dataFolder = "/data";

// Figures the measurements read: when the first picture was drawn, how many were drawn, and
// for each drawn picture that followed a key the time from the key to the drawing.
const figures = { firstFrameMs: null, frames: 0, keyToFrameMs: [] };
let pendingKeyTime = null;
canvas.addEventListener("keydown", (event) => { if (pendingKeyTime === null) pendingKeyTime = event.timeStamp; }, true);

let module = null;
let picture = null;  // the newest picture handed over and not yet drawn
// Pictures the program makes on its own (a circle drawn step by step) are drawn at most once
// a display refresh; one after a key is drawn at once. No animation frame is asked for: it
// would make the browser lay out and paint the whole page for every blink.
const kRefreshMs = 1000 / 60;
let lastDrawMs = -Infinity;
let drawTimer = null;

function drawPicture() {
  drawTimer = null;
  if (picture === null || module === null) return;
  lastDrawMs = performance.now();
  const { pointer, width, height } = picture;
  let { changed } = picture;
  picture = null;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    changed = { x: 0, y: 0, width, height };
  }
  const pixels = new Uint8ClampedArray(module.HEAPU8.buffer, pointer, width * height * 4);
  context.putImageData(new ImageData(pixels, width, height), 0, 0, changed.x, changed.y, changed.width, changed.height);
  if (figures.firstFrameMs === null) figures.firstFrameMs = performance.now();
  figures.frames += 1;
  if (pendingKeyTime !== null) {
    figures.keyToFrameMs.push(performance.now() - pendingKeyTime);
    pendingKeyTime = null;
  }
}

let audio = null;
function beep() {
  try {
    if (audio === null) audio = new AudioContext();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = "square";
    oscillator.frequency.value = 880;
    gain.gain.value = 0.1;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    oscillator.stop(audio.currentTime + 0.1);
  } catch (failure) {
    // A page without sound keeps running silently.
  }
}
// Browsers start sound only after a key or a click on the page.
canvas.addEventListener("keydown", () => { if (audio !== null && audio.state === "suspended") audio.resume(); });

function toggleFullscreen() {
  const machine = document.getElementById("machine");
  if (document.fullscreenElement) document.exitFullscreen();
  else machine.requestFullscreen().catch(() => {});
  canvas.focus();
}

function download(name, bytes, type = "application/octet-stream") {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function downloadScreen() {
  canvas.toBlob((blob) => {
    const stamp = new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
    if (blob) download(`korvidex-${stamp}.png`, blob, "image/png");
  }, "image/png");
}

const page = {
  // The rectangle `changed` of the picture changed; pictures handed over before the next
  // drawing add up.
  showPicture(instance, pointer, width, height, changed) {
    // The first picture comes before the module's promise has settled.
    if (module === null) module = instance;
    if (picture !== null && picture.width === width) {
      const earlier = picture.changed;
      const x = Math.min(changed.x, earlier.x);
      const y = Math.min(changed.y, earlier.y);
      changed = {
        x, y,
        width: Math.max(changed.x + changed.width, earlier.x + earlier.width) - x,
        height: Math.max(changed.y + changed.height, earlier.y + earlier.height) - y,
      };
    }
    picture = { pointer, width, height, changed };
    const sinceDrawMs = performance.now() - lastDrawMs;
    if (pendingKeyTime !== null || sinceDrawMs >= kRefreshMs) {
      if (drawTimer !== null) clearTimeout(drawTimer);
      drawPicture();
    } else if (drawTimer === null) {
      drawTimer = setTimeout(drawPicture, kRefreshMs - sinceDrawMs);
    }
  },
  beep,
  showStatus(text) { statusLine.textContent = text; },
  // The window keys of the translation: 1 fullscreen, 2 screenshot.
  windowKey(action) {
    if (action === 1) toggleFullscreen();
    if (action === 2) downloadScreen();
  },
  showArrowsAsKeypad(on) { arrowsAsKeypad.checked = on !== 0; },
  programEnded(text) { statusLine.textContent = text; },
  drivesSynced(failure) {
    if (failure) driveMessage.textContent = `Saving in the browser failed: ${failure}`;
    listFiles();
  },
};

function folderOf(drive) { return `${dataFolder}/${drive}`; }

function filesIn(drive) {
  try {
    const folder = folderOf(drive);
    return module.FS.readdir(folder)
      .filter((name) => name !== "." && name !== ".." && module.FS.isFile(module.FS.stat(`${folder}/${name}`).mode))
      .sort();
  } catch (failure) {
    return [];
  }
}

function readFile(drive, name) { return module.FS.readFile(`${folderOf(drive)}/${name}`); }

// A string in the program's memory, for the exports called straight: not through ccall,
// which while the program waits hands back a promise of the program's end, not the result.
function text(value) {
  const size = module.lengthBytesUTF8(value) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(value, pointer, size);
  return pointer;
}

function isDosName(name) {
  const pointer = text(name);
  const valid = module._korvidex_is_dos_name(pointer) !== 0;
  module._free(pointer);
  return valid;
}

// The page picture of a print job, made by the same renderer as `korvidex render-print`.
function pagePicture(name) {
  const out = "/tmp/page-picture.png";
  const streamPath = text(`${folderOf("PRINTS")}/${name}`);
  const picturePath = text(out);
  const status = module._korvidex_render_print(streamPath, picturePath);
  module._free(streamPath);
  module._free(picturePath);
  if (status !== 0) throw new Error("the page picture could not be made");
  const bytes = module.FS.readFile(out);
  module.FS.unlink(out);
  return bytes;
}

function listFiles() {
  if (module === null) return;
  const drive = driveSelect.value;
  fileList.replaceChildren();
  for (const name of filesIn(drive)) {
    const item = document.createElement("li");
    const get = document.createElement("button");
    get.textContent = name;
    get.title = "Download";
    get.dataset.file = name;
    get.addEventListener("click", () => download(name, readFile(drive, name)));
    item.append(get);
    if (drive === "PRINTS") {
      const picture = document.createElement("button");
      picture.textContent = "page picture";
      picture.dataset.picture = name;
      picture.addEventListener("click", () => {
        try {
          download(name.replace(/\.[^.]*$/, "") + ".png", pagePicture(name), "image/png");
        } catch (failure) {
          driveMessage.textContent = failure.message;
        }
      });
      item.append(picture);
    }
    fileList.append(item);
  }
}

// An uploaded file keeps its name in capitals when it is a DOS name the program can open;
// any other name is refused, so that no upload reaches outside the drive's folder.
async function upload(files) {
  const drive = driveSelect.value;
  const refused = [];
  for (const file of files) {
    const name = file.name.toUpperCase().replace(/\.$/, "");
    if (!isDosName(name)) {
      refused.push(file.name);
      continue;
    }
    module.FS.writeFile(`${folderOf(drive)}/${name}`, new Uint8Array(await file.arrayBuffer()));
  }
  driveMessage.textContent = refused.length ? `Not a DOS name (8 + 3 letters): ${refused.join(", ")}` : "";
  module.korvidexSyncDrives();
  listFiles();
}

function downloadZip() {
  const drive = driveSelect.value;
  const entries = {};
  for (const name of filesIn(drive)) entries[name] = readFile(drive, name);
  download(drive === "PRINTS" ? "korvidex-prints.zip" : `korvidex-drive-${drive}.zip`, zipSync(entries));
}

arrowsAsKeypad.addEventListener("change", () => {
  if (module) module._korvidex_set_arrows_as_keypad(arrowsAsKeypad.checked ? 1 : 0);
  canvas.focus();
});
document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
document.getElementById("close").addEventListener("click", () => {
  if (module) module._korvidex_request_close();
  canvas.focus();
});
driveSelect.addEventListener("change", listFiles);
document.getElementById("upload").addEventListener("change", (event) => {
  upload(Array.from(event.target.files)).finally(() => { event.target.value = ""; });
});
document.getElementById("download-zip").addEventListener("click", downloadZip);
canvas.addEventListener("mousedown", () => canvas.focus());

window.korvidex = { figures, page, filesIn, readFile, pagePicture, get module() { return module; } };

KorvidexModule({
  korvidexPage: page,
  canvas,
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
}).then((instance) => {
  module = instance;
  listFiles();
});
canvas.focus();
