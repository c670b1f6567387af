#pragma once

// A shared library opened by name the first time it is needed, with the functions a caller
// binds from it, so that the program's start never maps it.

#include <dlfcn.h>

#include <optional>
#include <string>
#include <type_traits>

namespace korvidex {

template <typename Library>
class LoadedLibrary {
 public:
  // Opens `file_name` and hands `bind` the library and a `take(function, name)` that looks
  // each function up. `label` names the library in the error.
  template <typename Bind>
  LoadedLibrary(const char* file_name, const std::string& label, Bind&& bind) {
    void* handle = ::dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      error_ = label + " cannot be loaded: " + ::dlerror();
      return;
    }
    Library library;
    bool complete = true;
    bind(library, [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
      if (function == nullptr && complete) {
        complete = false;
        error_ = "the " + label + " library has no " + name;
      }
    });
    // The library stays loaded for the rest of the run.
    if (complete) library_ = library;
  }

  // The functions, or nullptr with `error` set.
  const Library* Get(std::string& error) const {
    if (!library_) {
      error = error_;
      return nullptr;
    }
    return &*library_;
  }

 private:
  std::optional<Library> library_;
  std::string error_;
};

}  // namespace korvidex
