/*
 * Runs Drives against real folders under a temporary root: host files are laid out, DOS-style
 * names are read, written, copied and listed, and the host folder is then inspected to see what
 * really changed. Failures come out as DosError exceptions, which the fixture turns into plain
 * codes so that one line can check each. Parameterised suites cover refused names, injected write
 * faults, wildcard patterns and the freshness of listings. The fault fields on the shared Drives
 * object keep failing calls until they are set back to 0. The freshness rule is checked first on
 * bare stamps, then on a live folder that changes after being listed.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/dos_error.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// Drive A is a fresh folder, drive B is mapped to a folder that does not exist, C and D are
// not mapped. The parent folder stands for "outside the drive".
class DrivesTest : public ::testing::Test {
 protected:
  // Drive A is mapped by a lower-case letter and then addressed as both "A:" and "a:", so the
  // tests pass only if the letter's case is ignored.
  void SetUp() override {
    fs::create_directories(root_ / "A");
    drives_.Map('a', root_ / "A");
    drives_.Map('B', root_ / "B");
  }

  // Goes round Drives, so the host name is stored exactly as spelled, even in lower case or too
  // long for DOS. The stream is a temporary and closes at the end of the statement, so the bytes
  // are in the file before the next line of a test runs.
  void Put(const std::string& host_name, const std::string& contents) {
    std::ofstream(root_ / "A" / host_name, std::ios::binary) << contents;
  }
  // Reads through Drives, so a failed read throws DosError and ends a test that calls this outside
  // CodeOf.
  std::string Text(const std::string& dos_name) const {
    const std::vector<uint8_t> bytes = drives_.ReadFile(dos_name);
    return std::string(bytes.begin(), bytes.end());
  }
  // Takes files and folders alike, one level deep. A set is used because directory_iterator gives
  // no fixed order; comparing whole sets also exposes a temporary file left behind, which a check
  // for one name would miss.
  std::set<std::string> HostNames(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  void Write(const std::string& dos_name, const std::string& text) { drives_.WriteTextFile(dos_name, text); }

  // Returns 0 when nothing was thrown, so a check against a nonzero code also fails if the
  // operation succeeds. Exceptions of other types pass through and fail the test.
  template <typename Operation>
  static int CodeOf(Operation operation) {
    try {
      operation();
    } catch (const DosError& error) {
      return error.code;
    }
    return 0;
  }

  // Must stay above root_, which is initialised from it: members are built in the order of their
  // declaration. They are destroyed in reverse, so drives_ goes before the folder object does.
  TempFolder folder_;
  const fs::path& root_ = folder_.path();
  Drives drives_;
};

// A name with no match in the folder is created in upper case, so "a:krv-art.abc" becomes
// KRV-ART.ABC on the host, and later reads find it in whatever case they ask.
TEST_F(DrivesTest, NewFilesGetUpperCaseNamesAndLookupsIgnoreCase) {
  Write("a:krv-art.abc", "one");
  Write("NOTE.", "two");  // no drive: drive A; a trailing dot is no extension
  EXPECT_EQ(HostNames(root_ / "A"), (std::set<std::string>{"KRV-ART.ABC", "NOTE"}));
  EXPECT_EQ(Text("A:Krv-Art.Abc"), "one");
  EXPECT_EQ(Text("A:note"), "two");
}

// An existing file's own spelling wins over the upper-case rule for new files. On a host that
// tells case apart, a write that ignored this would leave KRV-ART.DIC beside krv-art.dic, and the
// set of names would then hold two entries.
TEST_F(DrivesTest, AFileWithALowerCaseHostNameIsFoundAndReplacedInPlace) {
  Put("krv-art.dic", "old");
  EXPECT_EQ(Text("A:KRV-ART.DIC"), "old");
  Write("A:KRV-ART.dic", "new");
  EXPECT_EQ(HostNames(root_ / "A"), (std::set<std::string>{"krv-art.dic"}));
  EXPECT_EQ(Text("a:krv-art.DIC"), "new");
}

// A limit shorter than the file is no error: of ten bytes with a limit of 4, the first four come
// back.
TEST_F(DrivesTest, AReadStopsAtItsLimit) {
  Put("BIG.DAT", "0123456789");
  const std::vector<uint8_t> bytes = drives_.ReadFile("A:BIG.DAT", 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
}

// Names that are not 8.3 names of a file in the drive folder never reach the host.
class DrivesBadName : public DrivesTest, public ::testing::WithParamInterface<const char*> {};

// Both folders are compared before and after because a bad name could create a file in either.
// Were "A:../x" followed, the write would put x into the parent folder, which only the second
// comparison shows.
TEST_P(DrivesBadName, IsRefusedWithCode64AndCreatesNothing) {
  Put("x", "outside?");  // a host name a careless resolver might hit
  const std::set<std::string> drive_before = HostNames(root_ / "A");
  const std::set<std::string> outside_before = HostNames(root_);
  EXPECT_EQ(CodeOf([&] { drives_.ReadFile(GetParam()); }), dos_code::kBadFileName);
  EXPECT_EQ(CodeOf([&] { Write(GetParam(), "data"); }), dos_code::kBadFileName);
  EXPECT_EQ(HostNames(root_ / "A"), drive_before);
  EXPECT_EQ(HostNames(root_), outside_before);
}

// The names fall into groups: paths and dot names, device names in any case and with or without an
// extension, parts longer than 8 or 3 characters (TOOLONGNM has nine, TEXT four), more than one
// dot, an empty name part, wildcards, spaces and other forbidden characters, a byte outside ASCII,
// and drive parts that are not a single letter.
INSTANTIATE_TEST_SUITE_P(Names, DrivesBadName,
                         ::testing::Values("A:../x", "A:..", "A:.", "A:a/b", "A:/x", "A:C:\\x", "A:a\\b", "A:CON", "A:nul.txt",
                                         "A:LPT1", "A:com9.da", "A:Clock$", "A:PRN.", "A:TOOLONGNM.TXT", "A:NAME.TEXT",
                                         "A:A.B.C", "A:", "A:.DA", "A:*.DA", "A:KRV?.DA", "A:TWO WORD", "A:QUOTE\"",
                                         "A:PIPE|", "A:LESS<", "A:PLUS+", "A:CAF\xC9", "1:NAME", "AB:KRV-PRN.CDE"),
                         ParamName());

// A drive mapped to an absent folder and a letter with no mapping give the same code, for reading,
// writing, listing and asking for free space.
TEST_F(DrivesTest, MissingFolderOrUnmappedDriveIsNotReady) {
  for (const char* name : {"B:KRV-PRN.CDE", "C:KRV-PRN.CDE", "d:X", "E:X", "z:X"}) {
    EXPECT_EQ(CodeOf([&] { drives_.ReadFile(name); }), dos_code::kDiskNotReady) << name;
    EXPECT_EQ(CodeOf([&] { Write(name, "x"); }), dos_code::kDiskNotReady) << name;
  }
  EXPECT_EQ(CodeOf([&] { drives_.List('B', ""); }), dos_code::kDiskNotReady);
  EXPECT_EQ(CodeOf([&] { drives_.FreeBytes('C'); }), dos_code::kDiskNotReady);
  // The failed writes to B must not have created its folder as a side effect.
  EXPECT_FALSE(fs::exists(root_ / "B"));
}

// "A:SUB" finds the host folder "sub" by the same case-blind lookup as files. That is why the code
// is kPathAccessError, the name being taken by a folder, and not kFileNotFound.
TEST_F(DrivesTest, MissingFileIsNotFoundAndAFolderCannotBeRead) {
  fs::create_directory(root_ / "A" / "sub");
  EXPECT_EQ(CodeOf([&] { drives_.ReadFile("A:NOFILE.TXT"); }), dos_code::kFileNotFound);
  EXPECT_EQ(CodeOf([&] { drives_.ReadFile("A:SUB"); }), dos_code::kPathAccessError);
  EXPECT_EQ(CodeOf([&] { Write("A:SUB", "x"); }), dos_code::kPathAccessError);
  EXPECT_TRUE(fs::is_directory(root_ / "A" / "sub"));
}

// LINK.TXT is a valid 8.3 name and its target exists and is readable, so kFileNotFound can only
// come from its being a symbolic link. Listings leave it out as well, which keeps the two views in
// agreement.
TEST_F(DrivesTest, ALinkInTheDriveFolderLeadsNowhere) {
  std::ofstream(root_ / "secret.txt") << "outside";
  fs::create_symlink(root_ / "secret.txt", root_ / "A" / "LINK.TXT");
  EXPECT_EQ(CodeOf([&] { drives_.ReadFile("A:LINK.TXT"); }), dos_code::kFileNotFound);
  EXPECT_TRUE(drives_.List('A', "").empty());
}

// A failed write, wherever it fails, leaves the old file as it was and no temporary file.
struct WriteFault {
  const char* name;
  int code;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it the
// struct would be shown as raw bytes.
void PrintTo(const WriteFault& c, std::ostream* os) { *os << c.name; }

class DrivesFailedWrite : public DrivesTest, public ::testing::WithParamInterface<WriteFault> {};

// The fault is tried on a replacement and on a new file. The new text is longer than the old one,
// so a partial overwrite would change what is read back, and the set of names shows that neither
// NEW.DAT nor a temporary was left.
TEST_P(DrivesFailedWrite, KeepsTheOldFile) {
  Put("KRV-ART.DIC", "old drawing");
  drives_.faults.fail_writes_with = GetParam().code;
  EXPECT_EQ(CodeOf([&] { Write("A:KRV-ART.DIC", "new drawing, longer than the old one"); }), GetParam().code);
  EXPECT_EQ(CodeOf([&] { Write("A:NEW.DAT", "new file"); }), GetParam().code);
  // 0 switches the fault off again; until then every write on this object fails.
  drives_.faults.fail_writes_with = 0;
  EXPECT_EQ(Text("A:KRV-ART.DIC"), "old drawing");
  EXPECT_EQ(HostNames(root_ / "A"), (std::set<std::string>{"KRV-ART.DIC"}));
}

// Two names share one file's data here, so damage done through one would show under the other. The
// link count of 2 also rules out a recovery that put the old text into a separate file and so
// parted the names.
TEST_P(DrivesFailedWrite, KeepsBothNamesOfAHardLinkedFileAsTheyWere) {
  Put("KRV-ART.DIC", "old drawing");
  fs::create_hard_link(root_ / "A" / "KRV-ART.DIC", root_ / "A" / "LINKED.DIC");
  drives_.faults.fail_writes_with = GetParam().code;
  EXPECT_EQ(CodeOf([&] { Write("A:KRV-ART.DIC", "new drawing, longer than the old one"); }), GetParam().code);
  drives_.faults.fail_writes_with = 0;
  EXPECT_EQ(Text("A:KRV-ART.DIC"), "old drawing");
  EXPECT_EQ(Text("A:LINKED.DIC"), "old drawing");
  EXPECT_EQ(fs::hard_link_count(root_ / "A" / "KRV-ART.DIC"), 2u);
  EXPECT_EQ(HostNames(root_ / "A"), (std::set<std::string>{"KRV-ART.DIC", "LINKED.DIC"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, DrivesFailedWrite,
                         ::testing::Values(WriteFault{"DiskFull", dos_code::kDiskFull},
                                           WriteFault{"WriteProtected", dos_code::kWriteProtected},
                                           WriteFault{"DiskNotReady", dos_code::kDiskNotReady}),
                         ParamName());

// The file exists and the name is good, so the code can only come from the injected fault. Listing
// the folder counts as a read.
TEST_F(DrivesTest, AFailingDiskFailsReadsAndListings) {
  Put("KRV-PRN.CDE", "x");
  drives_.faults.fail_reads_with = dos_code::kDiskMediaError;
  EXPECT_EQ(CodeOf([&] { drives_.ReadFile("A:KRV-PRN.CDE"); }), dos_code::kDiskMediaError);
  EXPECT_EQ(CodeOf([&] { drives_.List('A', ""); }), dos_code::kDiskMediaError);
}

// The mode is 0402: others may write, the owner may not. The refusal therefore has to rest on the
// owner's write bit, not on whether an open succeeds, since root could open the file for writing
// anyway.
TEST_F(DrivesTest, AFileWithoutTheOwnersWritePermissionIsNeverReplacedEvenByRoot) {
  Put("KRV-ART.DIC", "kept");
  fs::permissions(root_ / "A" / "KRV-ART.DIC", fs::perms::owner_read | fs::perms::others_write);
  EXPECT_EQ(CodeOf([&] { Write("A:KRV-ART.DIC", "replaced"); }), dos_code::kWriteProtected);
  EXPECT_EQ(Text("A:KRV-ART.DIC"), "kept");
  EXPECT_EQ(HostNames(root_ / "A"), (std::set<std::string>{"KRV-ART.DIC"}));
}

// The first half replaces a file with mode 0600 and expects that mode back. The second half writes
// through each of two hard-linked names in turn. The last text is shorter on purpose: if the old
// end were not cut off, "short" over "newer and longer" would read "short and longer".
TEST_F(DrivesTest, AReplacedFileKeepsItsPermissionsAndAHardLinkStaysJoined) {
  Put("KRV-ART.DIC", "old");
  fs::permissions(root_ / "A" / "KRV-ART.DIC", fs::perms::owner_read | fs::perms::owner_write);
  Write("A:KRV-ART.DIC", "new");
  EXPECT_EQ(fs::status(root_ / "A" / "KRV-ART.DIC").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  fs::create_hard_link(root_ / "A" / "KRV-ART.DIC", root_ / "A" / "LINKED.DIC");
  Write("A:KRV-ART.DIC", "newer and longer");
  Write("A:LINKED.DIC", "short");
  EXPECT_EQ(Text("A:KRV-ART.DIC"), "short");
  EXPECT_EQ(fs::hard_link_count(root_ / "A" / "LINKED.DIC"), 2u);
  EXPECT_EQ(HostNames(root_ / "A"), (std::set<std::string>{"KRV-ART.DIC", "LINKED.DIC"}));
}

// A file created by root belongs to root, so a replacement built as a new file must be handed back
// to the old owner and group. The ids are plain numbers, for which chown needs no existing
// account.
TEST_F(DrivesTest, RootReplacingAUsersFileLeavesItTheUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  Put("KRV-ART.DIC", "old");
  const fs::path path = root_ / "A" / "KRV-ART.DIC";
  ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
  Write("A:KRV-ART.DIC", "new");
  struct stat after{};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 4321u);
  EXPECT_EQ(after.st_gid, 4321u);
  EXPECT_EQ(Text("A:KRV-ART.DIC"), "new");
}

// Three outcomes are told apart: false when the target name is taken, with its contents kept, true
// when the copy was made, and a DosError when the source is missing.
TEST_F(DrivesTest, ACopyGoesOnlyToANewName) {
  Put("KRV-CHRU.DAE", "damaged");
  Put("KRV-CHRU.BAD", "an earlier one");
  EXPECT_FALSE(drives_.CopyToNewFile("A:KRV-CHRU.DAE", "A:KRV-CHRU.BAD"));
  EXPECT_EQ(Text("A:KRV-CHRU.BAD"), "an earlier one");
  EXPECT_TRUE(drives_.CopyToNewFile("A:KRV-CHRU.DAE", "A:KRV-CHR1.BAD"));
  EXPECT_EQ(Text("A:KRV-CHR1.BAD"), "damaged");
  EXPECT_EQ(CodeOf([&] { drives_.CopyToNewFile("A:MISSING.DAT", "A:KRV-CHR2.BAD"); }), dos_code::kFileNotFound);
}

TEST_F(DrivesTest, AReadOnlyFolderIsWriteProtected) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the fault hook covers code 70";
  Put("KRV-PRN.CDE", "old");
  // Mode 0500 lets the folder be listed and its files be opened, but no entry can be created,
  // renamed or removed. The file keeps its own write permission, so the refusal comes from the
  // folder.
  fs::permissions(root_ / "A", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(CodeOf([&] { Write("A:KRV-PRN.CDE", "new"); }), dos_code::kWriteProtected);
  EXPECT_EQ(Text("A:KRV-PRN.CDE"), "old");
  // Gives the permissions back at the end, since the files in a folder without write permission
  // cannot be removed by an ordinary user.
  fs::permissions(root_ / "A", fs::perms::owner_all);
}

struct ListCase {
  const char* pattern;
  std::vector<std::string> listed;  // NAME.EXT, "/" after folders
};

// An empty pattern would print as nothing and leave the case without a readable label.
void PrintTo(const ListCase& c, std::ostream* os) { *os << (*c.pattern == '\0' ? "no pattern" : c.pattern); }

class DrivesList : public DrivesTest, public ::testing::WithParamInterface<ListCase> {};

// Three of the host files show up under no pattern: longfilename.text is too long, .hidden has no
// name part, and "NOTE." ends in a dot. Lower-case names are listed in upper case. The results are
// compared as a vector, so the order counts too: KRV-ART comes before KRV-ART.DIC.
TEST_P(DrivesList, MatchesDosWildcards) {
  for (const char* name : {"KRV-ART.DIC", "krv-art.tmp", "KRV-ART", "KRV-CHR.DAE", "README.TXT", "A.B", "longfilename.text",
                           ".hidden", "NOTE."}) {
    Put(name, "x");
  }
  fs::create_directory(root_ / "A" / "Sub");
  std::vector<std::string> listed;
  for (const DirectoryEntry& entry : drives_.List('a', GetParam().pattern)) {
    // The dot is added only when there is an extension, so KRV-ART and a folder such as SUB/ come
    // out without one.
    listed.push_back(entry.name + (entry.extension.empty() ? "" : "." + entry.extension) + (entry.is_directory ? "/" : ""));
  }
  EXPECT_EQ(listed, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DrivesList,
    ::testing::Values(ListCase{"", {"A.B", "KRV-ART", "KRV-ART.DIC", "KRV-ART.TMP", "KRV-CHR.DAE", "README.TXT", "SUB/"}},
                    ListCase{"*.*", {"A.B", "KRV-ART", "KRV-ART.DIC", "KRV-ART.TMP", "KRV-CHR.DAE", "README.TXT", "SUB/"}},
                    ListCase{"KRV-ART.*", {"KRV-ART", "KRV-ART.DIC", "KRV-ART.TMP"}},
                    ListCase{"krv-???.d*", {"KRV-ART.DIC", "KRV-CHR.DAE"}}, ListCase{"*.TXT", {"README.TXT"}},
                    ListCase{"KRV-ART", {"KRV-ART"}}, ListCase{"?.?", {"A.B"}}, ListCase{"*", {"KRV-ART", "SUB/"}},
                    ListCase{"NONE.*", {}}),
    ParamName());

struct StampCase {
  const char* name;
  // The folder's stamp that belongs to the listing; `now` is the stamp found when the listing is
  // about to be used again.
  FolderStamp listed;
  int64_t read_at_ns;
  FolderStamp now;
  bool current;
};

void PrintTo(const StampCase& stamp_case, std::ostream* out) { *out << stamp_case.name; }

class DrivesListingStamp : public ::testing::TestWithParam<StampCase> {};

// Two conditions must hold: the stamp is unchanged, and the listing was read long enough after the
// folder's last change. Without the second, a change made within the same step of the clock would
// leave the stamp equal and go unseen.
TEST_P(DrivesListingStamp, TellsWhetherAListingStillShowsTheFolder) {
  EXPECT_EQ(ListingStillCurrent(GetParam().listed, GetParam().read_at_ns, GetParam().now), GetParam().current);
}

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kChangedAt = 1'700'000'000 * kSecond + 123'456'789;  // a time with a fraction
constexpr int64_t kWholeChangedAt = 1'700'000'000 * kSecond;
// The first two values tell which folder it is, the third is its modification time and the fourth
// its status time.
constexpr FolderStamp kFine{7, 42, kChangedAt, kChangedAt};
constexpr FolderStamp kWhole{7, 42, kWholeChangedAt, kWholeChangedAt};

// The margin depends on the times: with a fraction, one second after the change is enough, but
// with whole seconds even two are not. Exactly kWholeSecondSettleNs is accepted, so that limit is
// inclusive. In the last three cases a difference of 1 in one field is enough to reject the
// listing.
INSTANTIATE_TEST_SUITE_P(
    Stamps, DrivesListingStamp,
    ::testing::Values(
        StampCase{"ReadLongAfterTheLastChange", kFine, kChangedAt + kSecond, kFine, true},
        StampCase{"ReadInTheStepOfTheLastChange", kFine, kChangedAt + kFineSettleNs / 2, kFine, false},
        StampCase{"ReadBeforeTheLastChange", kFine, kChangedAt - kSecond, kFine, false},
        StampCase{"WholeSecondTimesReadTwoSecondsAfter", kWhole, kWholeChangedAt + 2 * kSecond, kWhole, false},
        StampCase{"WholeSecondTimesReadLongAfter", kWhole, kWholeChangedAt + kWholeSecondSettleNs, kWhole, true},
        StampCase{"ModifiedSince", kFine, kChangedAt + kSecond, FolderStamp{7, 42, kChangedAt + 1, kChangedAt}, false},
        // A program that sets the folder's modification time back still changes its status time.
        StampCase{"StatusChangedSince", kFine, kChangedAt + kSecond, FolderStamp{7, 42, kChangedAt, kChangedAt + 1}, false},
        StampCase{"AnotherFolderInItsPlace", kFine, kChangedAt + kSecond, FolderStamp{7, 43, kChangedAt, kChangedAt}, false}),
    ParamName());

// Another program (or the program itself) changes drive A's folder after it was listed:
// right after the listing, within the step of the folder's times, or once they have settled,
// when only a change of the times can tell.
enum class ChangeTiming : uint8_t { RightAfterTheListing, AfterTheFolderSettled };

void PrintTo(ChangeTiming timing, std::ostream* out) {
  *out << (timing == ChangeTiming::RightAfterTheListing ? "RightAfterTheListing" : "AfterTheFolderSettled");
}

class DrivesListingRefresh : public DrivesTest, public ::testing::WithParamInterface<ChangeTiming> {
 protected:
  // Puts in the dot even for an empty extension, which does no harm while the files of these tests
  // all have one.
  std::vector<std::string> Listed() {
    std::vector<std::string> listed;
    for (const DirectoryEntry& entry : drives_.List('A', "")) listed.push_back(entry.name + "." + entry.extension);
    return listed;
  }
  // Waits, at most ten seconds, until a listing read now is trusted: the folder's last change
  // lies far enough back that any later one changes its times (a tenth of a second here).
  void Settle() {
    // Returning at once makes the listing fall within the step of the last change, so that it must
    // not be trusted.
    if (GetParam() == ChangeTiming::RightAfterTheListing) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (FolderHasSettled(root_ / "A")) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FAIL returns only from this function; the test is marked as failed but its caller goes on.
    FAIL() << "the folder's times did not settle";
  }
  // Lists and looks up a name, so that the drives hold a listing, then lets `change` act.
  void ListThenChange(const std::function<void()>& change) {
    // The wait has to come before the listing: what counts is how long after the last change the
    // listing was read, so waiting afterwards would not make it trusted.
    Settle();
    (void)Listed();
    (void)CodeOf([&] { drives_.ReadFile("A:OTHER.DAT"); });
    change();
  }
};

TEST_P(DrivesListingRefresh, SeesFilesAnotherProgramAddsRemovesAndRenames) {
  Put("KEPT.DAT", "kept");
  ListThenChange([&] { Put("NEW.DAT", "added"); });
  EXPECT_EQ(Listed(), (std::vector<std::string>{"KEPT.DAT", "NEW.DAT"}));
  EXPECT_EQ(Text("A:new.dat"), "added");

  ListThenChange([&] { fs::remove(root_ / "A" / "NEW.DAT"); });
  EXPECT_EQ(Listed(), (std::vector<std::string>{"KEPT.DAT"}));
  EXPECT_EQ(CodeOf([&] { drives_.ReadFile("A:NEW.DAT"); }), dos_code::kFileNotFound);

  // The new name is the one ListThenChange has just looked up in vain, so a remembered miss would
  // make the read below fail.
  ListThenChange([&] { fs::rename(root_ / "A" / "KEPT.DAT", root_ / "A" / "other.dat"); });
  EXPECT_EQ(Listed(), (std::vector<std::string>{"OTHER.DAT"}));
  EXPECT_EQ(Text("A:OTHER.DAT"), "kept");
  // Resolve gives the host's own spelling for a file that exists.
  EXPECT_EQ(drives_.Resolve("A:OTHER.DAT"), root_ / "A" / "other.dat");
  EXPECT_EQ(drives_.Resolve("A:KEPT.DAT"), root_ / "A" / "KEPT.DAT");  // the name a new file gets
}

// The object's own writes and copies must also show in its next listing, under both timings.
TEST_P(DrivesListingRefresh, SeesWhatTheProgramWroteItself) {
  Put("KEPT.DAT", "kept");
  ListThenChange([&] { Write("A:SAVED.DAT", "saved"); });
  EXPECT_EQ(Listed(), (std::vector<std::string>{"KEPT.DAT", "SAVED.DAT"}));
  ListThenChange([&] { EXPECT_TRUE(drives_.CopyToNewFile("A:KEPT.DAT", "A:COPY.DAT")); });
  EXPECT_EQ(Listed(), (std::vector<std::string>{"COPY.DAT", "KEPT.DAT", "SAVED.DAT"}));
  EXPECT_EQ(Text("A:copy.dat"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Timings, DrivesListingRefresh,
                         ::testing::Values(ChangeTiming::RightAfterTheListing, ChangeTiming::AfterTheFolderSettled),
                         ParamName());

// Each side of the dot keeps to the 8.3 limits even with wildcards: TOOLONGNM has nine characters
// and ABCD four. ".*" has no name part and "*.*.*" has a dot too many.
TEST_F(DrivesTest, BadPatternsAreRefused) {
  for (const char* pattern : {"../*", "a/*.*", "*.*.*", ".*", "TOOLONGNM.*", "*.ABCD", "A B.*"}) {
    EXPECT_EQ(CodeOf([&] { drives_.List('A', pattern); }), dos_code::kBadFileName) << pattern;
  }
}

}  // namespace
}  // namespace korvidex
