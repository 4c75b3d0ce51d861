// The INI functions and LoadSettings on real files on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "core/text/cp932.h"
#include "core/dialog/dialog_logic.h"
#include "core/text/exact_ansi.h"
#include "core/settings/ini_profile.h"
#include "posix/posix_file_store.h"
#include "posix/settings_place.h"
#include "disk_files.h"
#include "doubles/startup_fixture.h"

namespace tessal::test {
namespace {

using std::string_literals::operator""s;

// The file the Windows program writes: code page 932, CRLF.
const std::string kWindowsExample =
    "[Section]\r\n"
    "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8= 35\r\n"
    "BGM\x8B\xE6\x95\xAA= 1\r\n"
    "BGM\xD8\xCB\xDF\xB0\xC4= 3\r\n"
    "BGM\xCC\xA7\xB2\xD9=C:\\Music\\wave.mp3\r\n";

// Reads the same file twice, by one direct lookup and through LoadSettings. The lookup passes its
// key as UTF-8 although the file holds code page 932 bytes, so it works only if the two encodings
// are matched up. The blank after each '=' must not disturb the numbers: " 35" loads as 35.
TEST(SettingsFile, TheWindowsExampleReadsBackWithItsValues) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  EXPECT_EQ(f.b.GetIniString("Section", "BGMﾌｧｲﾙ", f.Ini()), "C:\\Music\\wave.mp3");
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, 35);
  EXPECT_EQ(f.b.Settings().BgmKind, 1);
  EXPECT_EQ(f.b.Settings().BgmRepeat, 3);
  EXPECT_EQ(f.b.Settings().BgmFile, "C:\\Music\\wave.mp3");  // looked at where it plays
  // LoadSettings keeps the path even though nothing exists there. Only this check empties it, so a
  // path must not be judged while it is being loaded.
  TessalB::CheckMusicFileWith(f.files, f.b.Settings(), '/');
  EXPECT_EQ(f.b.Settings().BgmFile, "");  // no such file here
}

// The first save starts without a file, so this also fixes the order of the keys, the CRLF ends
// and the header of a newly made file. The blank after '=' belongs to the value passed in, which
// is why the numbers have one and the music path has none.
TEST(SettingsFile, TheDialogsFourWritesMakeTheWindowsFileByteForByte) {
  FileFixture f;
  f.Save(" 35", " 1", " 3", "C:\\Music\\wave.mp3");
  EXPECT_EQ(ReadBytes(f.Ini()), kWindowsExample);

  // A second save replaces each value in its own line.
  f.Save(" 20", " 2", " 0", "");
  std::string expected = kWindowsExample;
  // The first pair fixes the element type as two const char pointers, and the other braces convert
  // to it. The length of the text to replace is therefore taken through std::string(from).
  for (const auto& [from, to] : {std::pair{"= 35", "= 20"}, {"= 1\r", "= 2\r"}, {"= 3\r", "= 0\r"},
                                 {"=C:\\Music\\wave.mp3", "="}})
    expected.replace(expected.find(from), std::string(from).size(), to);
  EXPECT_EQ(ReadBytes(f.Ini()), expected);
  EXPECT_EQ(f.Entries(), std::vector<std::string>{"Tessal.ini"});  // no temporary left
}

// One damaged file and the two numbers that must come out of it. GoogleTest prints a parameter
// through PrintTo; without it, a failure would show the raw bytes of the object instead of the
// case's name.
struct GarbageCase {
  friend void PrintTo(const GarbageCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }
  const char* name;
  std::string content;
  // 30 and 0 are what loads when the key is not found. A key that is found but holds no number
  // gives 0, so a maxSwell of 0 and one of 30 tell the two situations apart.
  int16_t maxSwell, bgmKind;
};

class SettingsGarbage : public ::testing::TestWithParam<GarbageCase> {};

