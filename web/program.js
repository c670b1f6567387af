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

// Calls the export `name` with `values`: each string in the program's memory, freed again
// after the call; numbers as they are.
export function callWithTexts(name, ...values) {
  const module = program.module;
  const texts = [];
  const args = values.map((value) => {
    if (typeof value !== "string") return value;
    texts.push(text(value));
    return texts[texts.length - 1];
  });
  try {
    return module[name](...args);
  } finally {
    for (const pointer of texts) module._free(pointer);
  }
}
