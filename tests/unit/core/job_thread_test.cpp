#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/threads/job_thread.h"

namespace tessal {
namespace {

using namespace std::chrono_literals;

// A gate a job waits at until the test opens it; shared, so a job left waiting when
// its JobThread has gone still waits on a live gate.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  void Wait() {
    std::unique_lock lk(m);
    cv.wait(lk, [&] { return open; });
  }
  void Open() {
    std::lock_guard lk(m);
    open = true;
    cv.notify_all();
  }
};

TEST(JobThread, RunsJobsInOrderAndTheLastOneAtTheEnd) {
  auto order = std::make_shared<std::vector<int>>();
  {
    JobThread t;
    t.SetLast([order] { order->push_back(99); }, 5s);
    for (int i = 0; i < 5; ++i) t.Post([order, i] { order->push_back(i); });
  }
  EXPECT_EQ(*order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
}

// A job that never comes back holds neither the ticks (they are dropped, not piled up)
// nor the end, which waits only as long as it was told.
TEST(JobThread, AJobThatHangsHoldsNothing) {
  auto gate = std::make_shared<Gate>();
  auto ticks = std::make_shared<std::atomic<int>>(0);
  const auto start = std::chrono::steady_clock::now();
  {
    JobThread t;
    t.SetLast([] {}, 50ms);
    t.Post([gate] { gate->Wait(); });
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(t.PostIfIdle([ticks] { ++*ticks; }));
    EXPECT_FALSE(t.WaitIdle(10ms));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  gate->Open();
  EXPECT_EQ(*ticks, 0);
}

TEST(JobThread, ATickIsTakenWhenTheThreadIsIdle) {
  auto ticks = std::make_shared<std::atomic<int>>(0);
  JobThread t;
  t.SetLast([] {}, 5s);
  ASSERT_TRUE(t.PostIfIdle([ticks] { ++*ticks; }));
  ASSERT_TRUE(t.WaitIdle(5s));
  EXPECT_TRUE(t.PostIfIdle([ticks] { ++*ticks; }));
  ASSERT_TRUE(t.WaitIdle(5s));
  EXPECT_EQ(*ticks, 2);
}

}  // namespace
}  // namespace tessal
