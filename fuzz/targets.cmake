# The fuzz targets, each as NAME=LIBRARY[,LIBRARY...]: fuzz/NAME_fuzzer.cpp and the program
# libraries it links. Read by fuzz/CMakeLists.txt (libFuzzer builds with clang) and by the
# test suite, which replays every target's seeds and regression inputs with any compiler.
set(KORVIDEX_FUZZ_TARGETS
  memory_image=korvidex_core
  memory_image_file=korvidex_platform
  dos_name=korvidex_platform
  settings_file=korvidex_startup
  key_script=korvidex_platform
  printer_stream=korvidex_print
  page_picture=korvidex_print
  set_file=korvidex_files
  recovery_file=korvidex_recovery
  drawing_nets=korvidex_assets
  drawing_export=korvidex_tools)

# korvidex_fuzz_target_parts(ENTRY NAME_VAR DEPS_VAR): splits one entry of the list.
function(korvidex_fuzz_target_parts entry name_var deps_var)
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 deps)
  string(REPLACE "," ";" deps ${deps})
  set(${name_var} ${name} PARENT_SCOPE)
  set(${deps_var} ${deps} PARENT_SCOPE)
endfunction()
