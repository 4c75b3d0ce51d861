#pragma once
// The cdaudio device's time texts: a disc position or length as the current time
// format writes it, and a position text read back to a sector. Pure: no drive, no
// thread, only the disc's track table.
//
// Three formats: "msf" (minutes:seconds:frames of the whole disc, counted from the
// 2-second lead-in, so the first sector is 00:02:00), "tmsf" (track:minutes:seconds:
// frames inside a track) and milliseconds (from the lead-in too). A frame is one
// sector, 1/75 s.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tessal::mci {

inline constexpr int32_t kFramesPerSecond = 75;  // CD sectors per second
inline constexpr int32_t kLeadIn = 150;          // 2 s before the first sector in absolute times

struct CdTrack {
  int number = 0;
  int32_t start = 0;  // first sector
  int32_t end = 0;    // one past the last sector
  bool audio = true;
};

enum class TimeFormat { Msf, Tmsf, Milliseconds };

// The track holding `sector`; the last track for a sector at or past the disc's end;
// nullptr before the first track or in a gap.
const CdTrack* TrackAt(const std::vector<CdTrack>& tracks, int32_t sector);
const CdTrack* TrackNumber(const std::vector<CdTrack>& tracks, long number);

std::string FormatPosition(TimeFormat format, const std::vector<CdTrack>& tracks, int32_t sector);
std::string FormatLength(TimeFormat format, int32_t sectors);
// A position text of `format`: the sector (at least the first track's start), or an
// error code when it is not one (kBadInteger), lies outside the disc (kOutOfRange) or
// there is no disc (kDeviceNotReady).
std::variant<int32_t, uint32_t> ParsePosition(TimeFormat format, const std::vector<CdTrack>& tracks,
                                              const std::string& text);

}  // namespace tessal::mci
