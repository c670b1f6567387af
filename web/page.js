// The page around the program: draws its pictures, sounds its beep, shows its status, and
// lets the user move files in and out of the drives kept in the browser.
import { zipSync } from "./fflate.js";

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const statusLine = document.getElementById("status");
const arrowsAsKeypad = document.getElementById("arrows-as-keypad");
const driveSelect = document.getElementById("drive");
const fileList = document.getElementById("files");
const driveMessage = document.getElementById("drive-message");
const dataFolder = "/data";

// Figures the measurements read: when the first picture was drawn, and for each drawn
// picture the time of its frame and of the key that came before it.
const figures = { firstFrameMs: null, frames: 0, frameTimes: [], keyToFrameMs: [] };
let pendingKeyTime = null;
canvas.addEventListener("keydown", (event) => { if (pendingKeyTime === null) pendingKeyTime = event.timeStamp; }, true);

let module = null;
let picture = null;  // the newest picture handed over and not yet drawn
let frameRequested = false;

function drawPicture(frameTime) {
  frameRequested = false;
  if (picture === null || module === null) return;
  const { pointer, width, height } = picture;
  let { firstRow, endRow } = picture;
  picture = null;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    firstRow = 0;
    endRow = height;
  }
  const pixels = new Uint8ClampedArray(module.HEAPU8.buffer, pointer, width * height * 4);
  context.putImageData(new ImageData(pixels, width, height), 0, 0, 0, firstRow, width, endRow - firstRow);
  if (figures.firstFrameMs === null) figures.firstFrameMs = performance.now();
  figures.frames += 1;
  figures.frameTimes.push(frameTime);
  if (figures.frameTimes.length > 600) figures.frameTimes.shift();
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
  // The rows [firstRow, endRow) changed; pictures handed over before the next frame add up.
  showPicture(instance, pointer, width, height, firstRow, endRow) {
    // The first picture comes before the module's promise has settled.
    if (module === null) module = instance;
    if (picture !== null && picture.width === width) {
      firstRow = Math.min(firstRow, picture.firstRow);
      endRow = Math.max(endRow, picture.endRow);
    }
    picture = { pointer, width, height, firstRow, endRow };
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(drawPicture);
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
