/*
 * Keeps named values of mixed types and converts them to the type a reader wants. Comparison and
 * the numeric conversions go through AsNumber, so a Boolean, an integer, a real and a numeric text
 * can stand for one another; fonts match only fonts. WriteProperty uses that comparison to leave
 * defaults out of the map, so a reader has to pass the same default to get the value back.
 * Conversions report failure as nullopt and leave the fallback to the caller.
 */
#include "core/button/button_properties.h"

#include <cmath>
#include <cstdio>

#include "core/text/numbers.h"

namespace tessal {

namespace {

// Folds ASCII letters only; the bytes of other UTF-8 characters pass unchanged and so compare
// exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The value as a number: Booleans are -1 and 0; texts count when they read as a number.
std::optional<double> AsNumber(const PropertyValue& v) {
  struct Visitor {
    std::optional<double> operator()(bool b) const { return b ? -1.0 : 0.0; }
    std::optional<double> operator()(uint8_t x) const { return x; }
    std::optional<double> operator()(int16_t x) const { return x; }
    std::optional<double> operator()(int32_t x) const { return x; }
    std::optional<double> operator()(double x) const { return x; }
    std::optional<double> operator()(const std::string& s) const { return ParseDecimal(s); }
    std::optional<double> operator()(const StoredFont&) const { return std::nullopt; }
  };
  return std::visit(Visitor{}, v);
}

bool IsText(const PropertyValue& v) { return std::holds_alternative<std::string>(v); }
bool IsFont(const PropertyValue& v) { return std::holds_alternative<StoredFont>(v); }

}  // namespace

bool PropertyValuesEqual(const PropertyValue& a, const PropertyValue& b) {
  // Fonts are settled first, because they have no numeric value for the comparison below.
  if (IsFont(a) || IsFont(b)) {
    return IsFont(a) && IsFont(b) && std::get<StoredFont>(a) == std::get<StoredFont>(b);
  }
  if (IsText(a) && IsText(b)) return std::get<std::string>(a) == std::get<std::string>(b);
  // At least one side is a number: compare by value.
  auto x = AsNumber(a);
  auto y = AsNumber(b);
  // A text that does not read as a number equals no number. Two texts never get here, so "1" and
  // "1.0" differ from each other although both equal the number 1.
  return x && y && *x == *y;
}

std::optional<bool> ToBooleanValue(const PropertyValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* s = std::get_if<std::string>(&v)) {
    // The words are tried before the number; a text such as "5" falls through and counts as true
    // because it is not zero.
    if (EqualNoCase(*s, "true")) return true;
    if (EqualNoCase(*s, "false")) return false;
  }
  if (auto n = AsNumber(v)) return *n != 0;
  return std::nullopt;
}

std::optional<uint8_t> ToByteValue(const PropertyValue& v) {
  auto n = AsNumber(v);
  // NaN would pass both range tests below, and casting it to an integer is undefined.
  if (!n || !std::isfinite(*n)) return std::nullopt;
  const double r = RoundHalfEven(*n);
  // The range applies to the rounded value: 255.4 becomes 255 and fits, 255.5 becomes 256 and does
  // not. A Boolean true is -1 and is refused.
  if (r < 0 || r > 255) return std::nullopt;
  return static_cast<uint8_t>(r);
}

std::optional<int16_t> ToIntegerValue(const PropertyValue& v) {
  auto n = AsNumber(v);
  if (!n) return std::nullopt;
  return ToInteger(*n);
}

std::optional<int32_t> ToLongValue(const PropertyValue& v) {
  auto n = AsNumber(v);
  if (!n) return std::nullopt;
  return ToLong(*n);
}

std::optional<std::string> ToTextValue(const PropertyValue& v) {
  struct Visitor {
    std::optional<std::string> operator()(bool b) const { return b ? "True" : "False"; }
    std::optional<std::string> operator()(uint8_t x) const { return std::to_string(x); }
    std::optional<std::string> operator()(int16_t x) const { return std::to_string(x); }
    std::optional<std::string> operator()(int32_t x) const { return std::to_string(x); }
    std::optional<std::string> operator()(double x) const {
      char buf[32];
      // Fifteen significant digits hide the binary tail, so 0.1 gives "0.1", and %g drops trailing
      // zeros, so 9.0 gives "9". The longest result fits well within the buffer.
      std::snprintf(buf, sizeof buf, "%.15g", x);
      return std::string(buf);
    }
    std::optional<std::string> operator()(const std::string& s) const { return s; }
    std::optional<std::string> operator()(const StoredFont&) const { return std::nullopt; }
  };
  return std::visit(Visitor{}, v);
}

std::optional<StoredFont> ToFontValue(const PropertyValue& v) {
  if (auto* f = std::get_if<StoredFont>(&v)) return *f;
  return std::nullopt;
}

// Orders names by folded bytes, a shorter name before a longer one that starts with it. Names
// differing only in ASCII case are the same key. It has to stay a strict ordering, or the map's
// lookups break.
bool PropertyStore::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char x = Fold(a[i]);
    const char y = Fold(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

PropertyValue PropertyStore::ReadProperty(std::string_view name,
                                          const PropertyValue& defaultValue) const {
  if (const PropertyValue* v = Find(name)) return *v;
  return defaultValue;
}

void PropertyStore::WriteProperty(std::string_view name, const PropertyValue& value,
                                  const PropertyValue& defaultValue) {
  // The comparison crosses types: a 16-bit 12 equals a default of 12.0 and is not stored, so a
  // later read returns the default with the default's own type.
  if (PropertyValuesEqual(value, defaultValue)) {
    Remove(name);
    return;
  }
  Put(name, value);
}

void PropertyStore::Put(std::string_view name, const PropertyValue& value) {
  // An existing entry keeps the spelling of its first name and only its value changes. The key
  // string is built just for a new name.
  auto it = entries_.find(name);
  if (it != entries_.end()) {
    it->second = value;
  } else {
    entries_.emplace(std::string(name), value);
  }
}

bool PropertyStore::Contains(std::string_view name) const { return Find(name) != nullptr; }

// The pointer refers into the map: it stays valid while other entries come and go, a Put to the
// same name changes the value behind it, and Remove leaves it dangling.
const PropertyValue* PropertyStore::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

bool PropertyStore::Remove(std::string_view name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

}  // namespace tessal
