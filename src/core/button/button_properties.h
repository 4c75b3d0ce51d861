#pragma once
// PropertyStore: the container's property store of the push button (Tessal.Command): named values
// of mixed types in which a container keeps the settings of each control of a window's design.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessal {

// A font object as the store keeps it. Weight is 100 to 900 (400 normal, 700 bold);
// the character set is the Windows one (128 Shift_JIS, 0 ANSI, 1 default).
struct StoredFont {
  std::string name;
  double size = 9.0;  // points
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int charset = 1;
  friend bool operator==(const StoredFont&, const StoredFont&) = default;
};

// Booleans, 8/16/32-bit integers, reals, texts (UTF-8) and fonts.
using PropertyValue = std::variant<bool, uint8_t, int16_t, int32_t, double, std::string, StoredFont>;

// Values equal in the store's sense: numbers by value (a Boolean true is -1), a number and
// a text when the text reads as the same number, texts exactly, fonts field by field.
bool PropertyValuesEqual(const PropertyValue& a, const PropertyValue& b);

// Conversions of a read value to the type of its target; nullopt when the value cannot
// be converted or does not fit. Reals round half to even.
std::optional<bool> ToBooleanValue(const PropertyValue& v);
std::optional<uint8_t> ToByteValue(const PropertyValue& v);
std::optional<int16_t> ToIntegerValue(const PropertyValue& v);
std::optional<int32_t> ToLongValue(const PropertyValue& v);
std::optional<std::string> ToTextValue(const PropertyValue& v);
std::optional<StoredFont> ToFontValue(const PropertyValue& v);

class PropertyStore {
 public:
  // The stored value of `name` (any letter case), or `defaultValue` when none is stored.
  PropertyValue ReadProperty(std::string_view name, const PropertyValue& defaultValue) const;
  // Stores `value` under `name` unless it equals `defaultValue`; then any stored entry of
  // that name is dropped, so a later read gives the default again.
  void WriteProperty(std::string_view name, const PropertyValue& value,
                     const PropertyValue& defaultValue);
  // Stores a value as it stands (a container filling the store from a saved design).
  void Put(std::string_view name, const PropertyValue& value);

  bool Contains(std::string_view name) const;
  const PropertyValue* Find(std::string_view name) const;
  bool Remove(std::string_view name);
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::map<std::string, PropertyValue, NoCaseLess> entries_;
};

}  // namespace tessal
