#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "media/cd_time.h"
#include "media/mci_errors.h"

namespace tessal::mci {
namespace {

// Three tracks, the last a data track, and a gap before the second.
const std::vector<CdTrack> kDisc = {
    {1, 0, 4500, true},        // 0:00 to 1:00
    {2, 4600, 9100, true},     // 100 sectors of gap first
    {3, 9100, 9175, false},
};

TEST(CdTime, PositionsWrittenInEachFormat) {
  struct Case {
    TimeFormat format;
    int32_t sector;
    const char* text;
  };
  const Case cases[] = {
      {TimeFormat::Msf, 0, "00:02:00"},            // the lead-in counts
      {TimeFormat::Msf, 74, "00:02:74"},
      {TimeFormat::Msf, 4350, "01:00:00"},
      {TimeFormat::Msf, 99 * 4500 + 4499 - 150, "99:59:74"},
      {TimeFormat::Tmsf, 0, "01:00:00:00"},
      {TimeFormat::Tmsf, 4499, "01:00:59:74"},
      {TimeFormat::Tmsf, 4600, "02:00:00:00"},     // a track counts from its own start
      {TimeFormat::Tmsf, 4550, "01:00:00:00"},     // in the gap: no track
      {TimeFormat::Tmsf, 9175, "03:00:01:00"},     // the disc's end: the last track
      {TimeFormat::Milliseconds, 0, "2000"},
      {TimeFormat::Milliseconds, 1, "2013"},       // rounded down
      {TimeFormat::Milliseconds, -150, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPosition(c.format, kDisc, c.sector), c.text)
        << static_cast<int>(c.format) << " sector " << c.sector;
  }
}

TEST(CdTime, LengthsHaveNoLeadIn) {
  EXPECT_EQ(FormatLength(TimeFormat::Msf, 9175), "02:02:25");
  EXPECT_EQ(FormatLength(TimeFormat::Tmsf, 75), "00:01:00");
  EXPECT_EQ(FormatLength(TimeFormat::Milliseconds, 75), "1000");
  EXPECT_EQ(FormatLength(TimeFormat::Milliseconds, 0), "0");
}

TEST(CdTime, PositionTextsReadBack) {
  struct Case {
    TimeFormat format;
    const char* text;
    std::variant<int32_t, uint32_t> want;
  };
  const Case cases[] = {
      {TimeFormat::Msf, "00:02:00", int32_t{0}},
      {TimeFormat::Msf, "1", int32_t{4350}},             // missing fields are zero
      {TimeFormat::Msf, "00:00:00", int32_t{0}},         // the lead-in: the first sector
      {TimeFormat::Msf, "02:04:25", int32_t{9175}},      // the disc's end itself
      {TimeFormat::Msf, "02:04:26", kOutOfRange},
      {TimeFormat::Msf, "00:60:00", kOutOfRange},
      {TimeFormat::Msf, "00:00:75", kOutOfRange},
      {TimeFormat::Msf, "100:00:00", kOutOfRange},
      {TimeFormat::Msf, "1:2:3:4", kBadInteger},         // one field too many
      {TimeFormat::Msf, "", kBadInteger},
      {TimeFormat::Msf, "1::2", kBadInteger},
      {TimeFormat::Msf, "-1", kBadInteger},
      {TimeFormat::Msf, " 1", kBadInteger},
      {TimeFormat::Msf, "1234567890", kBadInteger},      // longer than any position
      {TimeFormat::Tmsf, "2", int32_t{4600}},
      {TimeFormat::Tmsf, "02:00:01:05", int32_t{4680}},
      {TimeFormat::Tmsf, "4", kOutOfRange},              // no such track
      {TimeFormat::Tmsf, "0", kOutOfRange},
      {TimeFormat::Tmsf, "1:0:60:0", kOutOfRange},
      {TimeFormat::Tmsf, "1:2:3:4:5", kBadInteger},
      {TimeFormat::Milliseconds, "2000", int32_t{0}},
      {TimeFormat::Milliseconds, "14000", int32_t{900}},
      {TimeFormat::Milliseconds, "0", int32_t{0}},
      {TimeFormat::Milliseconds, "1:0", kBadInteger},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePosition(c.format, kDisc, c.text), c.want)
        << static_cast<int>(c.format) << " \"" << c.text << "\"";
  }
  EXPECT_EQ(ParsePosition(TimeFormat::Msf, {}, "00:02:00"),
            (std::variant<int32_t, uint32_t>{kDeviceNotReady}));
}

// What a position reads as in msf and tmsf reads back as that position.
TEST(CdTime, MsfAndTmsfRoundTrip) {
  for (int32_t sector : {0, 1, 74, 75, 4499, 4600, 4601, 9099, 9100, 9175}) {
    for (TimeFormat f : {TimeFormat::Msf, TimeFormat::Tmsf}) {
      EXPECT_EQ(ParsePosition(f, kDisc, FormatPosition(f, kDisc, sector)),
                (std::variant<int32_t, uint32_t>{sector}))
          << static_cast<int>(f) << " sector " << sector;
    }
  }
}

}  // namespace
}  // namespace tessal::mci
