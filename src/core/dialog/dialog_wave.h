#pragma once
// DialogPreview: the water-wave picture of the settings dialog (Tessal_P): tables and one frame on
// 8-bit palette indices. Qt-free: the dialog hands in the two index buffers (rows of `stride`
// bytes).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessal {

class DialogPreview {
 public:
  // The largest phase the 16-bit counter holds.
  static constexpr int kPhaseLimit = 32767;

  // Table building from the inner size of the preview box in pixels. False when a
  // value does not fit its 16-bit slot (the tables are then left empty).
  bool BuildTables(double innerWidth, double innerHeight);

  // (whole part of r * 5 + 3) / 10 as a 32-bit float: 0.3, 0.4, 0.5, 0.6 or 0.7.
  static float WaveFreqFromRandom(double r);
  void SetWaveFreq(float waveFreq);
  float WaveFreq() const { return waveFreq_; }

  // The phase advance and the sine table of the next frame, without drawing it.
  void StepPhase();
  // One frame: the phase step, then every byte of dst (the padding included) taken
  // from src. Both buffers are `stride` × `height` bytes. False, and nothing drawn,
  // when the buffers do not fit the tables.
  bool DoTessal(uint8_t* dst, const uint8_t* src, int stride, int height);

  // round(15 × sin(float(i − phase) × waveFreq)), ties to even: one sine entry.
  static int16_t SineEntry(int i, int phase, float waveFreq);
  // Where a destination pixel reads from under the current sine table: its distance
  // from the centre, shifted by that distance's sine entry, mirrored at the left edge,
  // and moved back by CentreY past FoldLimit.
  int SourceColumn(int x, int y) const;

  int16_t CentreX() const { return centreX_; }
  int16_t CentreY() const { return centreY_; }
  int16_t FoldLimit() const { return foldLimit_; }
  int16_t MaxDist() const { return maxDist_; }
  int16_t PreviewDist(int x, int y) const { return dist_[static_cast<size_t>(y) * rowLen_ + x]; }
  const std::vector<int16_t>& PreviewSine() const { return sine_; }
  int16_t PreviewPhase() const { return phase_; }
  void SetPreviewPhase(int16_t phase) { phase_ = phase; }
  // The phase distance the counter jumps back by at its limit (see StepPhase).
  int WrapShift() const { return wrapShift_; }

 private:
  bool FitsBuffers(int stride, int height) const;
  void BuildRows(int stride, int height);
  void FillSine();
  void DrawRowPair(int dy, uint8_t* dst, const uint8_t* src, int stride, int height);
  // The 16-column blocks of one row pair; the columns done, or -1 when a block needs
  // the column-by-column form.
  int DrawBlocks(const uint8_t* mins, const uint8_t* offsets, const uint8_t* sUp, uint8_t* dUp,
                 const uint8_t* sDown, uint8_t* dDown) const;

  int16_t centreX_ = 0, centreY_ = 0, foldLimit_ = 0, maxDist_ = 0;
  size_t rowLen_ = 0;              // CentreX + 1
  std::vector<int16_t> dist_;      // (CentreX + 1) × (CentreY + 1), row y first
  std::vector<int16_t> sine_;      // 0 .. MaxDist
  int16_t phase_ = 0;
  float waveFreq_ = 0.0f;
  // The phase sine_ was last filled for (-1: none): one phase on, the table is the
  // same table moved up by one entry with one new sine at the front.
  int sinePhase_ = -1;
  int wrapShift_ = kPhaseLimit;

  // Per buffer geometry, for each |y − CentreY|: the distance of every column, split in
  // blocks of 16 columns as each block's smallest distance and the offsets from it (a
  // block spans at most 16 distances, so its shifts are one 16-entry table look-up).
  int rowsStride_ = -1, rowsHeight_ = -1;
  std::vector<uint8_t> distRows_;     // (CentreY + 1) × stride
  std::vector<uint8_t> distOffset_;   // the same, minus the block's smallest distance
  std::vector<uint8_t> blockMin_;     // (CentreY + 1) × blocks
  // Per block of 16 columns: how its columns are found and where its 48-byte source
  // window starts. Near: neither mirrored nor folded; far: all folded; straddle: the
  // fold starts inside it; mirror: at the left edge. Other blocks go column by column.
  struct Block {
    enum Kind : uint8_t { kColumns, kNear, kFar, kStraddle, kMirror } kind = kColumns;
    int window = 0;
    int threshold = 0;  // straddle: window indices above it fold
  };
  std::vector<Block> blocks_;
  std::vector<int8_t> sine8_;         // sine_ as bytes, padded for 16-byte loads
  bool simd_ = false;
};

}  // namespace tessal
