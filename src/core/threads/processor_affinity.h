#pragma once
// The processors this process may run on, and putting threads off one of them (the
// worker pool's rule); the system calls are in core/posix or core/win32.

#include <cstdint>
#include <thread>
#include <vector>

namespace tessal {

class ProcessorAffinity {
 public:
  // Learns the allowed processors (none when the system does not say).
  ProcessorAffinity();
  // The processor the calling thread runs on now; -1 when unknown.
  static int Current();
  // Puts every thread on the allowed processors but `cpu`; false (and no change) when
  // `cpu` is not one of them or no other is left.
  bool KeepOff(std::vector<std::thread>& threads, int cpu) const;

 private:
  bool Allowed(int cpu) const {
    return cpu >= 0 && static_cast<size_t>(cpu) < allowed_.size() * 64 &&
           (allowed_[static_cast<size_t>(cpu) / 64] >> (cpu % 64) & 1) != 0;
  }
  std::vector<uint64_t> allowed_;  // one bit per processor
};

}  // namespace tessal
