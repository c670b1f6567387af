// The drives as the page sees them: folders of the program's data folder, kept in the
// browser (IndexedDB) and synced by the program's module.
import { callWithTexts, program } from "./program.js";

const dataFolder = "/data";

// The drives the page shows, with what the page calls them.
export const drives = [
  { id: "A", label: "A:" }, { id: "B", label: "B:" }, { id: "C", label: "C:" }, { id: "D", label: "D:" },
  { id: "PRINTS", label: "Print jobs" },
];

export function folderOf(drive) { return `${dataFolder}/${drive}`; }

function pathOf(drive, name) { return `${folderOf(drive)}/${name}`; }

// The files of a drive, by name: { name, size, modified (a Date) }.
export function filesOf(drive) {
  const FS = program.module.FS;
  try {
    return FS.readdir(folderOf(drive))
      .filter((name) => name !== "." && name !== "..")
      .map((name) => ({ name, stat: FS.stat(pathOf(drive, name)) }))
      .filter(({ stat }) => FS.isFile(stat.mode))
      .map(({ name, stat }) => ({ name, size: stat.size, modified: new Date(stat.mtime) }))
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  } catch (failure) {
    return [];
  }
}

export function fileNames(drive) { return filesOf(drive).map((file) => file.name); }

export function readFile(drive, name) { return program.module.FS.readFile(pathOf(drive, name)); }

export function hasFile(drive, name) { return fileNames(drive).includes(name); }

// Writes a file into a drive, with its modification time when given (milliseconds). The
// program's drives write it, as a save does: whole, and a file it replaces is kept as its
// earlier version.
export function writeFile(drive, name, bytes, modifiedMs) {
  const module = program.module;
  if (!/^[A-D]$/.test(drive)) {
    module.FS.writeFile(pathOf(drive, name), bytes);
    if (modifiedMs) module.FS.utime(pathOf(drive, name), modifiedMs, modifiedMs);
    return;
  }
  const pointer = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, pointer);
  let code;
  try {
    code = callWithTexts("_korvidex_write_drive_file", drive, name, pointer, bytes.length);
  } finally {
    module._free(pointer);
  }
  if (code !== 0) throw new Error(`${name} could not be written (error ${code}).`);
  if (modifiedMs) module.FS.utime(pathOf(drive, name), modifiedMs, modifiedMs);
}

export function removeFile(drive, name) { program.module.FS.unlink(pathOf(drive, name)); }

// Hands what changed to the browser's storage (the program syncs on its own while it waits).
export function syncDrives() { program.module.korvidexSyncDrives(); }

// Whether `name` is a DOS name the drives take (8.3, no path, no device name), as the
// program itself checks a typed name.
export function isDosName(name) { return callWithTexts("_korvidex_is_dos_name", name) !== 0; }

// The name an uploaded file gets in a drive: its name in capitals, when it is plain ASCII
// and a DOS name; null otherwise. A name with any other character is refused rather than
// folded ("ß" would become "SS"), so that no upload lands under a name the user did not
// give it, and none reaches outside the drive's folder.
export function driveNameOf(hostName) {
  if (!/^[\x20-\x7e]+$/.test(hostName)) return null;
  const name = hostName.toUpperCase().replace(/\.$/, "");
  return isDosName(name) ? name : null;
}
