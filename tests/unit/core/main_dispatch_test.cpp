/*
 * Checks which calls a start makes for a given argument string, in what order and with which end
 * status. The doubles of StartupFixture write to one log, which Join turns into a single line, so
 * a call too many, too few or out of order fails the comparison. Some tests go through RunMain;
 * those that need their own lock or mode windows call DispatchMode directly and catch Ended
 * themselves, because a mode that ends the process leaves by that exception.
 */
#include <gtest/gtest.h>

#include "doubles/startup_fixture.h"
#include "core/startup/mode_dispatch.h"

namespace tessal::test {
namespace {

std::string Join(const Log& log) {
  std::string s;
  for (const auto& e : log) s += (s.empty() ? "" : " | ") + e;
  return s;
}

// Both searches are expected even when the first caption is already found, as the test with an
// open window shows.
const std::string kFind = "find Tessal_Main | find Tessalの設定";
// The four settings in the order they are read. A preview start has none of them in its log, while
// a start with an unknown letter reads them before it ends with 2.
const std::string kLoad = "read 最大のうねり | read BGM区分 | read BGMﾘﾋﾟｰﾄ | read BGMﾌｧｲﾙ";

struct DispatchCase {
  friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << "\"" << c.arguments << "\""; }
  std::string arguments;
  // The starts made through RunMain log no lock entry; the lock test below builds its own TessalB
  // to see them.
  std::string calls;  // the whole log of the start
  int status;         // -1: Main returned
};

class MainDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(MainDispatch, RunsExactlyTheCallsOfItsMode) {
  StartupFixture f;
  f.process.arguments = GetParam().arguments;
  EXPECT_EQ(f.RunMain(), GetParam().status);
  EXPECT_EQ(Join(f.log), GetParam().calls);
}

// Hiding the cursor and the SPI call belong to the letter S only. A start without arguments opens
// the same saver window with neither.
const std::string kSaverHidden =
    kFind + " | " + kLoad + " | ShowCursor FALSE | SPI 97 -1 null 0 | saver window";

// The first character is skipped whatever it is, so "xP" is a preview and " s" is the saver. "s"
// alone has no second character, counts as an unknown mode and ends with 2.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainDispatch,
    ::testing::Values(
        DispatchCase{"/s", kSaverHidden, -1}, DispatchCase{"/S", kSaverHidden, -1},
        DispatchCase{"-s", kSaverHidden, -1},
        // Only the second character counts; what follows it is not looked at.
        DispatchCase{"/saver now", kSaverHidden, -1},
        DispatchCase{"", kFind + " | " + kLoad + " | saver window", -1},
        DispatchCase{"/p 1234", kFind + " | preview /p 1234", -1},
        DispatchCase{"-P", kFind + " | preview -P", -1},
        DispatchCase{"xP", kFind + " | preview xP", -1},
        DispatchCase{"/p 99999999999", kFind + " | preview /p 99999999999", -1},
        DispatchCase{"/c", kFind + " | " + kLoad + " | settings dialog | end 0", 0},
        DispatchCase{"/c:1234", kFind + " | " + kLoad + " | settings dialog | end 0", 0},
        DispatchCase{"/C", kFind + " | " + kLoad + " | settings dialog | end 0", 0},
        DispatchCase{"s", kFind + " | " + kLoad + " | end 2", 2},
        DispatchCase{"/a", kFind + " | " + kLoad + " | end 2", 2},
        DispatchCase{"/x", kFind + " | " + kLoad + " | end 2", 2},
        DispatchCase{" s", kSaverHidden, -1}));

TEST(MainDispatch, AnOpenSaverOrDialogEndsEveryStartQuietly) {
  for (const char* caption : {"Tessal_Main", "Tessalの設定"}) {
    for (const char* arguments : {"/s", "", "/c", "/p 1234", "/a"}) {
      StartupFixture f;
      // The set holds captions in code page 932, the form in which the search passes them, so the
      // literal must be converted to be found.
      f.windows.open.insert(Utf8ToCp932(caption));
      f.process.arguments = arguments;
      EXPECT_EQ(f.RunMain(), 0) << caption << " / " << arguments;
      // A second settings start brings the open dialog to the front.
      const bool front = std::string(arguments) == "/c" && std::string(caption) == "Tessalの設定";
      // Only a settings start that meets the open dialog adds the front call. The same start
      // meeting the saver window ends like the others.
      EXPECT_EQ(Join(f.log), kFind + (front ? " | front 4660" : "") + " | end 0") << caption << " / " << arguments;
    }
  }
}

