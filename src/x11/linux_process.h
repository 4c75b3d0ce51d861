#pragma once
// LinuxProcess: the Process of a Linux program (arguments, settings folder, ending at once).
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tessal {

// The folder the settings file lives in, given the executable's folder: that folder
// when it is writable or already holds Tessal.ini; otherwise $XDG_CONFIG_HOME/tessal
// (an absolute XDG_CONFIG_HOME only, else $HOME/.config/tessal), created if missing.
// Null environment values count as unset.
std::string SettingsFolderFor(const std::string& executableFolder, const char* xdgConfigHome,
                              const char* home);

class LinuxProcess : public Process {
 public:
  LinuxProcess(int argc, char** argv);
  std::string ArgumentText() const override;
  std::string ExecutableFolder() const override;
  [[noreturn]] void EndNow(int status) override;

 private:
  std::vector<std::string> args_;
};

}  // namespace tessal
