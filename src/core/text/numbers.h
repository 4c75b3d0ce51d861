#pragma once
// Number rules shared by the whole program: 16-bit Integer and 32-bit Long values,
// conversions that round half to even and fail on overflow, and the number texts of
// the settings file and the list boxes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessal {

// Round to the nearest integer, ties to even (the result is still a double).
double RoundHalfEven(double value);

// Real to Integer / Long: round half to even; nullopt when the result does not fit
// (or the value is not finite).
std::optional<int16_t> ToInteger(double value);
std::optional<int32_t> ToLong(double value);

// Integer and Long arithmetic that fails instead of wrapping.
std::optional<int16_t> Add16(int16_t a, int16_t b);
std::optional<int16_t> Sub16(int16_t a, int16_t b);
std::optional<int16_t> Mul16(int16_t a, int16_t b);
std::optional<int32_t> Add32(int32_t a, int32_t b);
std::optional<int32_t> Mul32(int32_t a, int32_t b);

// A plain decimal text: blanks around it, an optional sign, digits and an optional
// fraction (".5", "5." and "-2.25" are numbers; "", "abc", "1e3", "5 5" are not).
std::optional<double> ParseDecimal(std::string_view text);

// A UTF-8 text with its full-width forms made narrow, as Unicode's compatibility
// normalisation (NFKC) makes them: U+FF01..U+FF5E become the ASCII characters they
// stand for ("１２" -> "12", "－３" -> "-3") and the ideographic space a blank. What a
// Japanese input method types in full-width mode thus reads as the number it shows.
// Every other character, and any byte that is not UTF-8, is kept as it is.
std::string NarrowFullWidth(std::string_view utf8);

// Settings number text, read: full-width forms made narrow, then ParseDecimal,
// rounded down, must fit 16 bits.
std::optional<int16_t> ReadNumberText(std::string_view text);

// Settings number text, written: a blank before a value of 0 or more, a minus sign
// before a negative one (30 -> " 30", -3 -> "-3").
std::string WriteNumberText(int32_t value);

// The "##" format: the digits without leading zeros, the empty text for 0.
std::string FormatHash2(int32_t value);

// The leading number of a text, 0 when it has none: leading blanks skipped, reading
// stops at the first character that cannot belong to the number ("12abc" -> 12,
// "Error:263" -> 0, "  -7" -> -7, "1.5e2x" -> 150).
double LeadingNumber(std::string_view text);

}  // namespace tessal
