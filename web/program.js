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
