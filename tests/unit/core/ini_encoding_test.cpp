// Which text form a settings file's bytes are in, and the way back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/settings/ini_encoding.h"

namespace tessal::ini {
namespace {

using std::string_literals::operator""s;

// Each row is decoded and then encoded again, and the bytes must come out as they went in. A row
// without a form stops after the first check, since it has no text to compare.
TEST(IniEncoding, TellsTheFormsApartAndRefusesBrokenUtf16) {
  struct Case {
    const char* what;
    // Rows that hold NUL bytes carry the s suffix, because a plain literal turned into std::string
    // would end at its first NUL.
    std::string bytes;
    std::optional<FileForm> form;  // nullopt: no valid text
    // A UTF-16 byte order mark stays in the text as EF BB BF. The form is kUtf16Le with or without
    // a mark, so this is what tells EncodeFile to write FF FE again. Code page 932 bytes are
    // handed over unconverted.
    std::string text;
  } const cases[] = {
      {"code page 932", "[Section]\r\n\x8D\xC5\x91\xE5= 1\r\n", FileForm::kCp932, "[Section]\r\n\x8D\xC5\x91\xE5= 1\r\n"},
      {"plain ASCII", "[Section]\n", FileForm::kCp932, "[Section]\n"},
      {"UTF-8", "[S]\n最大=1\n", FileForm::kUtf8, "[S]\n最大=1\n"},
      {"UTF-16 LE with a mark", "\xFF\xFE[\0S\0]\0\n\0"s, FileForm::kUtf16Le, "\xEF\xBB\xBF[S]\n"},
      {"UTF-16 BE with a mark", "\xFE\xFF\0[\0S\0]\0\n"s, FileForm::kUtf16Be, "\xEF\xBB\xBF[S]\n"},
      {"UTF-16 LE without a mark", "[\0S\0]\0\n\0\x00\x67=\0"s, FileForm::kUtf16Le, "[S]\n最=" },
      {"UTF-16 BE without a mark", "\0[\0S\0]\0\n"s, FileForm::kUtf16Be, "[S]\n"},
      {"a surrogate pair", "\xFF\xFE\x3D\xD8\x0A\xDE"s, FileForm::kUtf16Le, "\xEF\xBB\xBF\xF0\x9F\x98\x8A"},
      {"a lone surrogate", "\xFF\xFE[\0\x3D\xD8]\0"s, std::nullopt, ""},
      {"an odd length after the mark", "\xFF\xFE[\0S"s, std::nullopt, ""},
      {"NULs only are no UTF-16", "\0\0\0\0"s, FileForm::kCp932, "\0\0\0\0"s},
      {"mostly non-ASCII with NULs is no UTF-16", "\x8D\0\x91\xE5\x82\xCC"s, FileForm::kCp932, "\x8D\0\x91\xE5\x82\xCC"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = DecodeFile(c.bytes);
    ASSERT_EQ(got.has_value(), c.form.has_value());
    if (!got) continue;
    EXPECT_EQ(got->form, *c.form);
    EXPECT_EQ(got->text, c.text);
    EXPECT_EQ(EncodeFile(got->form, got->text), c.bytes);
  }
  // Text that is no UTF-8 has no UTF-16 form.
  EXPECT_EQ(EncodeFile(FileForm::kUtf16Le, "\xFF"), std::nullopt);
}

}  // namespace
}  // namespace tessal::ini
