/*
 * Pins down the number and code page conversions with inputs and exact results, mostly at the
 * points where an answer changes: halves, the 16 and 32 bit limits, malformed text. Two kinds of
 * rounding stand side by side: ToInteger and ToLong take halves to even, ReadNumberText rounds
 * down. A value that does not fit comes back as nullopt, not wrapped. The Cp932 tests compare raw
 * bytes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/text/cp932.h"
#include "core/text/numbers.h"

namespace tessal {
namespace {

// The limit applies after rounding: 32767.5 goes to the even 32768 and fails, while -32768.5 goes
// to the even -32768 and fits.
TEST(Numbers, ConversionsRoundHalfToEvenAndFailOnOverflow) {
  struct Case { double in; std::optional<int16_t> out; };
  const Case cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {16.5, 16}, {17.5, 18},
      {32767.4, 32767}, {32767.5, std::nullopt}, {-32768.5, -32768}, {-32768.6, std::nullopt},
      {NAN, std::nullopt}, {INFINITY, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ToInteger(c.in), c.out) << c.in;
  EXPECT_EQ(ToLong(2147483647.4), 2147483647);
  EXPECT_EQ(ToLong(2147483647.5), std::nullopt);
  EXPECT_EQ(ToLong(-2147483648.5), -2147483647 - 1);
  EXPECT_EQ(ToLong(99999999999.0), std::nullopt);
}

TEST(Numbers, CheckedArithmetic) {
  EXPECT_EQ(Add16(32767, 1), std::nullopt);
  EXPECT_EQ(Add16(1070, 5), 1075);
  EXPECT_EQ(Sub16(-32768, 1), std::nullopt);
  EXPECT_EQ(Mul16(1, 500), 500);
  // 50000 is beyond 32767.
  EXPECT_EQ(Mul16(100, 500), std::nullopt);
  EXPECT_EQ(Add32(2147483647, 1), std::nullopt);
  EXPECT_EQ(Mul32(65536, 32768), std::nullopt);
}

// Rounding down holds below zero too: -0.5 gives -1, and -32768.5 would give -32769, which does
// not fit. Blanks may surround the number, but anything else left over, an exponent included,
// rejects the whole text.
TEST(Numbers, SettingsNumberTextRead) {
  struct Case { const char* in; std::optional<int16_t> out; };
  const Case cases[] = {
      {" 35", 35}, {"35", 35}, {"35.9", 35}, {"  35  ", 35}, {"-0.5", -1}, {"-3", -3},
      {"+7", 7}, {".5", 0}, {"5.", 5}, {"abc", std::nullopt}, {"", std::nullopt},
      {"99999", std::nullopt}, {"32767", 32767}, {"-32768", -32768}, {"-32768.5", std::nullopt},
      {"1e3", std::nullopt}, {"3 5", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
      {"35abc", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ReadNumberText(c.in), c.out) << '"' << c.in << '"';
}

TEST(Numbers, TextsWritten) {
  EXPECT_EQ(WriteNumberText(30), " 30");
  EXPECT_EQ(WriteNumberText(0), " 0");
  EXPECT_EQ(WriteNumberText(-3), "-3");
  EXPECT_EQ(FormatHash2(0), "");
  EXPECT_EQ(FormatHash2(7), "7");
  EXPECT_EQ(FormatHash2(12), "12");
  EXPECT_EQ(FormatHash2(-5), "-5");
}

// Unlike ReadNumberText, this takes the longest number at the start and ignores the rest, so
// "1.5e2x" is 150; with no number there it gives 0.
TEST(Numbers, LeadingNumber) {
  struct Case { const char* in; double out; };
  const Case cases[] = {{"12abc", 12}, {"Error:263", 0}, {"  -7", -7}, {"1.5e2x", 150},
                        {"", 0}, {"1234", 1234}, {" 3", 3}, {"e5", 0}, {"4e", 4}, {"-", 0}};
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.in), c.out) << c.in;
}

TEST(Cp932, KeysHaveTheirWindowsBytes) {
  EXPECT_EQ(Utf8ToCp932("最大のうねり"), "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8");
  EXPECT_EQ(Utf8ToCp932("BGM区分"), "BGM\x8B\xE6\x95\xAA");
  EXPECT_EQ(Utf8ToCp932("BGMﾘﾋﾟｰﾄ"), "BGM\xD8\xCB\xDF\xB0\xC4");
  EXPECT_EQ(Utf8ToCp932("BGMﾌｧｲﾙ"), "BGM\xCC\xA7\xB2\xD9");
  // Windows extensions that plain Shift_JIS lacks: circled digit one, NEC row 13.
  EXPECT_EQ(Utf8ToCp932("①"), "\x87\x40");
  EXPECT_EQ(Cp932ToUtf8("\x87\x40"), "①");
}

TEST(Cp932, RoundTripAndReplacement) {
  const std::string text = "Tessalの設定 C:\\Music\\wave.mp3";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
  EXPECT_EQ(Utf8ToCp932("a€b"), "a?b");         // no euro sign in code page 932
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");        // not in code page 932
  // The literal is split because b is a hex digit and would otherwise join the escape.
  EXPECT_EQ(Utf8ToCp932("a\xFF" "b"), "a?b");   // not UTF-8
  EXPECT_EQ(Cp932ToUtf8("a\xA0" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Cp932ToUtf8("ab\x82"), "ab\xEF\xBF\xBD");  // a cut lead byte at the end
  EXPECT_EQ(Cp932ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace tessal
