// The file panel: the files of the chosen drive as a table (name, size, date, actions),
// sortable by name, with download and delete, uploads from the file picker or dropped on
// the panel, and the whole drive as a .zip.
//
// Other modules add per-file actions with addFileAction (below); each becomes a button in
// the rows it applies to.
import { ask } from "./dialog.js";
import { download } from "./download.js";
import { drives, driveNameOf, filesOf, hasFile, readFile, removeFile, syncDrives, writeFile } from "./drives.js";
import { program } from "./program.js";
import { showDriveMessage } from "./status.js";

const panel = document.getElementById("drives");
const driveSelect = document.getElementById("drive");
const table = document.getElementById("files");
const nameHeader = document.getElementById("files-name");
const sortButton = document.getElementById("files-sort");
const body = table.tBodies[0];

const actions = [];
let descending = false;

// Adds an action to the file panel's rows: a button labelled `label` (with the tooltip
// `title`) in the row of every file for which `appliesTo(drive, name)` holds, after the
// actions added before it. `run(drive, name)` does the work; a promise it returns is waited
// for, and what it throws or rejects with is shown as the panel's message. `id` names the
// button (its data-action) for tests and styles.
export function addFileAction({ id, label, title = "", appliesTo = () => true, run }) {
  actions.push({ id, label, title, appliesTo, run });
  refreshFiles();
}

export function currentDrive() { return driveSelect.value; }

// "drive A:", or "the print jobs".
function placeName(drive) { return drive === "PRINTS" ? "the print jobs" : `drive ${drives.find((entry) => entry.id === drive).label}`; }

function sizeText(bytes) { return bytes.toLocaleString("en-US"); }

function dateText(date) {
  const two = (number) => String(number).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

async function runAction(action, drive, name) {
  try {
    await action.run(drive, name);
  } catch (failure) {
    showDriveMessage(failure.message || String(failure));
  }
}

// Draws the table of the chosen drive again from the drive's folder.
export function refreshFiles() {
  if (program.module === null) return;
  const drive = currentDrive();
  const files = filesOf(drive);
  if (descending) files.reverse();
  nameHeader.setAttribute("aria-sort", descending ? "descending" : "ascending");
  const place = placeName(drive);
  table.caption.textContent = `${place[0].toUpperCase()}${place.slice(1)}: ${files.length} ${files.length === 1 ? "file" : "files"}`;
  body.replaceChildren(...files.map((file) => {
    const row = document.createElement("tr");
    row.dataset.file = file.name;
    const cells = [file.name, sizeText(file.size), dateText(file.modified)].map((value) => {
      const cell = document.createElement("td");
      cell.textContent = value;
      return cell;
    });
    const buttons = document.createElement("td");
    for (const action of actions) {
      if (!action.appliesTo(drive, file.name)) continue;
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = action.label;
      button.title = action.title;
      button.dataset.action = action.id;
      button.addEventListener("click", () => runAction(action, drive, file.name));
      buttons.append(button);
    }
    row.append(...cells, buttons);
    return row;
  }));
}

// Puts host files into the chosen drive. A name that is not a plain-ASCII DOS name is
// refused, and files that would replace one already in the drive are written only when the
// user says so.
export async function putFiles(files) {
  const drive = currentDrive();
  const refused = [];
  const chosen = new Map();
  for (const file of files) {
    const name = driveNameOf(file.name);
    if (name === null || chosen.has(name)) refused.push(file.name);
    else chosen.set(name, file);
  }
  const existing = [...chosen.keys()].filter((name) => hasFile(drive, name));
  if (existing.length > 0) {
    const replace = await ask(`${existing.join(", ")} ${existing.length === 1 ? "is" : "are"} already in ${placeName(drive)}. Replace ${existing.length === 1 ? "it" : "them"}?`,
                              "Replace", "Keep");
    if (!replace) for (const name of existing) chosen.delete(name);
  }
  for (const [name, file] of chosen) writeFile(drive, name, new Uint8Array(await file.arrayBuffer()), file.lastModified);
  showDriveMessage(refused.length ? `Not a DOS name (8 + 3 plain letters): ${refused.join(", ")}` : "");
  syncDrives();
  refreshFiles();
}

async function downloadZip() {
  const drive = currentDrive();
  // The zip library is loaded the first time a .zip is asked for.
  const { zipSync } = await import("./fflate.js");
  const entries = {};
  for (const file of filesOf(drive)) entries[file.name] = readFile(drive, file.name);
  download(drive === "PRINTS" ? "korvidex-prints.zip" : `korvidex-drive-${drive}.zip`, zipSync(entries));
}

addFileAction({ id: "download", label: "Download", title: "Download the file", run: (drive, name) => download(name, readFile(drive, name)) });
addFileAction({
  id: "delete", label: "Delete", title: "Delete the file from the drive",
  run: async (drive, name) => {
    if (!(await ask(`Delete ${name} from ${placeName(drive)}?`, "Delete"))) return;
    removeFile(drive, name);
    syncDrives();
    showDriveMessage(`${name} deleted.`);
    refreshFiles();
  },
});

driveSelect.replaceChildren(...drives.map((drive) => new Option(drive.label, drive.id)));
driveSelect.addEventListener("change", () => { showDriveMessage(""); refreshFiles(); });
sortButton.addEventListener("click", () => { descending = !descending; refreshFiles(); });
document.getElementById("upload").addEventListener("change", (event) => {
  putFiles(Array.from(event.target.files)).finally(() => { event.target.value = ""; });
});
document.getElementById("download-zip").addEventListener("click", () => downloadZip().catch((failure) => showDriveMessage(failure.message)));

// Files dropped anywhere on the panel go into the chosen drive.
const dragging = (on) => panel.classList.toggle("dropping", on);
panel.addEventListener("dragover", (event) => {
  if (!event.dataTransfer || !Array.from(event.dataTransfer.types).includes("Files")) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = "copy";
  dragging(true);
});
panel.addEventListener("dragleave", (event) => { if (!panel.contains(event.relatedTarget)) dragging(false); });
panel.addEventListener("drop", (event) => {
  event.preventDefault();
  dragging(false);
  if (event.dataTransfer && event.dataTransfer.files.length > 0) putFiles(Array.from(event.dataTransfer.files));
});
