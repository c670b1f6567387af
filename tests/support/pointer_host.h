#pragma once

// A headless host that also delivers pointer reports, in order with the keys of a script:
//
//   PointerHost host;
//   host.Then("Tab").Then(PointerEvent{PointerAction::Click, 203, 37}).Then("PgDn");
//
// A report is handed over once every key before it was, and the keys after it only once it
// was taken, as the window host keeps them.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/pointer.h"
#include "platform/headless_host.h"

namespace korvidex {

class PointerHost : public HeadlessHost {
 public:
  PointerHost& Then(std::string_view keys);
  PointerHost& Then(PointerEvent event);

  std::optional<PointerEvent> TakePointer() override;
  // A run whose keys are used up goes on while reports are still to come.
  void Idle(double timeout_s) override;

 private:
  struct Step {
    std::string keys;
    std::optional<PointerEvent> pointer;
  };
  void LoadKeys();
  std::deque<Step> steps_;
};

// A click on the middle of a 320-screen cell.
inline PointerEvent ClickOnCell(int column, int row) {
  return PointerEvent{PointerAction::Click, 8 * column + 4, 8 * row + 4};
}

}  // namespace korvidex
