/*
 * Converts between disc sectors and the text of the three time formats, keeping no state of its
 * own. Formatting splits a frame count into colon-separated fields, adding the lead-in for
 * disc-wide positions. Parsing goes the other way: it splits the text into numbers, checks their
 * ranges, turns them into a sector and then fits that to the disc's track table.
 */
#include "media/cd_time.h"

#include <algorithm>
#include <cstdio>

#include "media/mci_errors.h"

namespace tessal::mci {

namespace {

std::string TwoDigits(long v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02ld", v);
  return b;
}

std::string Msf(int32_t frames) {
  // Minutes are not wrapped into hours: 4650 frames give 01:02:00.
  return TwoDigits(frames / (60 * kFramesPerSecond)) + ":" +
         TwoDigits(frames / kFramesPerSecond % 60) + ":" + TwoDigits(frames % kFramesPerSecond);
}

// "a:b:c" fields of at most `maxFields` plain decimal numbers.
bool SplitFields(const std::string& text, size_t maxFields, std::vector<long>& out) {
  out.clear();
  size_t i = 0;
  while (true) {
    size_t j = text.find(':', i);
    std::string f = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    // An empty field fails, so "", "1::2" and "1:" are all rejected. Nine digits fit even a 32-bit
    // long, so stol cannot throw.
    if (f.empty() || f.size() > 9 || !std::all_of(f.begin(), f.end(), [](char c) {
          return c >= '0' && c <= '9';
        }))
      return false;
    out.push_back(std::stol(f));
    if (out.size() > maxFields) return false;
    if (j == std::string::npos) return true;
    i = j + 1;
  }
}

}  // namespace

const CdTrack* TrackAt(const std::vector<CdTrack>& tracks, int32_t sector) {
  for (const CdTrack& t : tracks) {
    if (sector >= t.start && sector < t.end) return &t;
  }
  if (!tracks.empty() && sector >= tracks.back().end) return &tracks.back();
  return nullptr;
}

const CdTrack* TrackNumber(const std::vector<CdTrack>& tracks, long number) {
  for (const CdTrack& t : tracks) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

std::string FormatPosition(TimeFormat format, const std::vector<CdTrack>& tracks, int32_t sector) {
  switch (format) {
    case TimeFormat::Milliseconds:
      return std::to_string((static_cast<long long>(sector) + kLeadIn) * 1000 / kFramesPerSecond);
    case TimeFormat::Tmsf: {
      const CdTrack* t = TrackAt(tracks, sector);
      // An empty table, a gap or a sector before the first track has no track to count from.
      if (t == nullptr) return "01:00:00:00";
      return TwoDigits(t->number) + ":" + Msf(sector - t->start);
    }
    case TimeFormat::Msf:
    default:
      return Msf(sector + kLeadIn);
  }
}

std::string FormatLength(TimeFormat format, int32_t sectors) {
  // A length has no starting point, so no lead-in is added, and Tmsf shares the
  // minutes:seconds:frames form.
  if (format == TimeFormat::Milliseconds)
    return std::to_string(static_cast<long long>(sectors) * 1000 / kFramesPerSecond);
  return Msf(sectors);
}

std::variant<int32_t, uint32_t> ParsePosition(TimeFormat format, const std::vector<CdTrack>& tracks,
                                              const std::string& text) {
  // The back() and front() calls below need at least one track.
  if (tracks.empty()) return kDeviceNotReady;
  const int32_t discEnd = tracks.back().end;
  std::vector<long> f;
  int32_t sector = 0;
  switch (format) {
    case TimeFormat::Milliseconds: {
      if (!SplitFields(text, 1, f)) return kBadInteger;
      sector = static_cast<int32_t>(f[0] * kFramesPerSecond / 1000) - kLeadIn;
      break;
    }
    case TimeFormat::Tmsf: {
      if (!SplitFields(text, 4, f)) return kBadInteger;
      // Omitted trailing fields count as zero, so "3" is the start of track 3.
      f.resize(4, 0);
      if (f[2] >= 60 || f[3] >= kFramesPerSecond || f[1] > 99) return kOutOfRange;
      const CdTrack* t = TrackNumber(tracks, f[0]);
      if (t == nullptr) return kOutOfRange;
      sector = t->start + static_cast<int32_t>((f[1] * 60 + f[2]) * kFramesPerSecond + f[3]);
      break;
    }
    case TimeFormat::Msf:
    default: {
      if (!SplitFields(text, 3, f)) return kBadInteger;
      f.resize(3, 0);
      if (f[1] >= 60 || f[2] >= kFramesPerSecond || f[0] > 99) return kOutOfRange;
      // "1:2" becomes 62 * 75 - 150 = sector 4500.
      sector = static_cast<int32_t>((f[0] * 60 + f[1]) * kFramesPerSecond + f[2]) - kLeadIn;
      break;
    }
  }
  // A time inside the lead-in, such as "0", comes out negative and is raised to the first track's
  // start.
  sector = std::max(sector, tracks.front().start);
  // The end itself, one past the last sector, is accepted.
  if (sector > discEnd) return kOutOfRange;
  return sector;
}

}  // namespace tessal::mci
