// Earlier versions of the drives' files, as the program keeps them in the data folder
// (VERSIONS/<drive>/<file name>/<time of replacement>): a file that has some gets a
// Versions button in the file panel, which lists them beside the files, newest first, each
// with a button to restore it (what the file holds now is kept as a version in its turn)
// and one to download it.
import { download } from "./download.js";
import { addFileAction, refreshFiles } from "./file_panel.js";
import { syncDrives } from "./drives.js";
import { callWithTexts, program } from "./program.js";
import { showDriveMessage } from "./status.js";

const panel = document.getElementById("versions");
const title = document.getElementById("versions-title");
const list = document.getElementById("version-list").tBodies[0];
const versionName = /^(\d{4})-(\d\d)-(\d\d)T(\d\d)-(\d\d)-(\d\d)\.(\d{3})Z(-\d+)?$/;

function folderOf(drive, name) { return `/data/VERSIONS/${drive}/${name}`; }

// When a version's file was replaced, from its name; null for a name that is no version's.
function replacedAt(version) {
  const parts = versionName.exec(version);
  if (parts === null) return null;
  const [year, month, day, hour, minute, second, ms] = parts.slice(1, 8).map(Number);
  return new Date(Date.UTC(year, month - 1, day, hour, minute, second, ms));
}

// The versions of a file, newest first: { name, date, size }.
export function versionsOf(drive, name) {
  const FS = program.module.FS;
  const folder = folderOf(drive, name);
  try {
    return FS.readdir(folder)
      .map((version) => ({ name: version, date: replacedAt(version) }))
      .filter((version) => version.date !== null && FS.isFile(FS.stat(`${folder}/${version.name}`).mode))
      .map((version) => ({ ...version, size: FS.stat(`${folder}/${version.name}`).size }))
      .sort((a, b) => b.date - a.date || (b.name < a.name ? -1 : 1));
  } catch (failure) {
    return [];
  }
}

function dateText(date) {
  const two = (number) => String(number).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
         `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

// "KRV-ART.FLT" replaced at 06:10:05 downloads as "KRV-ART 2027-01-02 06-10-05.FLT".
function downloadName(name, date) {
  const dot = name.lastIndexOf(".");
  const stamp = dateText(date).replace(/:/g, "-");
  return dot < 0 ? `${name} ${stamp}` : `${name.slice(0, dot)} ${stamp}${name.slice(dot)}`;
}

function button(label, action, run) {
  const element = document.createElement("button");
  element.type = "button";
  element.textContent = label;
  element.dataset.versionAction = action;
  element.addEventListener("click", run);
  return element;
}

let shown = null;  // { drive, name } of the file whose versions are listed

function restore(drive, name, version) {
  const code = callWithTexts("_korvidex_restore_version", drive, name, version.name);
  if (code !== 0) throw new Error(`${name} could not be restored (error ${code}).`);
  syncDrives();
  showDriveMessage(`${name} is back as it was before ${dateText(version.date)}; what it held until now is its newest version.`);
  refreshFiles();
  refreshVersions();
}

export function showVersions(drive, name) {
  shown = { drive, name };
  const versions = versionsOf(drive, name);
  title.textContent = `Earlier versions of ${drive}:${name}`;
  list.replaceChildren(...versions.map((version) => {
    const row = document.createElement("tr");
    row.dataset.version = version.name;
    const when = document.createElement("td");
    when.textContent = `replaced ${dateText(version.date)}`;
    const size = document.createElement("td");
    size.textContent = version.size.toLocaleString("en-US");
    const buttons = document.createElement("td");
    buttons.append(
      button("Restore", "restore", () => {
        try {
          restore(drive, name, version);
        } catch (failure) {
          showDriveMessage(failure.message);
        }
      }),
      button("Download", "download", () => {
        download(downloadName(name, version.date), program.module.FS.readFile(`${folderOf(drive, name)}/${version.name}`));
      }));
    row.append(when, size, buttons);
    return row;
  }));
  panel.hidden = false;
}

function hideVersions() {
  shown = null;
  panel.hidden = true;
}

document.getElementById("versions-close").addEventListener("click", hideVersions);
document.getElementById("drive").addEventListener("change", hideVersions);

// The list follows the drive: a save or a restore adds a version.
export function refreshVersions() {
  if (shown !== null && program.module !== null) showVersions(shown.drive, shown.name);
}

addFileAction({
  id: "versions", label: "Versions", title: "The earlier versions of the file that saves replaced",
  appliesTo: (drive, name) => drive !== "PRINTS" && versionsOf(drive, name).length > 0,
  run: (drive, name) => showVersions(drive, name),
});
