#pragma once

#include <string>
#include <utility>

namespace korvidex {

// What a step of setting up a run on the host came to: done, or the reason it failed, in
// words for the user's one-line error.
class [[nodiscard]] SetupResult {
 public:
  static SetupResult Done() { return SetupResult(std::string()); }
  static SetupResult Failed(std::string reason) { return SetupResult(std::move(reason)); }

  bool ok() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }

 private:
  explicit SetupResult(std::string reason) : reason_(std::move(reason)) {}
  std::string reason_;
};

}  // namespace korvidex
