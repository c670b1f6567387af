/*
 * Checks that edits made since the last save or load are found, kept in a copy on disk and put
 * back into a fresh editor. The tests change a document, then either force a copy with KeepNow or
 * move the headless clock and run the keeper's idle step. The copies live in a temporary folder,
 * and the outcome is read from the files there and from captured error text. The last test runs
 * two keepers on one folder, to see that a copy is left alone while its keeper lives and offered
 * once that keeper is gone.
 */
#include "recovery/unsaved_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "recovery/recovery_folder.h"
#include "support/editor_writes.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

struct Fixture : ::testing::Test {
  TestMachine t;
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(t.machine);
  // Members are built from top to bottom, so `data` must stand before `folder`, and `folder`
  // before the keeper, whose file name is made from it.
  TempFolder data;
  fs::path folder = RecoveryFolder(data.path());
  RecoveryKeeper keeper{NewRecoveryCopyPath(folder, NowMs())};

  Fixture() {
    // The baseline is set before the keeper starts, so that what a test changes afterwards is what
    // counts as unsaved.
    MarkAllSaved(*editor);
    keeper.Start(*editor);
  }
  // `seconds` is a time of day, which starts again at 0 after 86400, not a running total.
  void IdleAt(double seconds) {
    t.host.SetClock(seconds);
    keeper.Idle(*editor);
  }
};

using UnsavedWork = Fixture;

TEST_F(UnsavedWork, OnlyWhatDiffersFromTheLastSaveOrLoadIsCollected) {
  EXPECT_FALSE(HasUnsavedWork(*editor));
  editor->document.SetCell(2, 10, 10, 500);
  editor->document.SetName(5, "new");
  RecoveredWork work = CollectUnsavedWork(*editor);
  ASSERT_EQ(work.drawings.size(), 2u);
  EXPECT_EQ(work.drawings[0].drawing, 2);
  EXPECT_EQ(work.drawings[1].drawing, 5);
  EXPECT_EQ(work.drawings[1].name, "new");
  EXPECT_FALSE(work.user_set);

  MarkDrawingSaved(*editor, 2);
  // No glyph is changed here: a new highest code is enough to make the user set part of the work.
  editor->document.SetHighestInstalledCode(4100);
  work = CollectUnsavedWork(*editor);
  ASSERT_EQ(work.drawings.size(), 1u);
  EXPECT_EQ(work.drawings[0].drawing, 5);
  ASSERT_TRUE(work.user_set);
  EXPECT_EQ(work.user_set->highest_installed_code, 4100);
}

TEST_F(UnsavedWork, AKeptCopyRestoresDrawingsNamesUserGlyphsAndTheHighestCode) {
  // A negative code and 32767 must both come back, so the file may lose neither the sign nor the
  // size.
  editor->document.SetCell(0, 1, 1, -2);
  editor->document.SetCell(7, 80, 131, 32767);
  editor->document.SetName(7, "zz9");
  SetGlyphImage(*editor, kFirstUserCode + 3, GlyphImage{1, 2, 3, 4, 5, 6, 7, 0xFFFF});
  editor->document.SetHighestInstalledCode(4099);
  ASSERT_TRUE(keeper.KeepNow(*editor));

  std::string error;
  const std::optional<RecoveredWork> copy = ParseRecoveryFile(ReadFileBytes(keeper.own_copy()), error);
  ASSERT_TRUE(copy) << error;
  auto restored = std::make_unique<Editor>(t.machine);
  // With the new editor marked saved first, unsaved work found at the end can only stem from
  // RestoreWork.
  MarkAllSaved(*restored);
  RestoreWork(*restored, *copy);
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    EXPECT_EQ(restored->document.Drawing(drawing).cells, editor->document.Drawing(drawing).cells) << drawing;
    EXPECT_EQ(restored->document.Name(drawing), editor->document.Name(drawing)) << drawing;
  }
  EXPECT_EQ(restored->glyphs.UserSet(), editor->glyphs.UserSet());
  EXPECT_EQ(restored->document.HighestInstalledCode(), 4099);
  // What came back is unsaved work of the new run too.
  EXPECT_TRUE(HasUnsavedWork(*restored));
}

TEST_F(UnsavedWork, TheIdleLoopWritesTheCopyWithinTwoSecondsOfTheLastChange) {
  IdleAt(43200.0);
  editor->document.SetCell(0, 5, 5, 65);
  // The change falls at 43200.0, since the clock has not moved since then. At 43200.6 it must
  // still be held back, and by 43201.8, after 1.8 seconds, the file must exist.
  IdleAt(43200.3);
  IdleAt(43200.6);
  EXPECT_FALSE(fs::exists(keeper.own_copy())) << "written while the user was still at work";
  IdleAt(43201.0);
  IdleAt(43201.4);
  IdleAt(43201.8);
  EXPECT_TRUE(fs::exists(keeper.own_copy()));
}

TEST_F(UnsavedWork, ChangesThatNeverPauseAreStillWrittenWithinTwoSeconds) {
  // Nine edits, 0.25 seconds apart, span 43200.0 to 43202.0. A keeper that waited for a pause
  // alone would not write here, so the wait also needs an upper limit.
  for (int step = 0; step <= 8; ++step) {
    editor->document.SetCell(0, 5, 5 + step, 65);
    IdleAt(43200.0 + 0.25 * step);
  }
  EXPECT_TRUE(fs::exists(keeper.own_copy()));
}

