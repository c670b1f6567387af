// `make install` and `make package`: the install tree staged in a DESTDIR holds the program,
// a valid desktop entry, the icons in three sizes, valid AppStream metainfo and a man page
// that renders without warnings and covers every option; the .deb passes lintian without
// errors.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "e2e/x_session.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPath = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin", "LC_ALL=C.UTF-8"};

// Standard output and error of a shell command, and whether it exited with 0.
struct Said {
  bool ok = false;
  std::string text;
};
Said Shell(const std::string& command, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"bash", "-c", command + " 2>&1; echo \"exit=$?\"", "bash"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Packaging on a busy machine takes a while.
  const std::optional<std::string> said = RunCommand(argv, kPath, std::chrono::minutes(3));
  if (!said) return {};
  const std::string& out = *said;
  const size_t at = out.rfind("exit=");
  if (at == std::string::npos) return {};
  return Said{out.substr(at) == "exit=0\n", out.substr(0, at)};
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"desktop-file-validate", "appstreamcli", "man", "lintian", "cpack", "pngtopnm"}) {
      if (!FindOnPath(tool)) GTEST_SKIP() << tool << " is not installed; scripts/install-deps installs it";
    }
    const Said installed = Shell("DESTDIR=\"$1\" cmake --install \"$2\" --prefix /usr", {stage.path(), KORVIDEX_BINARY_DIR});
    ASSERT_TRUE(installed.ok) << installed.text;
  }
  fs::path Staged(const std::string& path) const { return fs::path(stage.path()) / "usr" / path; }

  TempDir stage;
};

TEST_F(Install, PutsTheProgramAndItsDesktopFilesUnderThePrefix) {
  const Said version = Shell("\"$1\" --version", {Staged("bin/korvidex").string()});
  EXPECT_TRUE(version.ok && version.text.starts_with("korvidex ")) << version.text;
  // The window program that korvidex hands a window run to, beside it.
  EXPECT_TRUE(fs::exists(Staged("bin/korvidex-window")));

  const fs::path desktop = Staged("share/applications/org.korvidex.korvidex.desktop");
  const Said desktop_check = Shell("desktop-file-validate \"$1\"", {desktop.string()});
  EXPECT_TRUE(desktop_check.ok && desktop_check.text.empty()) << desktop_check.text;
  // The menu's right-click list offers to restore unsaved work.
  EXPECT_NE(ReadFileText(desktop).find("[Desktop Action restore]\nName=Restore unsaved work\nExec=korvidex --recover\n"),
            std::string::npos);

  const fs::path metainfo = Staged("share/metainfo/org.korvidex.korvidex.metainfo.xml");
  const Said metainfo_check = Shell("appstreamcli validate --no-net \"$1\"", {metainfo.string()});
  EXPECT_TRUE(metainfo_check.ok) << metainfo_check.text;
  EXPECT_NE(ReadFileText(metainfo).find("<screenshot"), std::string::npos);

  for (const int size : {48, 128, 256}) {
    SCOPED_TRACE(size);
    const std::string dimension = std::to_string(size) + "x" + std::to_string(size);
    // ppmtoppm: a picture of grey levels only comes out of pngtopnm as a grey map.
    const std::optional<std::string> ppm = RunCommand(
        {"bash", "-c", "pngtopnm \"$0\" | ppmtoppm", Staged("share/icons/hicolor/" + dimension + "/apps/korvidex.png").string()},
        kPath);
    ASSERT_TRUE(ppm) << "no PNG icon";
    const std::optional<RgbImage> icon = ParsePpm(*ppm);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->height, size);
    int lit = 0;
    for (const uint8_t value : icon->rgb) lit += value != 0 ? 1 : 0;
    EXPECT_GT(lit, size * size / 20) << "the icon is nearly black";
  }
  EXPECT_TRUE(fs::exists(Staged("share/doc/korvidex/examples/walkthrough.keys")));
}

TEST_F(Install, ManPageRendersWithoutWarningsAndCoversEveryOption) {
  const fs::path page = Staged("share/man/man1/korvidex.1.gz");
  const Said warnings = Shell("MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \"$1\" >/dev/null", {page.string()});
  EXPECT_TRUE(warnings.ok && warnings.text.empty()) << warnings.text;

  const Said text = Shell("MANWIDTH=200 man -l \"$1\" | col -b", {page.string()});
  ASSERT_TRUE(text.ok) << text.text;
  // Every option the program's usage names, the commands, the printer targets and the
  // key-script tokens.
  std::vector<std::string> wanted = {"render-print", "--sheet", "--recover", "--discard-recovery", "pdf:PATH",
                                     "lp:", "wait:S", "clock:S", "screenshot:PATH", "KP0", "RShift", "KORVIDEX_DATA"};
  std::istringstream usage{std::string(UsageText())};
  for (std::string word; usage >> word;) {
    if (word.starts_with("[")) word.erase(0, 1);
    if (word.starts_with("--")) wanted.push_back(word.substr(0, word.find_first_of("]=|.")));
  }
  for (const std::string& word : wanted) EXPECT_NE(text.text.find(word), std::string::npos) << word;
}

TEST_F(Install, DebianPackagePassesLintianWithoutErrors) {
  const TempDir out;
  const Said packed =
      Shell("cpack -G DEB --config \"$1/CPackConfig.cmake\" -B \"$2\"", {KORVIDEX_BINARY_DIR, out.path()});
  ASSERT_TRUE(packed.ok) << packed.text;
  std::optional<fs::path> deb;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_TRUE(deb) << packed.text;

  const Said lint = Shell("lintian --tag-display-limit 0 \"$1\"", {deb->string()});
  std::istringstream lines(lint.text);
  for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.starts_with("E: ")) << line;

  // The libraries the program loads only when it first writes a picture are named too.
  const Said depends = Shell("dpkg-deb -f \"$1\" Depends", {deb->string()});
  for (const char* library : {"libpng16-16", "zlib1g", "libdeflate0"}) {
    EXPECT_NE(depends.text.find(library), std::string::npos) << library << " in " << depends.text;
  }

  const Said contents = Shell("dpkg-deb -c \"$1\"", {deb->string()});
  for (const char* file : {"./usr/bin/korvidex", "./usr/bin/korvidex-window", "./usr/share/applications/org.korvidex.korvidex.desktop",
                           "./usr/share/man/man1/korvidex.1.gz", "./usr/share/icons/hicolor/256x256/apps/korvidex.png"}) {
    EXPECT_NE(contents.text.find(file), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace korvidex::e2e