// The lock comes before the window search: the saver and the dialog keep it, the other
// modes only look whether it is free; held by another start, every start ends quietly.
TEST(MainDispatch, TheLockComesFirstAndAHeldOneEndsEveryStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"/s", "lock"}, {"", "lock"}, {"/c", "lock"}, {"/p 1234", "lock probe"}, {"/a", "lock probe"}};
  for (const bool held : {false, true}) {
    for (const auto& [arguments, how] : cases) {
      StartupFixture f;
      // This TessalB is handed the instance double, whose lock entries then show up in the log.
      TessalB b{{f.windows, f.system, f.cursor, f.profile, f.process, &f.instance}};
      f.instance.heldElsewhere = held;
      f.process.arguments = arguments;
      try {
        DispatchMode(b, f.modes);
      } catch (const Ended&) {
      }
      // Only the beginning of the log is compared here, because what follows a free lock depends
      // on the mode.
      const std::string start = std::string(how) + " | " + (held ? "" : kFind);
      EXPECT_EQ(Join(f.log).substr(0, start.size()), start) << arguments;
      if (held) {
        // A settings start looks for the dialog to bring to the front (none is open here).
        const std::string look = std::string(arguments) == "/c" ? " | find Tessalの設定" : "";
        EXPECT_EQ(Join(f.log), std::string(how) + look + " | end 0");
      }
    }
  }
}

// The names are compared as raw bytes here, while the joined log shows them as UTF-8. The size
// check comes first, since the two index reads rely on it.
TEST(MainDispatch, SearchesByTheCaptionsInCodePage932) {
  StartupFixture f;
  f.process.arguments = "/a";
  f.RunMain();
  ASSERT_EQ(f.windows.captions.size(), 2u);
  EXPECT_EQ(f.windows.captions[0], "Tessal_Main");
  EXPECT_EQ(f.windows.captions[1], "Tessal\x82\xCC\x90\xDD\x92\xE8");
}

// The check sits inside the mode call itself: seen starts at 0 and becomes 42 only if the profile
// was read before the window opened.
TEST(MainDispatch, SettingsAreLoadedBeforeTheWindowOpens) {
  for (const char* arguments : {"/s", "", "/c"}) {
    StartupFixture f;
    f.profile.Set("最大のうねり", "42");
    f.process.arguments = arguments;
    // The mode window sees the loaded record.
    struct Check : ModeWindows {
      TessalB* b;
      int16_t seen = 0;
      void RunPreview(std::string_view) override {}
      void ShowSettingsModal() override { seen = b->Settings().MaxSwell; }
      void LoadSaver() override { seen = b->Settings().MaxSwell; }
    } modes;
    // Must be set before DispatchMode, since the overrides read the settings through this pointer.
    modes.b = &f.b;
    try {
      DispatchMode(f.b, modes);
    } catch (const Ended&) {
    }
    EXPECT_EQ(modes.seen, 42) << arguments;
  }
}

// The flag arrives as its bitwise complement, with true counting as -1: false goes out as -1 and
// true as 0.
TEST(SetSaverStopped, PassesTheComplementOfTheFlag) {
  StartupFixture f;
  f.b.SetSaverStopped(false);
  f.b.SetSaverStopped(true);
  EXPECT_EQ(Join(f.log), "SPI 97 -1 null 0 | SPI 97 0 null 0");
}

// Characters are counted, not bytes: あ takes three bytes in UTF-8, yet the letter of "あs" is S. A
// text shorter than two characters gives an empty letter, and é comes back unchanged.
TEST(ModeLetter, IsTheSecondCharacterInUpperCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},     {"s", ""},     {"/s", "S"},        {"-P", "P"},  {"/c:12", "C"},
      {"xp", "P"},  {"/1", "1"},   {"あs", "S"},        {"/é", "é"}, {"//", "/"},
  };
  for (const auto& [text, letter] : cases) EXPECT_EQ(ModeLetter(text), letter) << text;
}

}  // namespace
}  // namespace tessal::test
