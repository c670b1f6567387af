#pragma once

#include <algorithm>
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace korvidex {

// A fixed number of elements on the heap that start as all zero bytes, for tables that are
// large and mostly blank (the drawings, the glyph sets). The storage is fresh pages mapped
// from the system, which come zeroed without anything writing to them: no page of the table
// is touched, and none costs memory, until something is written there. (calloc gives such
// pages only above a size it tunes as it runs, and clears smaller blocks by writing.) The
// elements must be of a type whose all-zero bytes are its blank value and that calloc's
// storage may hold as it is (plain words, arrays and aggregates of them).
//
// The table knows that it is blank until something could have written it: any access that
// allows writing counts, whether it wrote or not. A copy, a comparison or a clear of tables
// that are known to be blank reads and writes none of their pages, and a clear writes only
// the pages that are not blank.
template <typename T, size_t N>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> && std::is_aggregate_v<T>);

 public:
  ZeroedTable() : elements_(Allocate()) {}
  ZeroedTable(const ZeroedTable& other) : elements_(Allocate()) { *this = other; }
  ZeroedTable& operator=(const ZeroedTable& other) {
    if (this == &other) return *this;
    if (other.blank_) {
      Clear();
    } else {
      std::memcpy(elements_, other.elements_, kBytes);
      blank_ = false;
    }
    return *this;
  }
  ~ZeroedTable() { munmap(elements_, kBytes); }

  T& operator[](size_t index) {
    blank_ = false;
    return elements_[index];
  }
  const T& operator[](size_t index) const { return elements_[index]; }
  T* begin() {
    blank_ = false;
    return elements_;
  }
  T* end() {
    blank_ = false;
    return elements_ + N;
  }
  const T* begin() const { return elements_; }
  const T* end() const { return elements_ + N; }
  static constexpr size_t size() { return N; }

  // Whether every byte is known to be zero: nothing could have written the table since it was
  // made or last cleared.
  bool Blank() const { return blank_; }
  // Every byte zero again, writing only the page-sized runs that are not zero yet, so that
  // the pages that were never written stay untouched.
  void Clear() {
    if (blank_) return;
    static constexpr unsigned char kZeroPage[kPageBytes] = {};
    auto* bytes = reinterpret_cast<unsigned char*>(elements_);
    for (size_t first = 0; first < kBytes; first += kPageBytes) {
      const size_t length = std::min(kPageBytes, kBytes - first);
      if (std::memcmp(bytes + first, kZeroPage, length) != 0) std::memset(bytes + first, 0, length);
    }
    blank_ = true;
  }

  friend bool operator==(const ZeroedTable& a, const ZeroedTable& b) {
    return (a.blank_ && b.blank_) || std::memcmp(a.elements_, b.elements_, kBytes) == 0;
  }

 private:
  static constexpr size_t kBytes = sizeof(T) * N;
  static constexpr size_t kPageBytes = 4096;

  static T* Allocate() {
    void* storage = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (storage == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(storage);
  }

  T* elements_;
  bool blank_ = true;
};

}  // namespace korvidex
