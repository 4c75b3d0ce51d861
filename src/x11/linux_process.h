#pragma once
// LinuxProcess: the Process of a Linux program (arguments, settings folder, ending at once).
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "posix/settings_place.h"

namespace tessal {

class LinuxProcess : public Process {
 public:
  LinuxProcess(int argc, char** argv);
  std::string ArgumentText() const override;
  std::string ExecutableFolder() const override;
  std::string DefaultsFile() const override;
  int MakeSettingsFolder() const override;
  [[noreturn]] void EndNow(int status) override;

 private:
  SettingsPlace Place() const;
  std::vector<std::string> args_;
};

}  // namespace tessal
