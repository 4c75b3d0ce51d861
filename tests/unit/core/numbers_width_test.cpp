// Full-width forms read as the narrow characters they stand for, before a number is read.
#include <gtest/gtest.h>

#include <string>

#include "core/dialog/dialog_logic.h"
#include "core/text/numbers.h"

namespace tessal {
namespace {

TEST(NarrowFullWidth, MakesTheFullWidthFormsNarrowAndKeepsEverythingElse) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"１２", "12"},
      {"０１２３４５６７８９", "0123456789"},
      {"－３．５", "-3.5"},
      {"＋７", "+7"},
      {"　８　", " 8 "},
      {"ＡＺａｚ！～", "AZaz!~"},
      {"曲目１", "曲目1"},             // other characters stay
      {"ｷｬﾝｾﾙ", "ｷｬﾝｾﾙ"},              // half-width katakana are not full-width forms
      {"\xEF\xBC", "\xEF\xBC"},        // a cut sequence is kept as bytes
      {"\xEF\xBC\x80", "\xEF\xBC\x80"},  // U+FF00, just below the range
      {"\xEF\xBD\x9F", "\xEF\xBD\x9F"},  // U+FF5F, just above it
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NarrowFullWidth(c.in), c.out) << c.in;
}

TEST(NarrowFullWidth, NumbersFromTheRepeatBoxAndTheFileReadFullWidthDigits) {
  EXPECT_EQ(RepeatFromText("１２", 5), 12);
  EXPECT_EQ(RepeatFromText("　３．５　", 5), 4);  // half to even
  EXPECT_EQ(RepeatFromText("９９９９９", 5), 5);  // too large: kept
  EXPECT_EQ(RepeatFromText("１２ａ", 5), 0);
  EXPECT_EQ(ReadNumberText("４５"), std::optional<int16_t>(45));
  EXPECT_EQ(ReadNumberText("－０．５"), std::optional<int16_t>(-1));
  EXPECT_EQ(ReadNumberText("４ ５"), std::nullopt);
}

}  // namespace
}  // namespace tessal
