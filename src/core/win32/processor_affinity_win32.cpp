#include "core/threads/processor_affinity.h"

#include <pthread.h>
#include <windows.h>

namespace tessal {

// One processor group (up to 64 processors on 64-bit Windows, 32 on 32-bit): a thread
// runs in its process's group unless moved, and the pool never moves one.
ProcessorAffinity::ProcessorAffinity() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return;
  allowed_.assign(1, static_cast<uint64_t>(process));
}

int ProcessorAffinity::Current() {
  PROCESSOR_NUMBER n;
  GetCurrentProcessorNumberEx(&n);
  return n.Group == 0 ? static_cast<int>(n.Number) : -1;
}

bool ProcessorAffinity::KeepOff(std::vector<std::thread>& threads, int cpu) const {
  if (!Allowed(cpu)) return false;
  const uint64_t others = allowed_[0] & ~(uint64_t{1} << cpu);
  if (others == 0) return false;
  for (std::thread& t : threads) {
    auto* handle = static_cast<HANDLE>(pthread_gethandle(t.native_handle()));
    if (handle) SetThreadAffinityMask(handle, static_cast<DWORD_PTR>(others));
  }
  return true;
}

}  // namespace tessal
