#include "core/wave/wave_variants.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessal {

namespace {

#if defined(__x86_64__) || defined(__i386__)
#define TESSAL_WAVE_X86 1
#endif

// One row of a block: 64 bytes as a single value, so the compiler moves it in the widest
// registers the variant has (one load and one store with AVX-512) and loads each row
// before it stores it.
typedef uint32_t Row64 __attribute__((vector_size(64), aligned(4), may_alias));
constexpr int32_t kRowPixels = sizeof(Row64) / sizeof(uint32_t);  // also one cache line

// Copies one row strip of w pixels: whole 64-byte rows, the last one ending at the
// strip's end (it may cover pixels already copied, with the same values).
[[gnu::always_inline]] inline void CopyStrip(uint32_t* d, const uint32_t* s, int32_t w) {
  if (w < kRowPixels) {
    std::memcpy(d, s, static_cast<size_t>(w) * sizeof(uint32_t));
    return;
  }
  const int32_t last = w - kRowPixels;
  for (int32_t i = 0; i < last; i += kRowPixels)
    *reinterpret_cast<Row64*>(d + i) = *reinterpret_cast<const Row64*>(s + i);
  *reinterpret_cast<Row64*>(d + last) = *reinterpret_cast<const Row64*>(s + last);
}

// The same frame drawn in the photograph's row order: grid row by grid row, and within
// one, row k of every block from left to right, then row k + 1. The photograph is then
// read row after row, which the cache's prefetcher follows. When every block moves as
// far across as down, this gives the queued order's result: two blocks that overlap
// with different moves are always met in the queued order (a block that moved less
// than its left neighbour covers it from a later row), and blocks with equal moves put
// the same photograph pixel where they overlap. For the same reason neighbours with
// equal moves are one strip here: row k of all of them is a single copy.
// Inlined into each variant below, so each is compiled for its own instruction set.
[[gnu::always_inline]] inline void GridRows(const uint32_t* gridStart, const uint32_t* below,
                                            const PlacedBlock* blocks, int32_t gridRows,
                                            uint32_t* display, int64_t ds, int32_t dw,
                                            const uint32_t* master, int64_t ms) {
  for (int32_t g = 0; g < gridRows; ++g) {
    const PlacedBlock* first = blocks + gridStart[g];
    const PlacedBlock* last = blocks + gridStart[g + 1];
    // The Display rows the next grid row is the first to reach were last written a frame
    // ago and have left the near caches: fetch them while this grid row is drawn. Only
    // the view's own width of each row (in a wider frame the rest is another monitor's).
    int64_t aheadRow = below[g], aheadColumn = 0;
    const int64_t aheadEnd = g + 1 < gridRows ? below[g + 1] : aheadRow;
    for (int32_t k = 0; k < kBlockSide; ++k) {
      for (const PlacedBlock* p = first; p != last; ++p) {
        if (aheadRow < aheadEnd) {
          const uint32_t* ahead = display + aheadRow * ds + aheadColumn;
          __builtin_prefetch(ahead, 1, 2);
          __builtin_prefetch(ahead + kRowPixels, 1, 2);
          aheadColumn += 2 * kRowPixels;
          if (aheadColumn >= dw) {
            aheadColumn = 0;
            ++aheadRow;
          }
        }
        const int32_t r = k - p->k0;
        if (static_cast<uint32_t>(r) >= static_cast<uint32_t>(p->h)) continue;
        uint32_t* d = display + p->dst + r * ds;
        const uint32_t* s = master + p->src + r * ms;
        if (p->w == kRowPixels)
          *reinterpret_cast<Row64*>(d) = *reinterpret_cast<const Row64*>(s);
        else
          CopyStrip(d, s, p->w);
      }
    }
  }
}

#define TESSAL_GRID_ROWS_ARGS                                                              \
  const uint32_t *gridStart, const uint32_t *below, const PlacedBlock *blocks,             \
      int32_t gridRows, uint32_t *display, int64_t ds, int32_t dw, const uint32_t *master,   \
      int64_t ms
#define TESSAL_GRID_ROWS_CALL gridStart, below, blocks, gridRows, display, ds, dw, master, ms

void GridRowsBaseline(TESSAL_GRID_ROWS_ARGS) { GridRows(TESSAL_GRID_ROWS_CALL); }
#if TESSAL_WAVE_X86
__attribute__((target("avx2"))) void GridRowsAvx2(TESSAL_GRID_ROWS_ARGS) {
  GridRows(TESSAL_GRID_ROWS_CALL);
}
__attribute__((target("avx512f"))) void GridRowsAvx512(TESSAL_GRID_ROWS_ARGS) {
  GridRows(TESSAL_GRID_ROWS_CALL);
}
#endif

}  // namespace

std::string_view WaveVariantName(WaveVariant variant) {
  switch (variant) {
    case WaveVariant::Plain: return "plain";
    case WaveVariant::Baseline: return "baseline";
    case WaveVariant::Avx2: return "avx2";
    case WaveVariant::Avx512: return "avx512f";
  }
  return "plain";
}

std::optional<WaveVariant> WaveVariantNamed(std::string_view name) {
  for (WaveVariant v :
       {WaveVariant::Plain, WaveVariant::Baseline, WaveVariant::Avx2, WaveVariant::Avx512})
    if (name == WaveVariantName(v)) return v;
  return std::nullopt;
}

bool WaveVariantRuns(WaveVariant variant) {
  switch (variant) {
    case WaveVariant::Plain:
    case WaveVariant::Baseline: return true;
#if TESSAL_WAVE_X86
    case WaveVariant::Avx2: return __builtin_cpu_supports("avx2");
    case WaveVariant::Avx512: return __builtin_cpu_supports("avx512f");
#else
    default: return false;
#endif
  }
  return false;
}

std::vector<WaveVariant> RunnableWaveVariants() {
  std::vector<WaveVariant> out;
  for (WaveVariant v :
       {WaveVariant::Plain, WaveVariant::Baseline, WaveVariant::Avx2, WaveVariant::Avx512})
    if (WaveVariantRuns(v)) out.push_back(v);
  return out;
}

WaveVariant BestWaveVariant() { return RunnableWaveVariants().back(); }

WaveVariant WaveVariantFromEnvironment() {
  const char* asked = std::getenv("TESSAL_WAVE_VARIANT");
  if (asked == nullptr || *asked == '\0') return BestWaveVariant();
  const std::optional<WaveVariant> v = WaveVariantNamed(asked);
  if (v && WaveVariantRuns(*v)) return *v;
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true))
    std::fprintf(stderr,
                 v ? "tessal: TESSAL_WAVE_VARIANT=%s does not run on this processor; using %s\n"
                   : "tessal: TESSAL_WAVE_VARIANT=%s is none of plain, baseline, avx2, avx512f; "
                     "using %s\n",
                 asked, std::string(WaveVariantName(BestWaveVariant())).c_str());
  return BestWaveVariant();
}

void CopyGridRows(WaveVariant variant, TESSAL_GRID_ROWS_ARGS) {
#if TESSAL_WAVE_X86
  if (variant == WaveVariant::Avx512) return GridRowsAvx512(TESSAL_GRID_ROWS_CALL);
  if (variant == WaveVariant::Avx2) return GridRowsAvx2(TESSAL_GRID_ROWS_CALL);
#else
  (void)variant;
#endif
  GridRowsBaseline(TESSAL_GRID_ROWS_CALL);
}

}  // namespace tessal
