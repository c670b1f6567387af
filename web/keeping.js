// What keeps the user's work in the page: the drives held by one tab at a time, the last
// keys written away when the page goes out of sight or away, the browser's own question
// before a page with unsaved work is left, unsaved work of an earlier visit restored or
// dropped, and the program started again once it has ended.
import { ask } from "./dialog.js";
import { program } from "./program.js";
import { showDriveMessage, showStatus } from "./status.js";
import { askToTakeOver, holdDrives, holds, whenAskedToLetGo } from "./tab_lock.js";

const machineArea = document.getElementById("machine-area");
const elsewhere = document.getElementById("drives-elsewhere");
const elsewhereText = document.getElementById("drives-elsewhere-text");
const takeOver = document.getElementById("take-over");
const recovery = document.getElementById("recovery");
const startAgain = document.getElementById("start-again");

// While another tab holds the drives this tab's program takes no keys: what it did would
// not be kept.
function showElsewhere(text) {
  elsewhere.hidden = text === null;
  machineArea.inert = text !== null;
  if (text !== null) elsewhereText.textContent = text;
}

let acquiring = null;
// Resolves once this tab holds the drives; the program's module waits for it before it
// loads them.
export function holdTheDrives() {
  if (acquiring === null) {
    acquiring = holdDrives(() => showElsewhere("The drives are open in another tab.")).then(() => {
      acquiring = null;
      showElsewhere(null);
      // A program that let go of them syncs again, what it changed meanwhile included.
      if (program.module) program.module.korvidexHoldDrivesAgain();
    });
  }
  return acquiring;
}

takeOver.addEventListener("click", () => {
  askToTakeOver();
  holdTheDrives();
});

// Brings the recovery copy up to date and hands every change to the browser's storage.
function keepEverything() {
  const module = program.module;
  if (module === null || !holds()) return Promise.resolve("");
  module._korvidex_keep_recovery_now();
  return module.korvidexDrivesSynced();
}

whenAskedToLetGo(async () => {
  await keepEverything();
  if (program.module) program.module.korvidexReleaseDrives();
  takeOver.textContent = "Take them back";
  showElsewhere("The drives are open in another tab now; this tab keeps nothing until it takes them back.");
});

// The last keys are written away when the page goes out of sight or goes away: the writes
// are begun at once, so that the browser finishes them after the tab has gone.
document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") keepEverything(); });
window.addEventListener("pagehide", () => { keepEverything(); });
window.addEventListener("beforeunload", (event) => {
  const module = program.module;
  if (module === null || module._korvidex_has_unsaved_work() === 0) return;
  event.preventDefault();
  event.returnValue = "";
});

// Unsaved work of an earlier visit: the program says so, the page offers to restore it
// (the program does so after the start-up questions of a page opened with ?recover) or to
// drop it.
export function offerRecovery() {
  if (new URLSearchParams(location.search).has("recover")) return;
  recovery.hidden = false;
}

document.getElementById("restore-work").addEventListener("click", () => {
  const address = new URL(location.href);
  address.searchParams.set("recover", "");
  location.assign(address.href);
});

document.getElementById("discard-work").addEventListener("click", async () => {
  if (!(await ask("Drop the unsaved work that an earlier visit left? It cannot be brought back.", "Discard"))) return;
  const dropped = program.module ? program.module._korvidex_discard_recovery() : 0;
  if (dropped < 0) {
    showDriveMessage("The unsaved work could not be dropped.");
    return;
  }
  recovery.hidden = true;
  program.module.korvidexSyncDrives();
});

// Once the program has ended it can be started again in the same page, on the drives as it
// left them.
let startProgram = () => {};
export function whenStartedAgain(start) { startProgram = start; }

export function programEnded() {
  recovery.hidden = true;
  startAgain.hidden = false;
  if (program.module) program.module.korvidexSyncDrives();
}

startAgain.addEventListener("click", async () => {
  startAgain.hidden = true;
  showStatus("");
  const ended = program.module;
  // The next program loads the drives from the browser's storage: all of this one's
  // changes go there first.
  if (ended) await ended.korvidexDrivesSynced();
  program.module = null;
  startProgram();
});
