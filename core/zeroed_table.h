#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace korvidex {

// A fixed number of elements on the heap that start as all zero bytes, for tables that are
// large and mostly blank (the drawings). The storage comes from calloc, which hands out
// fresh pages that the system has already zeroed without writing to them: no page of the
// table is touched, and none costs memory, until something is written there. The elements
// must be of a type whose all-zero bytes are its blank value and that calloc's storage may
// hold as it is (plain words, arrays and aggregates of them).
template <typename T, size_t N>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> && std::is_aggregate_v<T>);

 public:
  ZeroedTable() : elements_(Allocate()) {}
  ZeroedTable(const ZeroedTable& other) : elements_(Allocate()) { std::memcpy(elements_, other.elements_, sizeof(T) * N); }
  ZeroedTable& operator=(const ZeroedTable& other) {
    if (this != &other) std::memcpy(elements_, other.elements_, sizeof(T) * N);
    return *this;
  }
  ~ZeroedTable() { std::free(elements_); }

  T& operator[](size_t index) { return elements_[index]; }
  const T& operator[](size_t index) const { return elements_[index]; }
  T* begin() { return elements_; }
  T* end() { return elements_ + N; }
  const T* begin() const { return elements_; }
  const T* end() const { return elements_ + N; }
  static constexpr size_t size() { return N; }

 private:
  static T* Allocate() {
    void* storage = std::calloc(N, sizeof(T));
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<T*>(storage);
  }

  T* elements_;
};

}  // namespace korvidex
