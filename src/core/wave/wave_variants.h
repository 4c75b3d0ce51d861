#pragma once
// The wave's fast row copy in one variant per instruction set (baseline, AVX2, AVX-512), and
// the switch that picks one: the best the processor runs, or the one TESSAL_WAVE_VARIANT or
// the caller names. "plain" is the block-by-block composition without the fast copy.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessal {

// A block's side in pixels: the wave moves the photograph in squares of this size, laid
// one pixel short of their side apart (kBlockStep), so neighbours overlap by a pixel.
// The one number to change for another block size.
inline constexpr int32_t kBlockSide = 16;

// Where one block lands, clipped to both surfaces: `h` rows of `w` pixels from
// master.pixels + src to display.pixels + dst, the first of them display row `top`.
// `k0` is its first row that survived the clipping, counted from the block's own top;
// `h` 0 marks a block that is not drawn.
struct PlacedBlock {
  int64_t dst = 0, src = 0;
  int32_t top = 0, w = 0, h = 0;
  int32_t k0 = 0;
};

enum class WaveVariant { Plain, Baseline, Avx2, Avx512 };

// "plain", "baseline", "avx2", "avx512f".
std::string_view WaveVariantName(WaveVariant variant);
std::optional<WaveVariant> WaveVariantNamed(std::string_view name);
// Whether this processor runs the variant.
bool WaveVariantRuns(WaveVariant variant);
// Every variant this processor runs, plain first.
std::vector<WaveVariant> RunnableWaveVariants();
// The fastest variant this processor runs.
WaveVariant BestWaveVariant();
// TESSAL_WAVE_VARIANT when it names a variant this processor runs, else the best one. A name
// that is unknown or not runnable here is reported once on standard error.
WaveVariant WaveVariantFromEnvironment();

// The same frame drawn in the photograph's row order (see wave_variants.cpp) in one of the
// fast variants (not Plain).
void CopyGridRows(WaveVariant variant, const uint32_t* gridStart, const uint32_t* below,
                  const PlacedBlock* blocks, int32_t gridRows, uint32_t* display, int64_t ds,
                  int32_t dw, const uint32_t* master, int64_t ms);

}  // namespace tessal
