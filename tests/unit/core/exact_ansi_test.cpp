// Text handed to the code page 932 side comes back exactly: what code page 932 holds
// goes as its bytes, anything else in the marked form.
#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "core/text/exact_ansi.h"

namespace tessal {
namespace {

TEST(ExactAnsi, CodePage932TextStaysItsBytesAndEverythingElseComesBackExactly) {
  struct Case {
    std::string text;
    ExactUse use;
    bool plain;  // written as its code page 932 bytes
  };
  const Case cases[] = {
      {"/home/u/wave.mp3", ExactUse::kPath, true},
      {"C:\\Music\\曲目ﾃｽﾄ.mp3", ExactUse::kPath, true},
      {"/m/ー～.mp3", ExactUse::kPath, true},        // U+FF5E, what code page 932 has
      {" 35", ExactUse::kText, true},                // a number text keeps its blank
      {"", ExactUse::kPath, true},
      {"/m/曲〜.mp3", ExactUse::kPath, false},       // U+301C reads back as U+FF5E
      {"/m/Café.mp3", ExactUse::kPath, false},
      {"/m/−‖¬¥.mp3", ExactUse::kPath, false},
      {"/m/简体中文.mp3", ExactUse::kPath, false},
      {"/m/a.mp3 ", ExactUse::kPath, false},         // the reader trims blanks
      {"'/m/a.mp3'", ExactUse::kPath, false},        // and drops surrounding quotes
      {"/m/a\nb.mp3", ExactUse::kPath, false},
      {"<utf-8>/m/a.mp3", ExactUse::kPath, false},   // looks marked: marked again
      {"/m/\xFF\xFE raw.mp3", ExactUse::kPath, false},  // no UTF-8 at all
      {"/m/%41 100%.mp3", ExactUse::kPath, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string ansi = ToExactAnsi(c.text, c.use);
    EXPECT_EQ(FromExactAnsi(ansi), c.text);
    if (c.plain) {
      EXPECT_EQ(ansi, Utf8ToCp932(c.text));
    } else {
      EXPECT_TRUE(IsMarked(ansi)) << ansi;
      // Printable ASCII only: the same bytes in a code page 932 and a UTF-8 file, no
      // blank or quote for a reader or a command line to take apart.
      for (const char ch : ansi) EXPECT_TRUE(ch > 0x20 && ch < 0x7F && ch != '"' && ch != '\'');
    }
  }
  EXPECT_EQ(ToExactAnsi("/m/Café.mp3"), "<utf-8>/m/Caf%C3%A9.mp3");
}

TEST(ExactAnsi, AMarkedFormWithBrokenEscapesKeepsThemAsTheyStand) {
  EXPECT_EQ(FromExactAnsi("<utf-8>/a%4"), "/a%4");
  EXPECT_EQ(FromExactAnsi("<utf-8>/a%zz%41"), "/a%zzA");
  EXPECT_EQ(FromExactAnsi("<UTF-8>/a%41"), "<UTF-8>/a%41");  // the marker is exact
}

TEST(ExactAnsi, ValidUtf8) {
  for (const char* ok : {"", "abc", "é", "〜", "😀"}) EXPECT_TRUE(IsValidUtf8(ok)) << ok;
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\x8D\xC5\x91\xE5"})
    EXPECT_FALSE(IsValidUtf8(bad));
}

}  // namespace
}  // namespace tessal
