// The program's module once it runs, and the small calls into it that the page makes.

export const program = { module: null };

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

// Calls the export `name` with the strings `values`, freed again after the call.
export function callWithTexts(name, ...values) {
  const module = program.module;
  const pointers = values.map(text);
  try {
    return module[name](...pointers);
  } finally {
    for (const pointer of pointers) module._free(pointer);
  }
}
