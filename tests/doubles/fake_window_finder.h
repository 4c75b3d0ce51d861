#pragma once
// FakeWindows: a WindowFinder over a set of open captions.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/cp932.h"
#include "doubles/log.h"
#include "platform/window_finder.h"

namespace tessal::test {

class FakeWindows : public WindowFinder {
 public:
  explicit FakeWindows(Log& log) : log_(log) {}
  uint32_t FindWindowA(std::string_view caption) override {
    captions.emplace_back(caption);
    log_.push_back("find " + Cp932ToUtf8(caption));
    return open.count(std::string(caption)) ? 0x1234u : 0u;
  }
  bool BringToFront(uint32_t window) override {
    log_.push_back("front " + std::to_string(window));
    return true;
  }
  std::set<std::string> open;  // captions (code page 932) of windows that exist
  std::vector<std::string> captions;

 private:
  Log& log_;
};

}  // namespace tessal::test
