// The page around the program: starts it, hands it the page's services (screen, beep,
// status, window keys) and wires the page's controls. Each part lives in a module of its
// own: screen.js (the canvas and the keys), pointer.js (clicks, taps and the wheel),
// keypad.js (the on-screen keypad), file_panel.js (the drives' files), print_pictures.js
// (page pictures of print jobs), drawing_exports.js (drawings as PDF, SVG and PNG, print jobs
// as PDF), versions.js (earlier versions of the drives' files), keeping.js with tab_lock.js
// (the user's work across tabs, closing and restarting), status.js, dialog.js.
import { fileNames, readFile } from "./drives.js";
import { holdTheDrives, offerRecovery, programEnded, whenStartedAgain } from "./keeping.js";
import "./keypad.js";
import "./pointer.js";
import "./drawing_exports.js";
import { refreshFiles } from "./file_panel.js";
import { pagePicture } from "./print_pictures.js";
import { program } from "./program.js";
import { beep, canvas, figures, focusScreen, showPicture, toggleFullscreen, downloadScreen } from "./screen.js";
import { showDriveMessage, showStatus } from "./status.js";
import { refreshVersions } from "./versions.js";

const arrowsAsKeypad = document.getElementById("arrows-as-keypad");

// What the program calls on the page (web_host.cpp and main.cpp).
const page = {
  showPicture,
  beep,
  showStatus,
  // The window keys of the translation: 1 fullscreen, 2 screenshot.
  windowKey(action) {
    if (action === 1) toggleFullscreen();
    if (action === 2) downloadScreen();
  },
  showArrowsAsKeypad(on) { arrowsAsKeypad.checked = on !== 0; },
  programEnded(text) {
    showStatus(text);
    programEnded();
  },
  offerRecovery,
  drivesSynced(failure) {
    if (failure) showDriveMessage(`Saving in the browser failed: ${failure}`);
    refreshFiles();
    refreshVersions();
  },
};

arrowsAsKeypad.addEventListener("change", () => {
  if (program.module) program.module._korvidex_set_arrows_as_keypad(arrowsAsKeypad.checked ? 1 : 0);
});
document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
document.getElementById("close").addEventListener("click", () => {
  if (program.module) program.module._korvidex_request_close();
});

// What the browser suite and the measurements look at.
window.korvidex = { figures, page, filesIn: fileNames, readFile, pagePicture, get module() { return program.module; } };

// The program starts once this tab holds the drives, and again after it has ended when the
// page is asked to.
function startProgram() {
  KorvidexModule({
    korvidexPage: page,
    korvidexDrivesHeld: holdTheDrives(),
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  }).then((instance) => {
    program.module = instance;
    refreshFiles();
  });
}
whenStartedAgain(startProgram);
startProgram();
focusScreen();
