// Page pictures of print jobs: a file-panel action on every job in the print spool, made by
// the same renderer as `korvidex render-print`.
import { download } from "./download.js";
import { folderOf } from "./drives.js";
import { addFileAction } from "./file_panel.js";
import { callWithTexts, program } from "./program.js";

// The PNG of a print job's page picture, as bytes.
export function pagePicture(name) {
  const out = "/tmp/page-picture.png";
  const status = callWithTexts("_korvidex_render_print", `${folderOf("PRINTS")}/${name}`, out);
  if (status !== 0) throw new Error("the page picture could not be made");
  const bytes = program.module.FS.readFile(out);
  program.module.FS.unlink(out);
  return bytes;
}

addFileAction({
  id: "page-picture", label: "Page picture", title: "Download the printout as a picture of its paper",
  appliesTo: (drive) => drive === "PRINTS",
  run: (drive, name) => download(name.replace(/\.[^.]*$/, "") + ".png", pagePicture(name), "image/png"),
});
