// One frame of the dialog's wave preview on the built-in picture, beside a plain copy
// of the same bytes: the ratio between the two is the figure that counts.
#include <benchmark/benchmark.h>

#include <QtCore/QFile>

#include <cstring>
#include <span>

#include "resources_init.h"
#include "core/dialog/dialog_wave.h"
#include "core/pixels/palette_picture.h"

namespace {

// The picture is decoded once, on the first call, and kept for the whole run. Both benchmarks call
// this before their timed loop, so loading never counts towards a frame. A failed open or decode
// aborts the run.
const tessal::PalettePicture& Picture() {
  static const tessal::PalettePicture picture = [] {
    tessal::InitResources();
    QFile f(":/tessal/dialog.gif");
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray bytes = f.readAll();
    auto p = tessal::DecodeGif(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    if (!p) std::abort();
    return *p;
  }();
  return picture;
}

void BM_DoTessal(benchmark::State& state) {
  const auto& p = Picture();
  tessal::DialogPreview preview;
  preview.BuildTables(p.width, p.height);
  // The benchmark argument counts tenths, since ranges hold integers only: 3 gives 0.3 and 7 gives
  // 0.7.
  preview.SetWaveFreq(static_cast<float>(state.range(0)) / 10);
  std::vector<uint8_t> dst(p.indices.size());
  for (auto _ : state) {
    preview.DoTessal(dst.data(), p.indices.data(), p.stride, p.height);
    // Together with the clobber below, this makes the compiler treat the written pixels as used,
    // so it cannot drop the work.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dst.size()));
}
BENCHMARK(BM_DoTessal)->DenseRange(3, 7);

void BM_Memcpy(benchmark::State& state) {
  const auto& p = Picture();
  std::vector<uint8_t> dst(p.indices.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), p.indices.data(), dst.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // Counted exactly as in BM_DoTessal, so the two bytes-per-second figures divide directly into
  // the ratio.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dst.size()));
}
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
