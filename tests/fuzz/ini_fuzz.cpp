// The INI reader and writer on arbitrary file contents: nothing may crash, what a write
// puts in must read back while the other keys keep their values, and a file's text form
// (UTF-16 included) is written back as it was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings/ini_encoding.h"
#include "core/settings/ini_text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const char* const section = "Section";
  const char* const keys[] = {"\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8",  // MaxSwell
                              "BGM\x8B\xE6\x95\xAA", "BGM\xD8\xCB\xDF\xB0\xC4",
                              "BGM\xCC\xA7\xB2\xD9"};
  for (const char* k : keys) (void)tessal::ini::FindValue(content, section, k);

  const auto before = tessal::ini::FindValue(content, section, keys[1]);
  const auto written = tessal::ini::SetValue(content, section, keys[0], " 42");
  Check(written.has_value());
  Check(tessal::ini::FindValue(*written, section, keys[0]) == std::optional<std::string>("42"));
  Check(tessal::ini::FindValue(*written, section, keys[1]) == before);
  // Writing the same value again changes nothing.
  Check(tessal::ini::SetValue(*written, section, keys[0], " 42") == written);

  // A file that decodes comes back byte for byte in its own form.
  if (const auto file = tessal::ini::DecodeFile(content))
    Check(tessal::ini::EncodeFile(file->form, file->text) == std::optional<std::string>(content));
  return 0;
}
