// The machine hands keys and pointer reports over in the order they came; a loop that reads
// keys only never sees a click, and a click it passes over holds no key back.

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/pointer_host.h"

namespace korvidex {
namespace {

constexpr PointerEvent kClick{PointerAction::Click, 100, 50};

TEST(MachineInput, KeysAndClicksComeInTheirOrder) {
  PointerHost host;
  host.Then("a").Then(kClick).Then("b");
  Machine machine(host);

  const UserInput first = machine.ReadInput();
  EXPECT_TRUE(first.key.Is('a'));
  EXPECT_FALSE(first.pointer);
  const UserInput second = machine.ReadInput();
  EXPECT_TRUE(second.key.Empty());
  EXPECT_EQ(second.pointer, kClick);
  const UserInput third = machine.ReadInput();
  EXPECT_TRUE(third.key.Is('b'));
  EXPECT_FALSE(third.pointer);
  EXPECT_TRUE(machine.ReadInput().Empty());
}

TEST(MachineInput, ReadingKeysOnlyDropsTheClickAndGoesOn) {
  PointerHost host;
  host.Then("a").Then(kClick).Then("b");
  Machine machine(host);

  EXPECT_TRUE(machine.ReadKey().Is('a'));
  EXPECT_TRUE(machine.ReadKey().Is('b'));
  EXPECT_FALSE(machine.ReadInput().pointer) << "the click was given later";
}

}  // namespace
}  // namespace korvidex
