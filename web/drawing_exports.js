// Drawings and printouts out of the page in today's forms: "PDF", "SVG" and "PNG" for every
// drawing file, and "PDF" for every print job, as the desktop's `korvidex render` and print
// spool make them. The program draws each drawing and lays out its page; the PDF library
// (jsPDF, loaded the first time a PDF is asked for) puts the page on paper with the drawing's
// text as invisible text over its cells, so that the PDF can be searched.
import { download } from "./download.js";
import { folderOf } from "./drives.js";
import { addFileAction } from "./file_panel.js";
import { pagePicture } from "./print_pictures.js";
import { callWithTexts, program } from "./program.js";

// The sheets, as the desktop's default.
const paper = "letter";

let pdfLibrary = null;
async function pdfDocument(width, height) {
  if (pdfLibrary === null) {
    // The library's browser build puts itself on the page's global object.
    await import("./jspdf.umd.min.js");
    pdfLibrary = globalThis.jspdf.jsPDF;
  }
  return new pdfLibrary({ unit: "pt", format: [width, height], orientation: width > height ? "landscape" : "portrait",
                          compress: true });
}

function isDrawingFile(drive, name) { return drive !== "PRINTS" && /^KRV-ART(\.[^.]{1,3})?$/i.test(name); }

// A file the program wrote into its memory, taken out as bytes.
function takeFile(path) {
  const bytes = program.module.FS.readFile(path);
  program.module.FS.unlink(path);
  return bytes;
}

// The drawing as "svg", "png" or "page" (its PDF page's description), as bytes.
export function exportedDrawing(drive, name, format) {
  const out = `/tmp/export-${format}`;
  const status = callWithTexts("_korvidex_export_drawing", folderOf(drive), name, format, paper, out);
  if (status === 1) throw new Error(`${name} is not a drawing file`);
  if (status !== 0) throw new Error(`${name} could not be drawn`);
  return takeFile(out);
}

// The drawing's PDF: one page, its fills as filled paths (one a colour), its text invisible.
export async function drawingPdf(drive, name) {
  const page = JSON.parse(new TextDecoder().decode(exportedDrawing(drive, name, "page")));
  const doc = await pdfDocument(page.width, page.height);
  doc.setProperties({ title: page.title, creator: "korvidex" });
  for (const fill of page.fills) {
    doc.setFillColor(fill.colour);
    const rects = fill.rects;
    for (let i = 0; i < rects.length; i += 4) doc.rect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3], null);
    doc.fill();
  }
  // Courier's characters are 0.6 of its size wide: at this size each takes a cell across,
  // standing on the foot of the cells. (Scaling the text across instead makes poppler's
  // text reader break lines at the spaces.)
  doc.setFont("courier", "normal");
  for (const text of page.text) {
    doc.setFontSize(text.cellWidth / 0.6);
    doc.text(text.text, text.x, text.y + text.cellHeight, { renderingMode: "invisible" });
  }
  return new Uint8Array(doc.output("arraybuffer"));
}

// The width and height of a PNG, from its header.
function pngSize(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

// A print job's PDF: its page picture cut into sheets, as the desktop's spool writes it.
export async function printJobPdf(name) {
  const picture = pagePicture(name);
  const { width, height } = pngSize(picture);
  const out = "/tmp/printout-sheets";
  if (callWithTexts("_korvidex_printout_sheets", width, height, paper, out) !== 0) throw new Error("the sheets could not be laid out");
  const sheets = JSON.parse(new TextDecoder().decode(takeFile(out)));
  const doc = await pdfDocument(sheets.width, sheets.height);
  doc.setProperties({ title: "KORVIDEX printout", creator: "korvidex" });
  for (let sheet = 0; sheet < sheets.sheets; ++sheet) {
    if (sheet > 0) doc.addPage([sheets.width, sheets.height], "portrait");
    // One image for every sheet, each showing its part of the strip.
    doc.addImage(picture, "PNG", sheets.left, -sheet * sheets.height, sheets.pictureWidth, sheets.pictureHeight, "printout");
  }
  return new Uint8Array(doc.output("arraybuffer"));
}

const types = { pdf: "application/pdf", svg: "image/svg+xml", png: "image/png" };

addFileAction({
  id: "export-pdf", label: "PDF", title: "Download the drawing as a PDF page, its text searchable",
  appliesTo: isDrawingFile,
  run: async (drive, name) => download(`${name}.pdf`, await drawingPdf(drive, name), types.pdf),
});
for (const format of ["svg", "png"]) {
  addFileAction({
    id: `export-${format}`, label: format.toUpperCase(),
    title: format === "svg" ? "Download the drawing as vector art, its text searchable" : "Download the whole drawing as a picture",
    appliesTo: isDrawingFile,
    run: (drive, name) => download(`${name}.${format}`, exportedDrawing(drive, name, format), types[format]),
  });
}
addFileAction({
  id: "printout-pdf", label: "PDF", title: "Download the printout as a PDF of its paper, as the desktop's spool keeps it",
  appliesTo: (drive, name) => drive === "PRINTS" && /\.prn$/i.test(name),
  run: async (drive, name) => download(name.replace(/\.[^.]*$/, "") + ".pdf", await printJobPdf(name), types.pdf),
});
