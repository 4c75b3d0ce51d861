/*
 * Looks up and sets values in settings text held in strings, with no file touched. Two tables
 * drive it: a find row gives content, section and key with the value to expect, a set row gives
 * the content before and after one change. The last test chains both sides, feeding each result of
 * SetValue into the next call and reading the end state with FindValue. The content is treated as
 * bytes, so code page 932 characters, NULs and a byte order mark have rows of their own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/settings/ini_text.h"

namespace tessal {
namespace {

using std::string_literals::operator""s;

struct FindCase {
  // GoogleTest finds this through argument-dependent lookup and prints the row's name, where it
  // would otherwise dump the raw bytes of the struct.
  friend void PrintTo(const FindCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }
  const char* name;
  std::string content;
  std::string section, key;
  // An empty string and nullopt are different results: "A=" holds an empty value, while a missing
  // key, a missing section or a line without an equals sign gives nullopt.
  std::optional<std::string> value;
};

class IniFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(IniFind, Value) {
  const FindCase& c = GetParam();
  EXPECT_EQ(ini::FindValue(c.content, c.section, c.key), c.value);
}

// The first section of a name decides alone: with A only in a second [Section] the answer is
// nullopt. Blanks around a value go first, then one pair of matching quotes, so "a b" loses its
// quotes and "d' keeps them. The NUL row splits its literal before the 5, because \05 in one piece
// would be a single octal escape. The lambda makes the row names part of the test names, so they
// must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFind,
    ::testing::Values(
        FindCase{"Plain", "[Section]\r\nA= 35\r\n", "Section", "A", "35"},
        FindCase{"LfOnly", "[Section]\nA=1\nB=2\n", "Section", "B", "2"},
        FindCase{"NoFinalLineEnd", "[Section]\nA=1", "Section", "A", "1"},
        FindCase{"BlanksAroundEverything", "  [ Section ]  \n\t A \t=\t x y \t\n", "Section", "A", "x y"},
        FindCase{"QuotesDropped", "[Section]\nA=\"a b\"\nB='c'\nC=\"d'\n", "Section", "A", "a b"},
        FindCase{"MismatchedQuotesKept", "[Section]\nC=\"d'\n", "Section", "C", "\"d'"},
        FindCase{"EmptyValue", "[Section]\nA=\n", "Section", "A", ""},
        FindCase{"MissingKey", "[Section]\nA=1\n", "Section", "B", std::nullopt},
        FindCase{"MissingSection", "[Other]\nA=1\n", "Section", "A", std::nullopt},
        FindCase{"KeyInAnotherSection", "[Section]\nB=1\n[Other]\nA=1\n", "Section", "A", std::nullopt},
        FindCase{"NoSectionAtAll", "A=1\nB=2\n", "Section", "A", std::nullopt},
        FindCase{"KeysBeforeTheFirstSection", "A=0\n[Section]\nA=1\n", "Section", "A", "1"},
        FindCase{"DuplicateKeyFirstCounts", "[Section]\nA=1\nA=2\n", "Section", "A", "1"},
        FindCase{"DuplicateSectionFirstCounts", "[Section]\nB=1\n[Section]\nA=2\n", "Section", "A", std::nullopt},
        FindCase{"KeyWithoutEquals", "[Section]\nA\nA 1\n", "Section", "A", std::nullopt},
        FindCase{"LetterCaseIgnored", "[SECTION]\nbgm=1\n", "section", "BGM", "1"},
        FindCase{"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF[Section]\r\nA=5\r\n", "Section", "A", "5"},
        FindCase{"NulInsideValue", "[Section]\nA=3\0" "5\n"s, "Section", "A", "3\0" "5"s},
        FindCase{"EqualsInValue", "[Section]\nA=x=y\n", "Section", "A", "x=y"},
        FindCase{"HeaderWithoutClose", "[Section\nA=1\n", "Section", "A", "1"},
        FindCase{"CommentLineIsNoKey", "[Section]\n;A=1\nA=2\n", "Section", "A", "2"},
        // Code page 932: the second byte of a double-byte character may look like an
        // ASCII letter, ']' or '\'; it is compared as it stands.
        FindCase{"SecondByteNotCaseFolded", "[Section]\n\x83\x41=1\n", "Section", "\x83\x61", std::nullopt},
        FindCase{"SecondByteMatchesItself", "[Section]\n\x83\x41=1\n", "Section", "\x83\x41", "1"},
        FindCase{"SecondByteBracket", "[\x83\x5D]\nA=1\n", "\x83\x5D", "A", "1"},
        FindCase{"BackslashSecondByte", "[Section]\nP=C:\\\x83\x5C\\x\n", "Section", "P", "C:\\\x83\x5C\\x"}),
    [](const auto& p) { return std::string(p.param.name); });

// One change to a text. The section is not a column, since the test passes "Section" for each row.
struct SetCase {
  friend void PrintTo(const SetCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }
  const char* name;
  std::string before;
  std::string key, value;
  // The whole content is compared, so a row also shows that comments, other sections and line ends
  // stay as they were.
  std::optional<std::string> after;  // nullopt: refused
};

class IniSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(IniSet, Content) {
  const SetCase& c = GetParam();
  EXPECT_EQ(ini::SetValue(c.before, "Section", c.key, c.value), c.after);
}

// Added lines follow the line ends already there, and an empty text gets CR LF. A lone CR at the
// very end is completed with LF first: after "[Section]\nA=1\r" the new line still ends in LF like
// the header, while "[X]\r" has no earlier LF and the new section gets CR LF. A replaced line
// takes the caller's spelling of the key, so setting b over B=2 leaves b=3. A line break in the
// value would start a line of its own, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniSet,
    ::testing::Values(
        SetCase{"NewFile", "", "A", " 35", "[Section]\r\nA= 35\r\n"},
        SetCase{"ReplaceInPlace", "; note\r\n[Section]\r\nA=1\r\nB=2\r\n[X]\r\nA=9\r\n", "A", "7",
                "; note\r\n[Section]\r\nA=7\r\nB=2\r\n[X]\r\nA=9\r\n"},
        SetCase{"ReplaceKeepsLfFile", "[Section]\nA=1\nB=2\n", "b", "3", "[Section]\nA=1\nb=3\n"},
        SetCase{"NewKeyAfterLastEntryBeforeBlankLines", "[Section]\nA=1\n\n[X]\nC=1\n", "B", "2",
                "[Section]\nA=1\nB=2\n\n[X]\nC=1\n"},
        SetCase{"NewKeyAtUnterminatedEnd", "[Section]\nA=1", "B", "2", "[Section]\nA=1\nB=2\n"},
        SetCase{"NewKeyAfterFinalLoneCarriageReturn", "[Section]\nA=1\r", "B", "2", "[Section]\nA=1\r\nB=2\n"},
        SetCase{"NewSectionAfterFinalLoneCarriageReturn", "[X]\r", "A", "1", "[X]\r\n[Section]\r\nA=1\r\n"},
        SetCase{"NewKeyInEmptySection", "[Section]\r\n", "B", "2", "[Section]\r\nB=2\r\n"},
        SetCase{"NewSectionAtEnd", "[X]\nC=1", "A", "", "[X]\nC=1\n[Section]\nA=\n"},
        SetCase{"FirstOfDuplicateKeys", "[Section]\nA=1\nA=2\n", "A", "3", "[Section]\nA=3\nA=2\n"},
        SetCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[Section]\nA=1\n", "A", "2", "\xEF\xBB\xBF[Section]\nA=2\n"},
        SetCase{"BinaryBytesKept", "\x01\xFF\0\x80\n[Section]\nA=1\n"s, "A", "2",
                "\x01\xFF\0\x80\n[Section]\nA=2\n"s},
        SetCase{"ValueCutAtNul", "", "A", "ab\0cd"s, "[Section]\r\nA=ab\r\n"},
        SetCase{"LineBreakInValueRefused", "[Section]\nA=1\n", "A", "x\ny=1", std::nullopt},
        SetCase{"CarriageReturnRefused", "", "A", "x\r", std::nullopt},
        SetCase{"EqualsInKeyRefused", "", "A=B", "1", std::nullopt},
        SetCase{"EmptyKeyRefused", "", "", "1", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// B is added, A is replaced in its place and a key in code page 932 bytes is added, each on the
// result of the step before.
TEST(IniSet, WhatIsWrittenReadsBackAndOtherKeysStay) {
  std::string content = "[Section]\nA=1\n";
  // Only the first pair names its type; the braced ones after it take theirs from it. A refused
  // change would make value() throw and fail the test here.
  for (const auto& [k, v] : {std::pair{"B", "/x/y z.mp3"}, {"A", " -3"}, {"\x8D\xC5", " 20"}})
    content = ini::SetValue(content, "Section", k, v).value();
  // The blank of " -3" is written to the text, but FindValue trims it when reading.
  EXPECT_EQ(ini::FindValue(content, "Section", "A"), "-3");
  EXPECT_EQ(ini::FindValue(content, "Section", "B"), "/x/y z.mp3");
  EXPECT_EQ(ini::FindValue(content, "Section", "\x8D\xC5"), "20");
}

}  // namespace
}  // namespace tessal
