#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/dos_error.h"
#include "core/memory_image.h"
#include "editor/editor.h"
#include "editor/step_loop.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "startup/screen_text.h"
#include "startup/startup.h"

namespace korvidex::testing {

// A headless host that also reads the message box line whenever the program pauses, which
// is the moment an error text is on screen.
class MessageWatchingHost : public HeadlessHost {
 public:
  void Pace(double seconds) override {
    if (screen != nullptr) messages.push_back(ReadText(*screen, 23, 10, 21));
    HeadlessHost::Pace(seconds);
  }
  const Screen* screen = nullptr;
  std::vector<std::string> messages;
};

// One typed answer and Enter, as a key-script fragment.
inline std::string Answer(std::string_view text) {
  std::string script;
  if (!text.empty()) {
    script = "\"";
    for (const char ch : text) {
      if (ch == '"' || ch == '\\') script.push_back('\\');
      script.push_back(ch);
    }
    script += "\" ";
  }
  return script + "Enter ";
}

inline std::string Answers(std::initializer_list<std::string_view> texts) {
  std::string script;
  for (const std::string_view text : texts) script += Answer(text);
  return script;
}

inline constexpr std::string_view kDefaultSettingsLine = "\"LPT1\",74,24,74,11,5,76,192,3,\"M\"\r\n";

// A glyph set storage filled with a pattern that tells the sets apart.
inline GlyphSetStorage PatternSet(uint16_t seed) {
  GlyphSetStorage set{};
  for (size_t k = 0; k < set.size(); ++k) set[k] = static_cast<uint16_t>(k * seed + seed);
  return set;
}

// A fresh machine with drives A and B on empty temporary folders and an editor on it.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    root_ = std::filesystem::temp_directory_path() /
            ("korvidex-startup-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    for (const char drive : {'A', 'B'}) {
      std::filesystem::create_directories(Folder(drive));
      machine_->drives.Map(drive, Folder(drive));
    }
    host_.screen = &machine_->screen;
  }
  ~StartupTest() override { std::filesystem::remove_all(root_); }

  std::filesystem::path Folder(char drive) const { return root_ / std::string(1, drive); }

  void WriteHostFile(char drive, const std::string& name, std::string_view bytes) {
    std::ofstream(Folder(drive) / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteCharacterFile(char drive, const std::string& name, const GlyphSetStorage& set) {
    const std::vector<uint8_t> image = BuildMemoryImage(set, kMemoryImageMaxBytes);
    WriteHostFile(drive, name, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  }
  std::string ReadHostFile(char drive, const std::string& name) const {
    std::ifstream in(Folder(drive) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The settings file and all four character files.
  void PutDataFiles(char drive, std::string_view settings_line) {
    WriteHostFile(drive, "KRV-PRN.CDE", settings_line);
    WriteCharacterFile(drive, "KRV-CHR.DAE", kMainE);
    WriteCharacterFile(drive, "KRV-CHR.DAG", kMainG);
    WriteCharacterFile(drive, "KRV-CHRU.DAE", kUserE);
    WriteCharacterFile(drive, "KRV-CHRU.DAG", kUserG);
  }

  // Runs start-up through the program's step loop, each failure going to the handler in
  // force, until the editor may start. A RunEnded from the host passes through.
  Resume RunUntilEditor() {
    const auto in_startup = [](Resume where) { return where == Resume::Startup || where == Resume::StartupQuestions; };
    const StepLoop loop{[](Editor& editor_in, Resume where) {
                          return where == Resume::Startup ? RunStartup(editor_in) : StartupQuestions(editor_in);
                        },
                        [this](int code) {
                          if (editor().error_handler.handler == nullptr) {
                            ADD_FAILURE() << "failure " << code << " with no handler in force";
                          }
                        },
                        in_startup};
    return RunSteps(editor(), Resume::Startup, loop);
  }

  Editor& editor() { return *editor_; }
  Screen& screen() { return machine_->screen; }

  // Whether a loaded set holds a file's glyphs.
  static bool SameGlyphs(const GlyphSetStorage& loaded, const GlyphSetStorage& expected) {
    // The last byte of a set is not stored in its file.
    return std::equal(loaded.begin(), loaded.end() - 1, expected.begin());
  }

  inline static const GlyphSetStorage kMainE = PatternSet(3);
  inline static const GlyphSetStorage kMainG = PatternSet(5);
  inline static const GlyphSetStorage kUserE = PatternSet(7);
  inline static const GlyphSetStorage kUserG = PatternSet(11);

  MessageWatchingHost host_;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>(host_);
  std::unique_ptr<Editor> editor_ = std::make_unique<Editor>(*machine_);
  std::filesystem::path root_;
};

}  // namespace korvidex::testing
