/*
 * Records system parameter calls as text in a shared log and changes no real setting. The log is a
 * reference, so it must outlive this object.
 */
#pragma once
// FakeSystem: SystemParameters that logs every call and keeps the shown saver window.

#include <cstdint>
#include <string>

#include "doubles/log.h"
#include "platform/system_parameters.h"

namespace tessal::test {

class FakeSystem : public SystemParameters {
 public:
  explicit FakeSystem(Log& log) : log_(log) {}
  bool SystemParametersInfoA(uint32_t action, int32_t uiParam, void* pvParam,
                             uint32_t fWinIni) override {
    // Action 17 with 1, a null pointer and 2 reads "SPI 17 1 null 2".
    log_.push_back("SPI " + std::to_string(action) + " " + std::to_string(uiParam) + " " +
                   (pvParam ? "ptr" : "null") + " " + std::to_string(fWinIni));
    return true;
  }
  bool SaverRunning() const override { return false; }
  void SaverWindowShown(uint32_t id) override {
    shownId = id;
    log_.push_back("shown");
  }
  // Counted rather than logged, so retries do not alter the logged sequence.
  void KeepSaverGrab() override { ++grabTries; }
  uint32_t shownId = 0;
  int grabTries = 0;

 private:
  Log& log_;
};

}  // namespace tessal::test
