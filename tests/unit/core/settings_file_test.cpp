/*
 * Runs the settings load, the check of the music file and the reading and writing of single ini
 * values against a fake profile, with real files in a temporary folder where a file's existence
 * matters. Loading and checking are two steps: LoadSettings copies the file name unseen, and
 * CheckMusicFileWith later clears a name that does not open. Keys and plain values pass through
 * code page 932 on the way to the profile, while paths have their own pair of calls that keeps
 * them whole. Writes return 0 or the error number.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <optional>

#include "doubles/startup_fixture.h"
#include "posix/posix_file_store.h"

namespace tessal::test {
namespace {

struct Expected {
  int16_t maxSwell, bgmKind, bgmRepeat;
  bool fileKept;  // BgmFile holds the path read
};

// An empty optional leaves the key out of the profile, whereas an empty string stores the key with
// no value.
struct LoadCase {
  // Googletest finds this by name and prints the case's name on failure instead of the object's
  // bytes.
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }
  const char* name;
  std::optional<std::string> maxSwell, bgmKind, bgmRepeat;
  // "@file" names a file that exists, "@dir" and "@dir\\" the folder; else a path as it stands.
  std::optional<std::string> bgmFile;
  Expected expected;
};

class LoadSettingsTable : public ::testing::TestWithParam<LoadCase> {};

// Sets only the keys the case gives, loads, checks the music file against the real folder and then
// compares the whole outcome. The name is compared twice, because it must survive the load and may
// be cleared only by the check.
TEST_P(LoadSettingsTable, GivesTheStatedRecord) {
  const LoadCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  // Opening for writing and closing at once leaves an empty file, which is enough for a file that
  // has to exist.
  QFile music(dir.filePath("wave.mp3"));
  ASSERT_TRUE(music.open(QIODevice::WriteOnly));
  music.close();

  StartupFixture f;
  if (c.maxSwell) f.profile.Set("最大のうねり", *c.maxSwell);
  if (c.bgmKind) f.profile.Set("BGM区分", *c.bgmKind);
  if (c.bgmRepeat) f.profile.Set("BGMﾘﾋﾟｰﾄ", *c.bgmRepeat);
  std::string path;
  if (c.bgmFile) {
    path = *c.bgmFile == "@file"   ? folder + "/wave.mp3"
           : *c.bgmFile == "@dir"  ? folder + "/"
           : *c.bgmFile == "@dir\\" ? folder + "\\"
                                    : *c.bgmFile;
    f.profile.Set("BGMﾌｧｲﾙ", path);
  }
  f.b.LoadSettings();
  // The load keeps the name as it is; the file is looked at where the music starts.
  EXPECT_EQ(f.b.Settings().BgmFile, c.bgmFile ? path : "");
  PosixFileStore files;
  // A name that does not open is cleared whatever the kind, but only kind 2 falls back to 0; kind
  // 1 stays, as in CdKindWithMissingFile.
  TessalB::CheckMusicFileWith(files, f.b.Settings(), '/');

  const SettingsRecord& s = f.b.Settings();
  EXPECT_EQ(s.MaxSwell, c.expected.maxSwell);
  EXPECT_EQ(s.BgmKind, c.expected.bgmKind);
  EXPECT_EQ(s.BgmRepeat, c.expected.bgmRepeat);
  EXPECT_EQ(s.BgmFile, c.expected.fileKept ? path : "");
  // No case sets a key for these two, so they must hold their defaults whatever else was read.
  EXPECT_EQ(s.PhaseStep, 5);
  EXPECT_EQ(s.SwellHold, 1);
}

using S = std::optional<std::string>;
const S none = std::nullopt;

// A missing or empty value gives the default, 30 for MaxSwell, but an unreadable or too large one
// leaves the field as it was, which is 0 in a new record. Rounding down comes before the limit, so
// "32767.9" is 32767 and fits. The case names become test names, so they must be unique and use
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadSettingsTable,
    ::testing::Values(
        LoadCase{"NoFile", none, none, none, none, {30, 0, 0, false}},
        LoadCase{"BlankThenNumber", S(" 35"), none, none, none, {35, 0, 0, false}},
        LoadCase{"FractionRoundsDown", S("35.9"), S("1.99"), S("3.5"), none, {35, 1, 3, false}},
        LoadCase{"NegativeFractionRoundsDown", S("-0.5"), none, none, none, {-1, 0, 0, false}},
        LoadCase{"NotANumberIsZero", S("abc"), S("1x"), S("e3"), none, {0, 0, 0, false}},
        LoadCase{"EmptyIsTheDefault", S(""), S(""), S(""), S(""), {30, 0, 0, false}},
        LoadCase{"Beyond16BitsIsZero", S("99999"), S("-32769"), S("32768"), none, {0, 0, 0, false}},
        LoadCase{"Edges16Bits", S("32767"), S("-32768"), S("32767.9"), none, {32767, -32768, 32767, false}},
        LoadCase{"FullWidthDigits", S("４５"), S("　１"), S("－１２"), none, {45, 1, -12, false}},
        LoadCase{"NoRangeCheck", S("100"), S("7"), S("-5"), none, {100, 7, -5, false}},
        LoadCase{"BadValueDoesNotSpoilTheOthers", S("35"), S("zwei"), S("4"), none, {35, 0, 4, false}},
        LoadCase{"FileKindWithFile", none, S("2"), none, S("@file"), {30, 2, 0, true}},
        LoadCase{"FileKindWithoutFileKey", none, S("2"), none, none, {30, 0, 0, false}},
        LoadCase{"FileKindWithEmptyFile", none, S("2"), none, S(""), {30, 0, 0, false}},
        LoadCase{"FileKindWithMissingFile", none, S("2"), none, S("/no/such/wave.mp3"), {30, 0, 0, false}},
        LoadCase{"CdKindWithMissingFile", none, S("1"), S("3"), S("C:\\Music\\wave.mp3"), {30, 1, 3, false}},
        LoadCase{"CdKindKeepsAnExistingFile", none, S("1"), none, S("@file"), {30, 1, 0, true}},
        LoadCase{"FolderWithSlash", none, S("2"), none, S("@dir"), {30, 0, 0, false}},
        LoadCase{"FolderWithBackslash", none, S("2"), none, S("@dir\\"), {30, 0, 0, false}},
        LoadCase{"JapanesePath", none, S("2"), none, S("/no/such/音楽.mp3"), {30, 0, 0, false}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LoadSettings, ReadsEveryKeyFromThePathBuiltAfresh) {
  StartupFixture f;
  // Set after the fixture is built, so a path worked out earlier and kept would fail the test.
  f.process.folder = "/srv/saver";
  f.b.LoadSettings();
  ASSERT_EQ(f.profile.paths.size(), 4u);
  for (const auto& p : f.profile.paths) EXPECT_EQ(p, "/srv/saver/Tessal.ini");
}

TEST(LoadSettings, AFailedNumberKeepsTheValueItHadBefore) {
  StartupFixture f;
  // 44 is neither the default 30 nor 0, so the check shows that the field was not touched at all.
  f.b.Settings().MaxSwell = 44;
  f.profile.Set("最大のうねり", "abc");
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, 44);
}

// One slash or backslash after the name does not hide the file, although the separator passed is
// '/'. A folder is not a file, with or without such an ending.
TEST(FileExists, IsTrueOnlyForAFileThatOpens) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath("a.wav"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::string d = dir.path().toStdString();
  const std::pair<std::string, bool> cases[] = {
      {d + "/a.wav", true},   {d + "/a.wav\\", true}, {d + "/a.wav/", true},
      {d, false},             {d + "/", false},       {d + "\\", false},
      {d + "/b.wav", false},  {"", false},            {"\\", false},
  };
  PosixFileStore files;
  for (const auto& [path, exists] : cases) EXPECT_EQ(TessalB::FileExistsWith(files, path, '/'), exists) << path;
}

TEST(GetIniString, ConvertsAtTheCallAndCutsAtNulAnd255Bytes) {
  StartupFixture f;
  f.profile.Set("BGMﾌｧｲﾙ", "/home/ゆき/曲.mp3");
  EXPECT_EQ(f.b.GetIniString("Section", "BGMﾌｧｲﾙ", "x"), "/home/ゆき/曲.mp3");

  // The length is given so that the text after the NUL is stored too, and the literal is split
  // because \034 would be read as a single octal escape.
  f.profile.values[{"Section", "k"}] = std::string("12\0" "34", 5);
  EXPECT_EQ(f.b.GetIniString("Section", "k", "x"), "12");

  f.profile.values[{"Section", "long"}] = std::string(300, 'a');
  EXPECT_EQ(f.b.GetIniString("Section", "long", "x"), std::string(255, 'a'));

  // A missing key gives empty text, not the third argument.
  EXPECT_EQ(f.b.GetIniString("Section", "missing", "x"), "");
}

TEST(PutIniString, WritesCodePage932BytesAndCutsNamesTo128Characters) {
  StartupFixture f;
  f.b.PutIniString("Section", "BGMﾘﾋﾟｰﾄ", " 5", "/p/Tessal.ini");
  f.b.PutIniString("Section", "BGMﾌｧｲﾙ", "", "/p/Tessal.ini");
  // 129 characters in all, so one is cut. The limit counts characters, not bytes: the 128 kept
  // take 129 bytes, and the double-byte character is not split.
  const std::string longKey = std::string(127, 'k') + "区分";
  f.b.PutIniString("Section", longKey, "v", "/p/Tessal.ini");
  ASSERT_EQ(f.profile.writes.size(), 3u);
  EXPECT_EQ(f.profile.writes[0].key, "BGM\xD8\xCB\xDF\xB0\xC4");
  EXPECT_EQ(f.profile.writes[0].value, " 5");
  EXPECT_EQ(f.profile.writes[0].path, "/p/Tessal.ini");
  EXPECT_EQ(f.profile.writes[1].key, "BGM\xCC\xA7\xB2\xD9");
  EXPECT_EQ(f.profile.writes[1].value, "");  // an empty value is written, not deleted
  // 127 letters and the first double-byte character make 128 characters.
  EXPECT_EQ(f.profile.writes[2].key, std::string(127, 'k') + "\x8B\xE6");
}

// A read-only file beside the executable lies beneath the user's: a key the user's
// file lacks comes from it, one the user's file holds (even empty) does not.
TEST(LoadSettings, ReadsTheDefaultsFileForKeysTheUsersFileLacks) {
  // MaxSwell is missing from the user's file, so the 44 beneath shows through. The user's " 0"
  // wins over " 1", and the empty repeat hides the " 7" and gives the default 0.
  StartupFixture f;
  f.process.folder = "/home/u/.config/tessal";
  f.process.defaults = f.profile.defaultsPath = "/opt/tessal/Tessal.ini";
  f.profile.defaultValues[{"Section", Utf8ToCp932("最大のうねり")}] = "44";
  f.profile.defaultValues[{"Section", Utf8ToCp932("BGM区分")}] = " 1";
  f.profile.defaultValues[{"Section", Utf8ToCp932("BGMﾘﾋﾟｰﾄ")}] = " 7";
  f.profile.Set("BGM区分", " 0");
  f.profile.Set("BGMﾘﾋﾟｰﾄ", "");
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, 44);
  EXPECT_EQ(f.b.Settings().BgmKind, 0);
  EXPECT_EQ(f.b.Settings().BgmRepeat, 0);
  // Writes go to the user's file alone.
  EXPECT_EQ(f.b.PutIniString("Section", "BGM区分", " 2", f.b.SettingsPath()), 0);
  ASSERT_EQ(f.profile.writes.size(), 1u);
  EXPECT_EQ(f.profile.writes[0].path, "/home/u/.config/tessal/Tessal.ini");
}

// The first path is 407 bytes long, past the 255 where GetIniString cuts. The second holds é,
// which code page 932 lacks, so a plain conversion would turn it into a question mark.
TEST(IniPath, APathIsNeitherCutNorChangedAndAFailedWriteGivesItsReason) {
  StartupFixture f;
  for (const std::string& path : {"/m/" + std::string(400, 'x') + ".mp3", std::string("/m/Café〜.mp3")}) {
    // Emptied each round, so that writes[0] is the write of this path.
    f.profile.writes.clear();
    EXPECT_EQ(f.b.PutIniPath("Section", "BGMﾌｧｲﾙ", path, "/p/Tessal.ini"), 0);
    ASSERT_EQ(f.profile.writes.size(), 1u);
    // Feeds the stored form back under the key it was written with, so the read below must undo
    // exactly what the write did.
    f.profile.values[{"Section", f.profile.writes[0].key}] = f.profile.writes[0].value;
    EXPECT_EQ(f.b.GetIniPath("Section", "BGMﾌｧｲﾙ", "/p/Tessal.ini"), path);
  }
  // From here the fake profile refuses writes, and both calls must hand its error number on
  // unchanged.
  f.profile.failWith = ENOSPC;
  EXPECT_EQ(f.b.PutIniString("Section", "BGM区分", " 2", "/p/Tessal.ini"), ENOSPC);
  EXPECT_EQ(f.b.PutIniPath("Section", "BGMﾌｧｲﾙ", "/a.mp3", "/p/Tessal.ini"), ENOSPC);
}

TEST(SettingsPath, JoinsTheFolderAndTheNameWithTheSeparator) {
  StartupFixture f;
  f.process.folder = "/home/u/.config/tessal";
  EXPECT_EQ(f.b.SettingsPath(), "/home/u/.config/tessal/Tessal.ini");
}

}  // namespace
}  // namespace tessal::test
