#include "core/text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tessal {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

// An iconv conversion descriptor, closed when it goes out of scope.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP932 conversion");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts text, replacing what cannot be converted: `skip` gives the length of the
// offending unit of input, `replacement` what is written in its place.
std::string Convert(const char* to, const char* from, std::string_view in,
                    size_t (*skip)(const char*, size_t), std::string_view replacement) {
  const Iconv conversion(to, from);
  iconv_t cd = conversion.get();
  std::string out;
  out.reserve(in.size() * 2 + 4);
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a cut sequence at the end): replace one unit and go on.
      const size_t n = std::min(left, skip(src, left));
      src += n;
      left -= n;
      out.append(replacement);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

size_t SkipUtf8(const char* p, size_t) { return Utf8Length(static_cast<unsigned char>(*p)); }

size_t SkipCp932(const char* p, size_t left) {
  const auto c = static_cast<unsigned char>(*p);
  const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return lead && left >= 2 ? 2 : 1;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, SkipUtf8, "?"); }

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, SkipCp932, "\xEF\xBF\xBD");
}

}  // namespace tessal
