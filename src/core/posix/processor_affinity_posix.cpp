/*
 * Records the processors the constructing thread may run on, then uses that record to move threads
 * off one of them.
 */
#include "core/threads/processor_affinity.h"

#include <pthread.h>
#include <sched.h>

namespace tessal {

ProcessorAffinity::ProcessorAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  // One bit per processor: number 70 is bit 6 of word 1.
  allowed_.assign((CPU_SETSIZE + 63) / 64, 0);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) allowed_[static_cast<size_t>(cpu) / 64] |= uint64_t{1} << (cpu % 64);
}

int ProcessorAffinity::Current() { return sched_getcpu(); }

bool ProcessorAffinity::KeepOff(std::vector<std::thread>& threads, int cpu) const {
  if (!Allowed(cpu) || cpu >= CPU_SETSIZE) return false;
  cpu_set_t others;
  CPU_ZERO(&others);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (c != cpu && Allowed(c)) CPU_SET(c, &others);
  // If `cpu` is the sole processor allowed, the threads keep their affinity and the caller gets
  // false.
  if (CPU_COUNT(&others) == 0) return false;
  for (std::thread& t : threads) pthread_setaffinity_np(t.native_handle(), sizeof others, &others);
  return true;
}

}  // namespace tessal
