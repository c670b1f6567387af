// The program's module once it runs, and the small calls into it that the page makes.

export const program = { module: null };

let started;
// Resolves once the program's module runs: what the user does before (a drop while the page
// loads) waits for it.
export const programStarted = new Promise((resolve) => { started = resolve; });
export function setModule(module) {
  program.module = module;
  started(module);
}

// A string in the program's memory for the exports called straight: not through ccall,
// which while the program waits hands back a promise of the program's end, not the result.
// The caller frees it.
function text(value) {
  const module = program.module;
  const size = module.lengthBytesUTF8(value) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(value, pointer, size);
  return pointer;
}

// Calls the export `name` with `values`: strings in the program's memory, freed again after
// the call; numbers as they are.
export function callWithTexts(name, ...values) {
  const module = program.module;
  const pointers = values.map((value) => (typeof value === "number" ? null : text(value)));
  try {
    return module[name](...values.map((value, i) => pointers[i] ?? value));
  } finally {
    for (const pointer of pointers) if (pointer !== null) module._free(pointer);
  }
}

// The program's code comes in two parts: korvidex.wasm, what it runs up to its first
// picture, fetched with the page, and korvidex.deferred.wasm, the rest, fetched once the
// first picture is on the canvas. The first part reaches the rest through placeholders; a
// call into it before it has come in fetches and compiles it there and then.
const kLaterCode = "korvidex.deferred.wasm";
let laterCode = null;  // the promise of the compiled rest, once asked for
let compiledLaterCode = null;

function fetchLaterCode() {
  if (laterCode === null) {
    laterCode = WebAssembly.compileStreaming(fetch(kLaterCode, { credentials: "same-origin" }))
      .catch(() => fetch(kLaterCode, { credentials: "same-origin" }).then((response) => response.arrayBuffer()).then(WebAssembly.compile))
      .then((compiled) => { compiledLaterCode = compiled; return compiled; });
  }
  return laterCode;
}

// The rest beside `module`'s first part, once per module (a program started again is a
// module of its own).
function putInLaterCode(module, compiled) {
  if (!module.korvidexLaterCode) module.korvidexLaterCode = new WebAssembly.Instance(compiled, { primary: module.asm });
}

// Resolves once the rest is in beside `module`.
export function laterCodeFor(module) {
  return fetchLaterCode().then((compiled) => putInLaterCode(module, compiled));
}

// The module's hook for a placeholder's call: the rest, at once.
export function laterCodeNow(module) {
  if (module.korvidexLaterCode) return;
  if (compiledLaterCode === null) {
    const request = new XMLHttpRequest();
    request.open("GET", kLaterCode, false);
    request.overrideMimeType("text/plain; charset=x-user-defined");
    request.send(null);
    if (request.status !== 200) throw new Error(`the program's code could not be fetched (${request.status})`);
    const text = request.responseText;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    compiledLaterCode = new WebAssembly.Module(bytes);
  }
  putInLaterCode(module, compiledLaterCode);
}
