#pragma once
// FakeInstance: a SingleInstance that logs its use and is held elsewhere when told.

#include "doubles/log.h"
#include "platform/instance_lock.h"

namespace tessal::test {

class FakeInstance : public InstanceLock {
 public:
  explicit FakeInstance(Log& log) : log_(log) {}
  bool TryAcquire() override {
    log_.push_back("lock");
    return !heldElsewhere;
  }
  bool IsFree() override {
    log_.push_back("lock probe");
    return !heldElsewhere;
  }
  bool heldElsewhere = false;

 private:
  Log& log_;
};

}  // namespace tessal::test
