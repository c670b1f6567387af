// The page around the program: starts it, hands it the page's services (screen, beep,
// status, window keys) and wires the page's controls. What the first picture needs is loaded
// with the page, and so is what holds the drives for this tab (keeping.js with tab_lock.js:
// the user's work across tabs, closing and restarting); the rest (the pointer, the keypad,
// the file panel, the exports, the versions, the offline worker) once the program runs, so
// that it never holds the first picture back. Each part lives in a module of its own:
// screen.js (the canvas and the keys), pointer.js (clicks, taps and the wheel), keypad.js
// (the on-screen keypad), file_panel.js (the drives' files), print_pictures.js (page
// pictures of print jobs), drawing_exports.js (drawings as PDF, SVG and PNG, print jobs as
// PDF), versions.js (earlier versions of the drives' files), offline.js (the service
// worker), status.js, dialog.js.
import { fileNames, readFile } from "./drives.js";
import { holdTheDrives, offerRecovery, programEnded, whenStartedAgain } from "./keeping.js";
import { laterCodeFor, laterCodeNow, program, setModule } from "./program.js";
import { beep, canvas, figures, firstPictureDrawn, focusScreen, showPicture, toggleFullscreen, downloadScreen } from "./screen.js";
import { showDriveMessage, showStatus } from "./status.js";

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
    if (filePanel) filePanel.refreshFiles();
    if (versions) versions.refreshVersions();
  },
};
let filePanel = null;
let versions = null;

// The parts of the page that the first picture does not need; the page is ready once they
// and the program's second part are in.
async function loadTheRest() {
  const [panel, versionList] = await Promise.all([import("./file_panel.js"), import("./versions.js"), import("./print_pictures.js"),
                                                  import("./pointer.js"), import("./keypad.js"), import("./drawing_exports.js")]);
  filePanel = panel;
  versions = versionList;
  panel.refreshFiles();
  (await import("./offline.js")).keepSiteOffline();
  await laterCodeIn;
  window.korvidex.pageReady = true;
}

arrowsAsKeypad.addEventListener("change", () => {
  if (program.module) program.module._korvidex_set_arrows_as_keypad(arrowsAsKeypad.checked ? 1 : 0);
});
document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
document.getElementById("close").addEventListener("click", () => {
  if (program.module) program.module._korvidex_request_close();
});

// What the browser suite and the measurements look at.
window.korvidex = {
  figures, page, filesIn: fileNames, readFile, pageReady: false,
  pagePicture: async (name) => (await import("./print_pictures.js")).pagePicture(name),
  get module() { return program.module; },
};

// The program starts once this tab holds the drives, and again after it has ended when the
// page is asked to. Its code's second part comes after the first picture (program.js).
let laterCodeIn = null;
// What the head of the page read from the browser's storage: for the first start only.
let earlyDrives = window.korvidexEarlyDrives;
function startProgram() {
  const options = {
    // The program's code, compiled since the head of the page was read.
    instantiateWasm(imports, receive) {
      window.korvidexWasm.then((compiled) => WebAssembly.instantiate(compiled, imports)).then((instance) => receive(instance))
        .catch((failure) => showStatus(`The program could not be started: ${failure}`));
      return {};
    },
    // A call into the second part before it came in.
    loadSplitModule: () => laterCodeNow(options),
    korvidexPage: page,
    korvidexDrivesHeld: holdTheDrives(),
    korvidexEarlyDrives: earlyDrives,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
  earlyDrives = null;
  const started = KorvidexModule(options);
  laterCodeIn = Promise.all([started, firstPictureDrawn]).then(([instance]) => laterCodeFor(instance))
    .catch((failure) => showStatus(`The program could not be started: ${failure}`));
  started.then((instance) => {
    setModule(instance);
    return filePanel ? filePanel.refreshFiles() : loadTheRest();
  });
}
whenStartedAgain(startProgram);
startProgram();
focusScreen();
