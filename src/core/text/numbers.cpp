/*
 * Rounds and range-checks numbers, and reads and writes them as text. A result that does not fit
 * comes back as nullopt. The two text readers differ in strictness: ParseDecimal, on which
 * ReadNumberText builds, takes the whole text or nothing, while LeadingNumber takes what it can
 * from the front and gives 0 when there is no number.
 */
#include "core/text/numbers.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace tessal {

namespace {

// The range is tested after rounding, so for 16 bits 32767.4 fits as 32767, 32767.5 rounds to
// 32768 and fails, and -32768.5 rounds to -32768 and fits. The test must come before the cast,
// which is undefined for a value out of range.
template <typename T>
std::optional<T> RoundToFit(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = RoundHalfEven(value);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}

// Callers widen one operand to 64 bits first, where a sum, difference or product of two 32-bit
// values cannot overflow; only the exact result is tested here.
template <typename T>
std::optional<T> Fit(int64_t v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(v);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double RoundHalfEven(double value) {
  // The default floating-point environment rounds to nearest, ties to even; make sure.
  const int saved = std::fegetround();
  // nearbyint follows the thread's current rounding mode, so the mode is set for the call and put
  // back afterwards. 2.5 gives 2 and 3.5 gives 4.
  if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(value);
  if (saved != FE_TONEAREST) std::fesetround(saved);
  return r;
}

std::optional<int16_t> ToInteger(double value) { return RoundToFit<int16_t>(value); }
std::optional<int32_t> ToLong(double value) { return RoundToFit<int32_t>(value); }

std::optional<int16_t> Add16(int16_t a, int16_t b) { return Fit<int16_t>(int64_t{a} + b); }
std::optional<int16_t> Sub16(int16_t a, int16_t b) { return Fit<int16_t>(int64_t{a} - b); }
std::optional<int16_t> Mul16(int16_t a, int16_t b) { return Fit<int16_t>(int64_t{a} * b); }
std::optional<int32_t> Add32(int32_t a, int32_t b) { return Fit<int32_t>(int64_t{a} + b); }
std::optional<int32_t> Mul32(int32_t a, int32_t b) { return Fit<int32_t>(int64_t{a} * b); }

std::optional<double> ParseDecimal(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  std::string_view t = text.substr(b, e - b);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  double value = 0;
  size_t digits = 0;
  // The value grows as a double, so a long row of digits loses precision instead of overflowing an
  // integer.
  for (; i < t.size() && IsDigit(t[i]); ++i, ++digits) value = value * 10 + (t[i] - '0');
  if (i < t.size() && t[i] == '.') {
    ++i;
    double scale = 0.1;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++digits, scale /= 10) value += (t[i] - '0') * scale;
  }
  // Digits on both sides of the point are counted together: ".5" and "5." pass, while "." and "-"
  // have none and fail. Anything left over, such as the "e3" of "1e3", fails too.
  if (digits == 0 || i != t.size()) return std::nullopt;
  return negative ? -value : value;
}

std::string NarrowFullWidth(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // Both ranges are three-byte sequences: EF BC 81..EF BD 9E, and E3 80 80.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    if (i + 2 < utf8.size() && byte(0) == 0xEF && (byte(1) == 0xBC || byte(1) == 0xBD) &&
        byte(2) >= 0x80 && byte(2) <= 0xBF) {
      // Puts the code point together from the three bytes: EF BC 91 gives 0xF000 | 0xF00 | 0x11 =
      // U+FF11, which the next step maps to 0x31, the digit 1.
      const unsigned cp = 0xF000u | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
      // The byte test above also lets in U+FF00 and U+FF5F..U+FF7F, which have no ASCII
      // counterpart here and are copied unchanged.
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out.push_back(static_cast<char>(cp - 0xFF01 + 0x21));
        i += 3;
        continue;
      }
    }
    if (i + 2 < utf8.size() && byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {
      out.push_back(' ');
      i += 3;
      continue;
    }
    out.push_back(utf8[i++]);
  }
  return out;
}

std::optional<int16_t> ReadNumberText(std::string_view text) {
  const auto v = ParseDecimal(NarrowFullWidth(text));
  if (!v) return std::nullopt;
  // floor goes down for negative values too: "2.9" reads as 2 and "-2.5" as -3.
  const double f = std::floor(*v);
  if (f < -32768.0 || f > 32767.0) return std::nullopt;
  return static_cast<int16_t>(f);
}

// ParseDecimal skips the leading blank, so a value within 16 bits reads back through
// ReadNumberText unchanged.
std::string WriteNumberText(int32_t value) {
  // Appended rather than " " + digits: GCC 12 warns falsely (-Wrestrict) on that at -O3.
  std::string text = value >= 0 ? " " : "";
  text += std::to_string(value);
  return text;
}

std::string FormatHash2(int32_t value) { return value == 0 ? std::string() : std::to_string(value); }

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // The exponent counts only when a digit follows it; otherwise the number ends before the 'e',
    // so "2e+x" gives 2.
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  // strtod needs a terminated string, which a string_view does not promise. Passing only the
  // scanned part also keeps it from reading forms such as hexadecimal: "0x10" gives 0.
  return std::strtod(std::string(text.substr(start, end - start)).c_str(), nullptr);
}

}  // namespace tessal