// No case contains a repeat key, so BgmRepeat must stay 0 and PhaseStep 5 whatever rubbish
// surrounds the other keys.
TEST_P(SettingsGarbage, LoadsTheStatedValues) {
  FileFixture f;
  WriteBytes(f.Ini(), GetParam().content);
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, GetParam().maxSwell);
  EXPECT_EQ(f.b.Settings().BgmKind, GetParam().bgmKind);
  EXPECT_EQ(f.b.Settings().BgmRepeat, 0);
  EXPECT_EQ(f.b.Settings().PhaseStep, 5);
}

// The same key bytes as in kWindowsExample, written as escapes so that they stay code page 932
// while the rest of this source is UTF-8.
const std::string kSwell = "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8";
const std::string kKind = "BGM\x8B\xE6\x95\xAA";

// Because 131 is odd, i * 131 + 7 runs through all 256 byte values before repeating, 16 times over
// the 4096 bytes: 7, 138, 13 and so on. Each '\n' becomes a zero byte, so the block contains no
// line feed and a case can end it where it chooses.
std::string Binary() {
  std::string s;
  for (int i = 0; i < 4096; ++i) s += static_cast<char>((i * 131 + 7) % 256 == '\n' ? 0 : (i * 131 + 7) % 256);
  return s;
}

