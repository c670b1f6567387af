// The screen and the keys: draws the program's pictures on the canvas, sounds its beep, and
// keeps the keyboard on the canvas, so that every key reaches the program.
import { download } from "./download.js";

export const canvas = document.getElementById("screen");
// A desynchronized canvas is shown by the compositor as it is drawn, without a frame of the
// whole page: a blink then costs the browser a small part of what a page frame costs.
const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
const focusHint = document.getElementById("focus-hint");

// Figures the measurements read: when the first picture was drawn, how many were drawn, and
// for each drawn picture that followed a key the time from the key to the drawing.
export const figures = { firstFrameMs: null, frames: 0, keyToFrameMs: [] };
let firstDrawn;
// Resolves once the first picture is on the canvas.
export const firstPictureDrawn = new Promise((resolve) => { firstDrawn = resolve; });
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
  if (figures.firstFrameMs === null) {
    figures.firstFrameMs = performance.now();
    firstDrawn();
  }
  figures.frames += 1;
  if (pendingKeyTime !== null) {
    figures.keyToFrameMs.push(performance.now() - pendingKeyTime);
    pendingKeyTime = null;
  }
}

// The rectangle `changed` of the picture changed; pictures handed over before the next
// drawing add up.
export function showPicture(instance, pointer, width, height, changed) {
  // The first picture comes before the module's promise has settled; a program started
  // again is a module of its own.
  module = instance;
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
}

let audio = null;
export function beep() {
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

export function toggleFullscreen() {
  const machine = document.getElementById("machine");
  if (document.fullscreenElement) document.exitFullscreen();
  else machine.requestFullscreen().catch(() => {});
  focusScreen();
}

export function downloadScreen() {
  canvas.toBlob((blob) => {
    const stamp = new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
    if (blob) download(`korvidex-${stamp}.png`, blob, "image/png");
  }, "image/png");
}

// The keyboard belongs to the canvas. It shows a focus ring while it has the keys and the
// hint beside it while it has not; after a page control is used the keys come back to it.
export function focusScreen() { canvas.focus({ preventScroll: true }); }

canvas.addEventListener("focus", () => { focusHint.hidden = true; });
canvas.addEventListener("blur", () => { focusHint.hidden = false; });

// Every control of the page gives the keys back once it has done its work: a button at its
// click, a choice or a file picker at its change. Controls inside a dialog keep them while
// it is open; the dialog gives them back when it closes.
// A button pressed with the mouse does not take the keys at all.
document.addEventListener("mousedown", (event) => {
  if (event.target.closest("button") && !event.target.closest("dialog")) event.preventDefault();
});
document.addEventListener("click", (event) => {
  const control = event.target.closest("button, summary, a[href]");
  if (control && !control.closest("dialog") && control !== canvas) focusScreen();
});
document.addEventListener("change", (event) => {
  if (!event.target.closest("dialog")) focusScreen();
});
document.addEventListener("close", (event) => { if (event.target.matches("dialog")) focusScreen(); }, true);

// A key typed while nothing on the page has the keys (the canvas lost them to a click on
// the page around it) is the program's: it goes to the canvas, which takes the keys from
// then on. A control or a dialog that has the keys keeps them.
for (const type of ["keydown", "keyup"]) {
  document.addEventListener(type, (event) => {
    const holder = document.activeElement;
    if (!event.isTrusted || (holder !== null && holder !== document.body)) return;
    event.preventDefault();
    focusScreen();
    canvas.dispatchEvent(new KeyboardEvent(type, {
      key: event.key, code: event.code, location: event.location, repeat: event.repeat, bubbles: true, cancelable: true,
      ctrlKey: event.ctrlKey, altKey: event.altKey, shiftKey: event.shiftKey, metaKey: event.metaKey,
    }));
  });
}

// The pointer hides while keys are typed on the canvas and shows again when it moves.
canvas.addEventListener("keydown", () => canvas.classList.add("typing"));
canvas.addEventListener("pointermove", () => canvas.classList.remove("typing"));

focusHint.hidden = document.activeElement === canvas;
