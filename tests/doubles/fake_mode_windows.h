/*
 * Stands in for the mode windows by appending one line per call to the shared log, opening
 * nothing. The log is held by reference and must outlive the double.
 */
#pragma once
// FakeModes: ModeWindows that logs which mode was started.

#include <string>
#include <string_view>

#include "core/settings/settings_file.h"
#include "core/startup/mode_dispatch.h"
#include "doubles/log.h"

namespace tessal::test {

class FakeModes : public ModeWindows {
 public:
  explicit FakeModes(Log& log) : log_(log) {}
  void RunPreview(std::string_view argumentText) override {
    // An empty argument still leaves the trailing space, giving "preview ".
    log_.push_back("preview " + std::string(argumentText));
  }
  void ShowSettingsModal() override { log_.push_back("settings dialog"); }
  void LoadSaver() override { log_.push_back("saver window"); }

 private:
  Log& log_;
};

}  // namespace tessal::test