TEST_F(UnsavedWork, TheClockPassingMidnightDoesNotStopTheCopy) {
  IdleAt(86399.5);
  editor->document.SetCell(0, 5, 5, 65);
  IdleAt(86399.8);
  // From 86399.8 to 0.9 is 1.1 seconds across midnight, while plain subtraction gives -86398.9,
  // which would never reach a waiting time.
  IdleAt(0.3);
  IdleAt(0.6);
  IdleAt(0.9);
  EXPECT_TRUE(fs::exists(keeper.own_copy()));
}

TEST_F(UnsavedWork, SavingEverythingRemovesTheCopyAndATakenOverCopyGoesWhenTheOwnIsWritten) {
  const fs::path earlier = folder / "work-0000000000001-0000000000000000.krv";
  std::string error;
  ASSERT_TRUE(WriteRecoveryCopy(earlier, EncodeRecoveryFile(RecoveredWork{}), error)) << error;
  keeper.TakeOver(earlier);
  editor->document.SetCell(1, 5, 5, 66);
  ASSERT_TRUE(keeper.KeepNow(*editor));
  EXPECT_FALSE(fs::exists(earlier));
  EXPECT_TRUE(fs::exists(keeper.own_copy()));

  MarkAllSaved(*editor);
  // With nothing left unsaved, KeepNow succeeds by removing the copy rather than by writing an
  // empty one.
  ASSERT_TRUE(keeper.KeepNow(*editor));
  EXPECT_FALSE(fs::exists(keeper.own_copy()));
  EXPECT_TRUE(ListRecoveryCopies(folder).empty());
}

TEST_F(UnsavedWork, ACopyThatCannotBeWrittenIsTriedAgainAndEditingGoesOn) {
  // Something else stands where the recovery folder should be.
  WriteFileBytes(folder, std::vector<uint8_t>{'x'});
  editor->document.SetCell(0, 5, 5, 65);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(keeper.KeepNow(*editor));
  EXPECT_FALSE(keeper.KeepNow(*editor));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "the same failure is told once: " << errors;
  EXPECT_FALSE(keeper.own_copy_exists());

  fs::remove(folder);
  // No new edit is made: the change still pending must lead to another try once the folder can be
  // created.
  IdleAt(43201.0);
  IdleAt(43202.0);
  EXPECT_TRUE(fs::exists(keeper.own_copy()));
}

TEST(RecoveryCopies, TwoRunsOnOneFolderKeepTwoCopiesNeitherTouchesTheOthersAndTheNewestWins) {
  TestMachine t;
  TempFolder data;
  const fs::path folder = RecoveryFolder(data.path());
  fs::path first_copy, second_copy;
  int removed = 0, in_use = 0;
  std::string error;
  {
    RecoveryKeeper first{NewRecoveryCopyPath(folder, NowMs())};
    RecoveryKeeper second{NewRecoveryCopyPath(folder, NowMs())};
    auto one = std::make_unique<Editor>(t.machine);
    auto other = std::make_unique<Editor>(t.machine);
    MarkAllSaved(*one);
    MarkAllSaved(*other);
    first.Start(*one);
    second.Start(*other);
    one->document.SetCell(0, 1, 1, 1);
    other->document.SetCell(0, 1, 1, 2);
    ASSERT_TRUE(first.KeepNow(*one));
    // Copies are ordered by the millisecond they were written in: let the second one
    // be written in a later one, as the runs of two people would be.
    for (const uint64_t written = NowMs(); NowMs() == written;) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(second.KeepNow(*other));
    first_copy = first.own_copy();
    second_copy = second.own_copy();
    EXPECT_NE(first_copy, second_copy);
    EXPECT_EQ(ListRecoveryCopies(folder).size(), 2u);
    // While their runs go on, neither copy is offered for restoring nor dropped.
    EXPECT_TRUE(IsCopyInUse(first_copy));
    EXPECT_FALSE(NewestRecoveryCopy(folder));
    // A half-written file belongs to the copy it is named after, so discarding must leave it alone
    // while that run goes on.
    const fs::path being_written = first_copy.string() + ".part";
    WriteFileBytes(being_written, std::vector<uint8_t>{1});
    ASSERT_TRUE(DiscardRecoveryCopies(folder, removed, in_use, error)) << error;
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(in_use, 2);
    EXPECT_TRUE(fs::exists(being_written));
    fs::remove(being_written);
  }
  // The runs ended without saving: their copies are left behind for a later run.
  EXPECT_FALSE(IsCopyInUse(first_copy));
  const std::optional<RecoveryCopy> newest = NewestRecoveryCopy(folder);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->path, second_copy);
  EXPECT_EQ(newest->work.drawings[0].cells.At(1, 1), 2);
  // The second argument names a copy to pass over, which leaves the older one as the newest.
  EXPECT_EQ(NewestRecoveryCopy(folder, second_copy)->path, first_copy);

  ASSERT_TRUE(DiscardRecoveryCopies(folder, removed, in_use, error)) << error;
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(in_use, 0);
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace korvidex
