// Frame composition with one water per 1920x1080 monitor side by side on one frame, each
// made as the saver makes it: the wall time of a whole frame and the CPU of each water,
// so that several monitors can be set against one measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core/wave/water_set.h"

namespace {

void BM_MonitorsCompose(benchmark::State& state) {
  const int32_t monitors = int32_t(state.range(0)), w = 1920, h = 1080;
  const int32_t width = w * monitors;
  std::vector<uint32_t> master(size_t(width) * h), display(master.size());
  for (size_t i = 0; i < master.size(); ++i) master[i] = uint32_t(i * 2654435761u);
  const tessal::ConstPixelView photo(master.data(), width, h, width);
  tessal::WaterSet set;
  std::vector<std::unique_ptr<tessal::Water>> waters;
  for (int32_t m = 0; m < monitors; ++m) {
    const tessal::PixelRect area{m * w, 0, w, h};
    waters.push_back(tessal::Water::OfPhotograph(area, photo));
    waters.back()->BuildDistTable();
  }
  set.SetWaters(std::move(waters));
  set.SetFrame({display.data(), width, h, width});
  set.Clock().Values().Swell = 15;
  set.CountStats(true);
  for (auto _ : state) {
    set.ComposeFrame();
    benchmark::ClobberMemory();
  }
  const tessal::ComposeStats& s = set.Stats();
  double cpu = 0;
  for (double c : s.cpuSeconds) cpu += c;
  state.counters["wall_us"] = s.wallSeconds * 1e6 / double(s.frames);
  state.counters["cpu_us_per_monitor"] = cpu * 1e6 / double(s.frames) / monitors;
}

BENCHMARK(BM_MonitorsCompose)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
