#pragma once
// FakeProcess: a Process with set arguments and folder whose EndNow throws Ended.

#include <string>

#include "doubles/log.h"
#include "platform/process.h"

namespace tessal::test {

class FakeProcess : public Process {
 public:
  explicit FakeProcess(Log& log) : log_(log) {}
  std::string ArgumentText() const override { return arguments; }
  std::string ExecutableFolder() const override { return folder; }
  std::string DefaultsFile() const override { return defaults; }
  [[noreturn]] void EndNow(int status) override {
    log_.push_back("end " + std::to_string(status));
    throw Ended{status};
  }
  std::string arguments;
  std::string folder = "/opt/tessal";
  std::string defaults;

 private:
  Log& log_;
};

}  // namespace tessal::test
