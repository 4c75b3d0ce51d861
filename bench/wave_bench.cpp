// Frame composition of the saver's wave beside a plain memcpy of a whole frame's bytes
// (the memory-bandwidth floor), and the distance table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/wave/wave_loop.h"

namespace {

// `shift` pixels of room before Display: both buffers come from separate page-aligned
// allocations, so without it their pixels share the low 12 address bits.
struct Frame {
  Frame(int32_t width, int32_t height, size_t room = 0)
      : w(width), h(height), shift(room), master(size_t(width) * size_t(height)),
        display(master.size() + shift) {
    for (size_t i = 0; i < master.size(); ++i) master[i] = uint32_t(i * 2654435761u);
  }
  tessal::PixelView M() { return {master.data(), w, h, w}; }
  tessal::PixelView D() { return {display.data() + shift, w, h, w}; }
  // The whole frame's bytes in one plain copy: the floor the composition is set against.
  void CopyWhole() { std::memcpy(display.data(), master.data(), master.size() * 4); }
  int32_t w, h;
  size_t shift;
  std::vector<uint32_t> master, display;
};

// The wave for a frame, mid-cycle: shifts in both directions.
tessal::WaveAnimation MidCycleWave(const Frame& f) {
  tessal::WaveAnimation wave(f.w, f.h);
  wave.BuildDistTable();
  wave.Values().Swell = 15;
  return wave;
}

void BM_Compose(benchmark::State& state) {
  Frame f(int32_t(state.range(0)), int32_t(state.range(1)), size_t(state.range(2)));
  tessal::WaveAnimation wave = MidCycleWave(f);
  for (auto _ : state) {
    wave.ComposeFrame(f.M(), f.D());
    benchmark::DoNotOptimize(f.display.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.w * f.h * 4);
}

void BM_Memcpy(benchmark::State& state) {
  Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
  for (auto _ : state) {
    f.CopyWhole();
    benchmark::DoNotOptimize(f.display.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.w * f.h * 4);
}

// The two frame by frame in one loop: the machine's other work then weighs on both alike,
// so their ratio holds still when the separate figures drift. The copy goes to a buffer
// of its own, so that it warms nothing the composition then uses.
void BM_ComposeBesideMemcpy(benchmark::State& state) {
  Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
  tessal::WaveAnimation wave = MidCycleWave(f);
  std::vector<uint32_t> copy(f.master.size());
  double composeSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), f.master.data(), f.master.size() * 4);
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    wave.ComposeFrame(f.M(), f.D());
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    copySeconds += std::chrono::duration<double>(t1 - t0).count();
    composeSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["memcpy_us"] = copySeconds * 1e6 / double(state.iterations());
  state.counters["ratio"] = composeSeconds / copySeconds;
}

void BM_BuildDistTable(benchmark::State& state) {
  tessal::DistTable t;
  for (auto _ : state) {
    t.Build(int32_t(state.range(0)), int32_t(state.range(1)), tessal::kBlockStep);
    benchmark::DoNotOptimize(t.Column(0));
  }
}

// As the running saver sees it: after each frame the X server, on another core, reads
// Display into its screen, and the next frame comes a refresh later. Display's lines are
// then held by that core and the near caches have cooled, so the same-run memcpy is
// measured under the same conditions. Only the frame itself is timed.
class ScreenReader {
 public:
  explicit ScreenReader(const std::vector<uint32_t>& display)
      : display_(display), screen_(display.size()), thread_([this] { Run(); }) {}
  ~ScreenReader() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Has the frame read, then waits out the rest of a 60 Hz refresh.
  void Present() {
    std::unique_lock<std::mutex> lock(m_);
    ++asked_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return done_ == asked_; });
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || asked_ != done_; });
      if (stop_) return;
      std::memcpy(screen_.data(), display_.data(), display_.size() * sizeof(uint32_t));
      done_ = asked_;
      cv_.notify_all();
    }
  }
  const std::vector<uint32_t>& display_;
  std::vector<uint32_t> screen_;
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t asked_ = 0, done_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

template <typename Step>
void TimeShownFrames(benchmark::State& state, Frame& f, Step step) {
  ScreenReader reader(f.display);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    reader.Present();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.w * f.h * 4);
}

void BM_ComposeShown(benchmark::State& state) {
  Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
  tessal::WaveAnimation wave = MidCycleWave(f);
  TimeShownFrames(state, f, [&] { wave.ComposeFrame(f.M(), f.D()); });
}

void BM_MemcpyShown(benchmark::State& state) {
  Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
  TimeShownFrames(state, f, [&] { f.CopyWhole(); });
}

#define SIZES Args({1024, 768})->Args({1920, 1080})->Args({3840, 2160})
// The third argument is Display's shift against Master in pixels (512: half a page).
BENCHMARK(BM_Compose)
    ->Args({1024, 768, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 512})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeBesideMemcpy)->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeShown)->Args({1920, 1080})->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyShown)->Args({1920, 1080})->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDistTable)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
