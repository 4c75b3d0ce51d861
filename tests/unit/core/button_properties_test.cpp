// The property store's rules: defaults not stored, numbers against text defaults,
// names in any letter case, missing entries read as their default; and the read
// conversions the button relies on.
#include <gtest/gtest.h>

#include "core/button/button_properties.h"

namespace tessal {
namespace {

TEST(PropertyStore, ValueEqualToItsDefaultIsNotStored) {
  struct Case {
    PropertyValue value, def;
    bool stored;
  };
  const Case cases[] = {
      {true, true, false},
      {false, true, true},
      {uint8_t{1}, std::string("1"), false},
      {uint8_t{0}, std::string("1"), true},
      {int32_t{0}, std::string("0"), false},
      {int32_t{255}, std::string("0"), true},
      {int16_t{1}, std::string("1"), false},
      {int16_t{1}, std::string(" 1.0"), false},
      {std::string("Command"), std::string("Command"), false},
      {std::string("command"), std::string("Command"), true},
      {std::string("1"), std::string("1.0"), true},  // two texts compare as texts
      {StoredFont{"A", 9, 400}, StoredFont{"A", 9, 400}, false},
      {StoredFont{"A", 9, 700}, StoredFont{"A", 9, 400}, true},
      {int32_t{0}, std::string("abc"), true},
  };
  int i = 0;
  for (const Case& c : cases) {
    PropertyStore s;
    s.WriteProperty("X", c.value, c.def);
    EXPECT_EQ(s.Contains("X"), c.stored) << "case " << i++;
  }
}

TEST(PropertyStore, NamesMatchInAnyCaseAndMissingGivesDefault) {
  PropertyStore s;
  s.Put("caption", std::string("OK"));
  EXPECT_EQ(std::get<std::string>(s.ReadProperty("Caption", std::string("Command1"))), "OK");
  EXPECT_EQ(std::get<std::string>(s.ReadProperty("CAPTION", std::string("d"))), "OK");
  EXPECT_EQ(std::get<std::string>(s.ReadProperty("Font", std::string("d"))), "d");
  s.WriteProperty("CAPTION", std::string("Cancel"), std::string("Command"));
  EXPECT_EQ(s.Size(), 1u);
  EXPECT_EQ(std::get<std::string>(s.ReadProperty("caption", std::string())), "Cancel");
  // Writing the default drops what was there, so the next read gives the default.
  s.WriteProperty("Caption", std::string("Command"), std::string("Command"));
  EXPECT_TRUE(s.Empty());
}

TEST(PropertyStore, ReadConversions) {
  EXPECT_EQ(ToByteValue(std::string("1")), uint8_t{1});
  EXPECT_EQ(ToByteValue(std::string("2.5")), uint8_t{2});
  EXPECT_FALSE(ToByteValue(std::string("300")));
  EXPECT_FALSE(ToByteValue(int16_t{-1}));
  EXPECT_FALSE(ToByteValue(true));  // True is -1
  EXPECT_EQ(ToIntegerValue(std::string("1")), int16_t{1});
  EXPECT_FALSE(ToIntegerValue(int32_t{40000}));
  EXPECT_EQ(ToLongValue(std::string("0")), int32_t{0});
  EXPECT_FALSE(ToLongValue(std::string("abc")));
  EXPECT_EQ(ToBooleanValue(std::string("False")), false);
  EXPECT_EQ(ToBooleanValue(int16_t{-1}), true);
  EXPECT_EQ(ToBooleanValue(std::string("0")), false);
  EXPECT_FALSE(ToBooleanValue(std::string("maybe")));
  EXPECT_EQ(ToTextValue(int32_t{12}), "12");
  EXPECT_FALSE(ToTextValue(StoredFont{}));
  EXPECT_FALSE(ToFontValue(std::string("Arial")));
}

}  // namespace
}  // namespace tessal