// NulInValue splits its literal after \0, because "\05" would be a single octal escape; the s
// suffix keeps the bytes behind the zero, and the value ends there, giving 4. The megabyte value
// begins with 35 yet must load as 0, not as 35 or the default 30. Of two equal keys the first
// counts, 45 before 46. Keys ahead of any section header are ignored. In LfLines kind 2 stands
// without a music file and loads as 0, while EveryMusicPathComesBackExactly stores a path beside
// it and gets 2 back.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsGarbage,
    ::testing::Values(
        GarbageCase{"Empty", "", 30, 0},
        GarbageCase{"OnlyNuls", std::string(1000, '\0'), 30, 0},
        GarbageCase{"BinaryOnly", Binary(), 30, 0},
        GarbageCase{"BinaryLineBeforeSection", Binary() + "\n[Section]\n" + kSwell + "=40\n", 40, 0},
        GarbageCase{"NulInValue", "[Section]\n" + kSwell + "=4\0" "5\n"s + kKind + "=1\n", 4, 1},
        GarbageCase{"MegabyteValueIsCutAndNoNumber", "[Section]\n" + kSwell + "= 35" + std::string(1 << 20, '7') + "\n" + kKind + "=1\n", 0, 1},
        GarbageCase{"MegabyteLineElsewhere", "[Section]\n" + std::string(1 << 20, 'q') + "\n" + kSwell + "=41\n", 41, 0},
        GarbageCase{"LfLines", "[Section]\n" + kSwell + "=42\n" + kKind + "=2\n", 42, 0},
        // A byte-order mark before code page 932 keys is no UTF-8 file.
        GarbageCase{"ByteOrderMark", "\xEF\xBB\xBF[Section]\r\n" + kSwell + "=43\r\n", 43, 0},
        GarbageCase{"NoSection", kSwell + "=44\n" + kKind + "=1\n", 30, 0},
        GarbageCase{"DuplicateKeys", "[Section]\n" + kSwell + "=45\n" + kSwell + "=46\n", 45, 0},
        GarbageCase{"KeyWithoutEquals", "[Section]\n" + kSwell + "\n" + kKind + " 1\n", 30, 0},
        GarbageCase{"Utf8Keys", "[Section]\n最大のうねり=47\n", 47, 0},
        GarbageCase{"Utf8KeysAfterAByteOrderMark", "\xEF\xBB\xBF[Section]\nBGM区分=1\n", 30, 1},
        GarbageCase{"NotANumber", "[Section]\n" + kSwell + "=abc\n" + kKind + "=1\n", 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// 300 characters come back as the first 255, with no error. A missing key, section or file and a
// folder in place of the file all look alike to the caller: an empty string.
TEST(SettingsFile, ReadsCutValuesAt255BytesAndMissingPlacesGiveEmpty) {
  FileFixture f;
  WriteBytes(f.Ini(), "[Section]\nlong=" + std::string(300, 'a') + "\n");
  EXPECT_EQ(f.b.GetIniString("Section", "long", f.Ini()), std::string(255, 'a'));
  EXPECT_EQ(f.b.GetIniString("Section", "none", f.Ini()), "");
  EXPECT_EQ(f.b.GetIniString("Other", "long", f.Ini()), "");
  EXPECT_EQ(f.b.GetIniString("Section", "long", f.Ini() + ".missing"), "");
  EXPECT_EQ(f.b.GetIniString("Section", "long", f.dir.path().toStdString()), "");  // a folder
}

TEST(SettingsFile, AWriteChangesOnlyItsOwnLineOfAGarbledFile) {
  FileFixture f;
  // The header is in lower case and must still match "Section". The s suffix keeps the zero byte
  // and the text after it in the last literal; a plain C string would stop at the zero and the
  // junk line would not be tested.
  const std::string before = Binary() + "\n[section]\r\n" + kSwell + "=1\r\n\0junk\r\n"s;
  WriteBytes(f.Ini(), before);
  f.b.PutIniString("Section", "最大のうねり", " 50", f.Ini());
  std::string expected = before;
  // The two extra bytes are the '=' and the '1'. The line's own CRLF is outside the replaced range
  // and must survive, as must the binary block before it.
  expected.replace(expected.find(kSwell + "=1"), kSwell.size() + 2, kSwell + "= 50");
  EXPECT_EQ(ReadBytes(f.Ini()), expected);
}

TEST(SettingsFile, AValueWithALineBreakIsNotWrittenAndCannotAddKeys) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  // Written as it is, this value would put "BGM区分= 2" on a line of its own and so set a second
  // key. The whole write is dropped, not just the part after the break.
  f.b.PutIniString("Section", "BGMﾌｧｲﾙ", "/x.mp3\nBGM区分= 2", f.Ini());
  EXPECT_EQ(ReadBytes(f.Ini()), kWindowsExample);
}

// Replacing a file by renaming a new one over it gives the new file's permissions, and a rename
// onto a link replaces the link itself. The writer therefore has to work on the link's target and
// carry the mode over.
TEST(SettingsFile, KeepsTheFilesPermissionsAndALinkStaysALink) {
  FileFixture f;
  const std::string real = f.dir.path().toStdString() + "/real.ini";
  WriteBytes(real, kWindowsExample);
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.ini", f.Ini().c_str()), 0);
  f.b.PutIniString("Section", "BGM区分", " 0", f.Ini());
  // lstat describes the link and stat the file behind it, so the two calls check different things.
  struct stat st {};
  ASSERT_EQ(::lstat(f.Ini().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permission bits to compare.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(ReadBytes(real).find(kKind + "= 0\r\n"), std::string::npos);
}

TEST(SettingsFile, AFolderThatCannotBeWrittenLosesNothing) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  ASSERT_EQ(::chmod(f.Ini().c_str(), 0644), 0);
  // Without write permission on the folder no temporary can be created in it, and 0644 keeps
  // nobody from writing the file directly, so both ways to save are closed. The mode goes back to
  // 0700 afterwards so that the folder can be cleaned up.
  ASSERT_EQ(::chmod(f.dir.path().toUtf8().constData(), 0555), 0);
  const std::string ini = f.Ini();
  // Root ignores permission bits, so the write has to run with fewer rights or it would simply
  // succeed.
  const int written = Unprivileged([&] {
    PosixFileStore files;
    IniProfile profile(files);
    return profile.WritePrivateProfileStringA("Section", kSwell, " 20", ini) ? 1 : 0;
  });
  ::chmod(f.dir.path().toUtf8().constData(), 0700);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ReadBytes(f.Ini()), kWindowsExample);
  EXPECT_EQ(f.Entries(), std::vector<std::string>{"Tessal.ini"});
}

TEST(SettingsFile, AMissingFolderIsNotCreated) {
  FileFixture f;
  const std::string ini = f.dir.path().toStdString() + "/gone/Tessal.ini";
  PosixFileStore files;
    IniProfile profile(files);
  // Writing a value does not create the folder. That is a separate step, MakeFolders, which the
  // next test covers.
  EXPECT_FALSE(profile.WritePrivateProfileStringA("Section", "k", "v", ini));
  EXPECT_TRUE(f.Entries().empty());
}

// Where the settings live, seen by the user nobody: beside the executable only where
// nobody may write the file (or create one); a file there that nobody cannot write is
// read beneath nobody's own. Asking never creates a folder.
TEST(SettingsPlace, BesideTheExecutableOnlyWhereThisUserCanWrite) {
  QTemporaryDir root;
  const std::string base = root.path().toStdString();
  const std::string exe = base + "/bin", xdg = base + "/xdg", home = base + "/home";
  for (const auto& d : {exe, xdg, home}) ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, so the modes are set again here. The base is included
  // because QTemporaryDir makes it for its owner alone, and nobody could not reach anything
  // inside.
  for (const auto& d : {base, exe, xdg, home}) ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
  const std::string ini = exe + "/Tessal.ini";
  const std::string user = xdg + "/tessal";

  struct Case {
    const char* what;
    mode_t folderMode;
    int fileMode;  // -1: no file
    const char* xdgValue;
    // folder is where this user's settings get written. defaults is the file to read beneath them,
    // empty when there is none.
    std::string folder, defaults;
  };
  // With a file present, its own mode decides: 0666 in a read-only folder stays beside the
  // executable, while 0644 in a writable folder sends the user to their own. Without a file, the
  // folder's mode decides. Only a file that is passed over for writing shows up as defaults.
  const Case cases[] = {
      {"writable folder, no file", 0777, -1, xdg.c_str(), exe, ""},
      {"read-only folder, no file", 0555, -1, xdg.c_str(), user, ""},
      {"read-only folder, writable file", 0555, 0666, xdg.c_str(), exe, ""},
      {"writable folder, another user's file", 0777, 0644, xdg.c_str(), user, ini},
      {"read-only folder, read-only file", 0555, 0444, xdg.c_str(), user, ini},
      {"a relative XDG_CONFIG_HOME does not count", 0555, -1, "rel", home + "/.config/tessal", ""},
      {"no XDG_CONFIG_HOME", 0555, -1, nullptr, home + "/.config/tessal", ""},
  };
  for (const Case& c : cases) {
    // The case before may have left the folder at 0555, so it is opened up again before the old
    // file is removed.
    SCOPED_TRACE(c.what);
    ::chmod(exe.c_str(), 0777);
    ::unlink(ini.c_str());
    if (c.fileMode >= 0) {
      WriteBytes(ini, kWindowsExample);
      ASSERT_EQ(::chmod(ini.c_str(), static_cast<mode_t>(c.fileMode)), 0);
    }
    // The folder's mode comes last, since the file has to be created in it first.
    ASSERT_EQ(::chmod(exe.c_str(), c.folderMode), 0);
    // Unprivileged hands back an int, so both results are joined into one string and compared
    // inside the call.
    const std::string want = c.folder + "|" + c.defaults;
    EXPECT_EQ(Unprivileged([&] {
                const SettingsPlace p = SettingsPlaceFor(exe, c.xdgValue, home.c_str());
                return p.folder + "|" + p.defaults == want ? 0 : 1;
              }),
              0);
  }
  ::chmod(exe.c_str(), 0777);
  // Checked after every case has asked for a place, and before MakeFolders makes the first of
  // these folders.
  EXPECT_FALSE(QDir(QString::fromStdString(user)).exists());
  EXPECT_FALSE(QDir(QString::fromStdString(home + "/.config")).exists());
  EXPECT_EQ(MakeFolders(user), 0);
  EXPECT_TRUE(QDir(QString::fromStdString(user)).exists());
}

// The music path that the user chose is what the next start reads, for every name
// Linux allows; a name code page 932 holds exactly is written as the Windows program
// writes it, in a code page 932 file; a UTF-8 file keeps it as UTF-8 text.
TEST(SettingsFile, EveryMusicPathComesBackExactly) {
  struct Name {
    std::string name;
    bool cp932;  // code page 932 holds it exactly
  };
  // The name ending in a blank is plain ASCII, yet is marked false: it is expected in the
  // "<utf-8>" form because of that last blank. The final name is not valid UTF-8 at all, so it
  // cannot be stored as text even in a UTF-8 file.
  const Name names[] = {
      {"wave.mp3", true},
      {"曲目ﾃｽﾄ.mp3", true},
      {"曲〜.mp3", false},
      {"Café.mp3", false},
      {"−‖¬¥.mp3", false},
      {"简体中文.mp3", false},
      {"a \"quoted\" name.mp3", true},
      {"ends in a blank.mp3 ", false},
      {"\xFF\xFEnot utf-8.wav", false},
  };
  for (const bool utf8File : {false, true}) {
    for (const Name& n : names) {
      SCOPED_TRACE((utf8File ? "UTF-8 file: " : "code page 932 file: ") + n.name);
      FileFixture f;
      const std::string path = f.dir.path().toStdString() + "/" + n.name;
      WriteBytes(path, "RIFF");
      if (utf8File) WriteBytes(f.Ini(), "\xEF\xBB\xBF[Section]\n最大のうねり=30\n");
      f.b.Settings().BgmKind = 2;
      f.b.Settings().BgmFile = path;
      ASSERT_EQ(SaveSettings(f.b, 30, ""), 0);

      const std::string bytes = ReadBytes(f.Ini());
      // The key is searched in the file's own encoding: 16 bytes in UTF-8, where each half-width
      // kana takes three, but 8 in code page 932, where it takes one.
      const std::string key = utf8File ? "BGMﾌｧｲﾙ=" : Utf8ToCp932("BGMﾌｧｲﾙ=");
      const size_t at = bytes.find(key);
      ASSERT_NE(at, std::string::npos);
      // The value runs from behind the '=' to the first CR or LF, so it is cut out alike for
      // either kind of line end.
      const std::string stored = bytes.substr(at + key.size(), bytes.find_first_of("\r\n", at) - at - key.size());
      // Plain UTF-8 is expected only in a UTF-8 file and only for a path that a profile value can
      // carry unchanged. Otherwise come the code page 932 bytes, and for what these cannot hold, a
      // value marked with the seven characters "<utf-8>".
      if (utf8File && IsValidUtf8(path) && SurvivesProfile(path))
        EXPECT_EQ(stored, path);
      else if (n.cp932)
        EXPECT_EQ(stored, Utf8ToCp932(path));
      else
        EXPECT_EQ(stored.substr(0, 7), "<utf-8>");
      // A save must not change the file's encoding, so the byte-order mark stays where it was and
      // appears nowhere else.
      EXPECT_EQ(utf8File, bytes.substr(0, 3) == "\xEF\xBB\xBF");

      // A second fixture stands for the next start: fresh settings, pointed at the first one's
      // folder. f must still be alive here, because its temporary folder holds the file.
      FileFixture next;
      next.process.folder = f.process.folder;
      next.b.LoadSettings();
      EXPECT_EQ(next.b.Settings().BgmFile, path);
      EXPECT_EQ(next.b.Settings().BgmKind, 2);
    }
  }
}

TEST(SettingsFile, AUtf8FileIsWrittenBackInUtf8AndNewFilesAreCodePage932) {
  FileFixture f;
  // There is no byte-order mark, so the file is recognised as UTF-8 from its content alone. Its
  // two lines are changed in place, the two missing keys are added behind them, and the LF line
  // ends are kept for the added lines too.
  const std::string before = "[Section]\n最大のうねり=41\nBGM区分=1\n";
  WriteBytes(f.Ini(), before);
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, 41);
  EXPECT_EQ(f.b.Settings().BgmKind, 1);
  ASSERT_EQ(SaveSettings(f.b, 35, "4"), 0);
  EXPECT_EQ(ReadBytes(f.Ini()),
            "[Section]\n最大のうねり= 35\nBGM区分= 1\nBGMﾘﾋﾟｰﾄ= 4\nBGMﾌｧｲﾙ=\n");

  FileFixture fresh;
  fresh.b.Settings().BgmKind = 1;
  fresh.b.Settings().BgmFile = "C:\\Music\\wave.mp3";
  ASSERT_EQ(SaveSettings(fresh.b, 35, "3"), 0);
  EXPECT_EQ(ReadBytes(fresh.Ini()), kWindowsExample);
}

// A tmpfs of a few pages, so the disk can be filled (root only).
struct SmallDisk {
  std::string path;
  bool mounted = false;
  explicit SmallDisk(const std::string& at) : path(at) {
    ::mkdir(path.c_str(), 0777);
    // 64k is 16 pages of 4 KiB. Mounting needs root; when it fails, mounted stays false and the
    // destructor leaves the folder alone.
    mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree at once, even if something on it is still in use,
    // so the temporary folder above it can be removed.
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
  }
};

// Takes all the room that is left in the folder's file system.
void FillDisk(const std::string& folder) {
  const int fd = ::open((folder + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
  const std::string block(4096, 'f');
  // Whole blocks go first until a write fails; the single bytes after that use up whatever room is
  // left in the last page.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

// Each way a save can fail, as the user nobody where rights matter: the writer says
// why, the file keeps its bytes and nothing is left beside it.
TEST(SettingsFile, AFailedWriteGivesItsReasonAndKeepsTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk and to drop to nobody";
  // A file one page long less a little, so a longer value needs a second page.
  const std::string nearlyAPage = kWindowsExample + ";" + std::string(4090 - kWindowsExample.size() - 3, 'p') + "\r\n";
  struct Case {
    const char* what;
    bool smallDisk;
    std::function<void(const std::string& folder, const std::string& ini)> setup;
    int error;
  };
  // The setups run as root, so the files belong to root and nobody depends on the last digit of
  // the mode. Another user's file is refused even though its folder would allow a replacement. The
  // FIFO must be turned down, not opened, since opening one for writing waits for a reader.
  const Case cases[] = {
      {"read-only file", false, [](auto&, auto& ini) { WriteBytes(ini, kWindowsExample); ::chmod(ini.c_str(), 0444); }, EACCES},
      {"another user's file", false, [](auto&, auto& ini) { WriteBytes(ini, kWindowsExample); ::chmod(ini.c_str(), 0644); }, EACCES},
      {"read-only folder, no file", false, [](auto& folder, auto&) { ::chmod(folder.c_str(), 0555); }, EACCES},
      {"a folder named Tessal.ini", false, [](auto&, auto& ini) { ::mkdir(ini.c_str(), 0777); }, EISDIR},
      {"a FIFO named Tessal.ini", false, [](auto&, auto& ini) { ::mkfifo(ini.c_str(), 0666); }, ENOTSUP},
      {"full disk", true, [&](auto& folder, auto& ini) {
         // The file is 4090 bytes. The new path has 35 characters against the old 17, so the
         // result would be 4108 bytes and no longer fit one page of 4096.
         WriteBytes(ini, nearlyAPage);
         ::chmod(ini.c_str(), 0666);
         FillDisk(folder);
       }, ENOSPC},
      {"full disk, read-only folder", true, [&](auto& folder, auto& ini) {
         WriteBytes(ini, nearlyAPage);
         ::chmod(ini.c_str(), 0666);
         // With the folder read-only as well, no temporary can be made and only writing in place
         // remains. The old bytes must survive that too, so the lack of room has to be noticed
         // before any of them is lost.
         FillDisk(folder);
         ::chmod(folder.c_str(), 0555);
       }, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ::chmod(dir.path().toUtf8().constData(), 0777);
    const std::string folder = dir.path().toStdString() + "/f";
    ::mkdir(folder.c_str(), 0777);
    ::chmod(folder.c_str(), 0777);
    // Declared after dir and so destroyed before it: the small disk is unmounted before
    // QTemporaryDir deletes the folder it is mounted on.
    std::unique_ptr<SmallDisk> disk;
    if (c.smallDisk) {
      disk = std::make_unique<SmallDisk>(folder);
      ASSERT_TRUE(disk->mounted);
    }
    const std::string ini = folder + "/Tessal.ini";
    c.setup(folder, ini);
    const std::string before = ReadBytes(ini);
    // Hidden makes a leftover temporary visible, as their names begin with a dot, and System is
    // needed for QDir to list the FIFO.
    QStringList entries = QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    const int error = Unprivileged([&] {
      PosixFileStore files;
    IniProfile profile(files);
      // Cleared so that an older error cannot pass for the writer's. The writer must leave errno
      // as the failing step set it, whatever it tidies up afterwards.
      errno = 0;
      if (profile.WritePrivateProfileStringA("Section", "BGM\xCC\xA7\xB2\xD9", "/a/much/longer/path/than/before.mp3", ini)) return 0;
      return errno;
    });
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(ReadBytes(ini), before);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System), entries);
    ::chmod(folder.c_str(), 0777);
  }
}

TEST(SettingsFile, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  ASSERT_EQ(::chmod(f.Ini().c_str(), 0666), 0);
  ASSERT_EQ(::chmod(f.dir.path().toUtf8().constData(), 0555), 0);
  struct stat st {};
  ASSERT_EQ(::stat(f.Ini().c_str(), &st), 0);
  const ino_t inode = st.st_ino;
  const std::string ini = f.Ini();
  // First a longer value, then an empty one. The second makes the file shorter, so writing in
  // place must also cut it off, or old bytes would remain at the end.
  for (const char* value : {"/a/longer/path/than/the/one/before.mp3", ""}) {
    const int written = Unprivileged([&] {
      PosixFileStore files;
    IniProfile profile(files);
      return profile.WritePrivateProfileStringA("Section", "BGM\xCC\xA7\xB2\xD9", value, ini) ? 0 : errno;
    });
    EXPECT_EQ(written, 0) << std::strerror(written);
    std::string expected = kWindowsExample;
    // 17 is the length of the old path. Each round starts again from kWindowsExample, because the
    // second write replaces the first value instead of adding to it.
    expected.replace(expected.find("C:\\Music\\wave.mp3"), 17, value);
    EXPECT_EQ(ReadBytes(f.Ini()), expected);
  }
  ::chmod(f.dir.path().toUtf8().constData(), 0700);
  ASSERT_EQ(::stat(f.Ini().c_str(), &st), 0);
  // The same inode shows that the file itself was rewritten; a renamed temporary would have
  // brought a new one.
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_uid, 0u);  // still the owner's file
  EXPECT_EQ(f.Entries(), std::vector<std::string>{"Tessal.ini"});
}

TEST(SettingsFile, ASaveRemovesTheTemporariesOfDeadSavesOnly) {
  FileFixture f;
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers and buffers copied from the test
  // process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // a process id that no longer exists
  // The number behind the file name is the process id of the save that made the temporary. Only
  // the first of these may go: its process is gone and its owner is the saving user. The second
  // names this running process, and the third gets another owner below.
  const std::string dead = ".Tessal.ini." + std::to_string(child) + ".0.77";
  const std::string live = ".Tessal.ini." + std::to_string(::getpid()) + ".3.12";
  const std::string other = ".Tessal.ini." + std::to_string(child) + ".1.5";  // nobody's
  for (const auto& n : {dead, live, other, std::string(".Tessal.ini.notapid.0.1"), std::string("keep.txt")})
    WriteBytes(f.dir.path().toStdString() + "/" + n, "partial");
  ASSERT_EQ(::chown((f.dir.path().toStdString() + "/" + other).c_str(), 65534, 65534), 0);
  f.Save(" 35", " 1", " 3", "C:\\Music\\wave.mp3");
  // Files whose names do not fit the pattern stay as well, whether the id is no number or the name
  // is unrelated. Both lists are sorted so that the order of the folder listing does not matter.
  std::vector<std::string> want{live, other, ".Tessal.ini.notapid.0.1", "Tessal.ini", "keep.txt"};
  std::sort(want.begin(), want.end());
  std::vector<std::string> got = f.Entries();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tessal::test
