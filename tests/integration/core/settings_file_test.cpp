// The INI functions and LoadSettings on real files on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/ini_profile.h"
#include "x11/linux_process.h"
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

std::string ReadBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<none>";
  return f.readAll().toStdString();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// A TessalB whose settings file is Tessal.ini in a fresh folder, on the real profile.
struct FileFixture {
  QTemporaryDir dir;
  Log log;
  FakeWindows windows{log};
  FakeSystem system{log};
  FakeCursor cursor{log};
  IniProfile profile;
  FakeProcess process{log};
  TessalB b{{windows, system, cursor, profile, process}};

  FileFixture() { process.folder = dir.path().toStdString(); }
  std::string Ini() const { return b.SettingsPath(); }
  void Save(const std::string& swell, const std::string& kind, const std::string& repeat,
            const std::string& file) {
    b.PutIniString("Section", "最大のうねり", swell, Ini());
    b.PutIniString("Section", "BGM区分", kind, Ini());
    b.PutIniString("Section", "BGMﾘﾋﾟｰﾄ", repeat, Ini());
    b.PutIniString("Section", "BGMﾌｧｲﾙ", file, Ini());
  }
  // What the folder holds, hidden files included.
  std::vector<std::string> Entries() const {
    std::vector<std::string> v;
    for (const QString& e :
         QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      v.push_back(e.toStdString());
    return v;
  }
};

TEST(SettingsFile, TheWindowsExampleReadsBackWithItsValues) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  EXPECT_EQ(f.b.GetIniString("Section", "BGMﾌｧｲﾙ", f.Ini()), "C:\\Music\\wave.mp3");
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, 35);
  EXPECT_EQ(f.b.Settings().BgmKind, 1);
  EXPECT_EQ(f.b.Settings().BgmRepeat, 3);
  EXPECT_EQ(f.b.Settings().BgmFile, "");  // no such file here
}

TEST(SettingsFile, TheDialogsFourWritesMakeTheWindowsFileByteForByte) {
  FileFixture f;
  f.Save(" 35", " 1", " 3", "C:\\Music\\wave.mp3");
  EXPECT_EQ(ReadBytes(f.Ini()), kWindowsExample);

  // A second save replaces each value in its own line.
  f.Save(" 20", " 2", " 0", "");
  std::string expected = kWindowsExample;
  for (const auto& [from, to] : {std::pair{"= 35", "= 20"}, {"= 1\r", "= 2\r"}, {"= 3\r", "= 0\r"},
                                 {"=C:\\Music\\wave.mp3", "="}})
    expected.replace(expected.find(from), std::string(from).size(), to);
  EXPECT_EQ(ReadBytes(f.Ini()), expected);
  EXPECT_EQ(f.Entries(), std::vector<std::string>{"Tessal.ini"});  // no temporary left
}

struct GarbageCase {
  friend void PrintTo(const GarbageCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }
  const char* name;
  std::string content;
  int16_t maxSwell, bgmKind;
};

class SettingsGarbage : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(SettingsGarbage, LoadsTheStatedValues) {
  FileFixture f;
  WriteBytes(f.Ini(), GetParam().content);
  f.b.LoadSettings();
  EXPECT_EQ(f.b.Settings().MaxSwell, GetParam().maxSwell);
  EXPECT_EQ(f.b.Settings().BgmKind, GetParam().bgmKind);
  EXPECT_EQ(f.b.Settings().BgmRepeat, 0);
  EXPECT_EQ(f.b.Settings().PhaseStep, 5);
}

const std::string kSwell = "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8";
const std::string kKind = "BGM\x8B\xE6\x95\xAA";

std::string Binary() {
  std::string s;
  for (int i = 0; i < 4096; ++i) s += static_cast<char>((i * 131 + 7) % 256 == '\n' ? 0 : (i * 131 + 7) % 256);
  return s;
}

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
        GarbageCase{"ByteOrderMark", "\xEF\xBB\xBF[Section]\r\n" + kSwell + "=43\r\n", 43, 0},
        GarbageCase{"NoSection", kSwell + "=44\n" + kKind + "=1\n", 30, 0},
        GarbageCase{"DuplicateKeys", "[Section]\n" + kSwell + "=45\n" + kSwell + "=46\n", 45, 0},
        GarbageCase{"KeyWithoutEquals", "[Section]\n" + kSwell + "\n" + kKind + " 1\n", 30, 0},
        GarbageCase{"Utf8KeysAreOtherKeys", "[Section]\n最大のうねり=47\n", 30, 0},
        GarbageCase{"NotANumber", "[Section]\n" + kSwell + "=abc\n" + kKind + "=1\n", 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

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
  const std::string before = Binary() + "\n[section]\r\n" + kSwell + "=1\r\n\0junk\r\n"s;
  WriteBytes(f.Ini(), before);
  f.b.PutIniString("Section", "最大のうねり", " 50", f.Ini());
  std::string expected = before;
  expected.replace(expected.find(kSwell + "=1"), kSwell.size() + 2, kSwell + "= 50");
  EXPECT_EQ(ReadBytes(f.Ini()), expected);
}

TEST(SettingsFile, AValueWithALineBreakIsNotWrittenAndCannotAddKeys) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  f.b.PutIniString("Section", "BGMﾌｧｲﾙ", "/x.mp3\nBGM区分= 2", f.Ini());
  EXPECT_EQ(ReadBytes(f.Ini()), kWindowsExample);
}

TEST(SettingsFile, KeepsTheFilesPermissionsAndALinkStaysALink) {
  FileFixture f;
  const std::string real = f.dir.path().toStdString() + "/real.ini";
  WriteBytes(real, kWindowsExample);
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.ini", f.Ini().c_str()), 0);
  f.b.PutIniString("Section", "BGM区分", " 0", f.Ini());
  struct stat st {};
  ASSERT_EQ(::lstat(f.Ini().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(ReadBytes(real).find(kKind + "= 0\r\n"), std::string::npos);
}

// Runs fn without the right to write where only root may: as the user nobody when the
// tests run as root (root writes anywhere), else as ourselves. fn's result is returned.
int Unprivileged(const std::function<int()>& fn) {
  if (::geteuid() != 0) return fn();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(SettingsFile, AFolderThatCannotBeWrittenLosesNothing) {
  FileFixture f;
  WriteBytes(f.Ini(), kWindowsExample);
  ASSERT_EQ(::chmod(f.Ini().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(f.dir.path().toUtf8().constData(), 0555), 0);
  const std::string ini = f.Ini();
  const int written = Unprivileged([&] {
    IniProfile profile;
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
  IniProfile profile;
  EXPECT_FALSE(profile.WritePrivateProfileStringA("Section", "k", "v", ini));
  EXPECT_TRUE(f.Entries().empty());
}

TEST(SettingsFolder, BesideTheExecutableWhenWritableOrAlreadyThere) {
  QTemporaryDir root;
  const std::string base = root.path().toStdString();
  ASSERT_EQ(::chmod(base.c_str(), 0777), 0);
  const std::string exe = base + "/bin", xdg = base + "/xdg", home = base + "/home";
  for (const auto& d : {exe, xdg, home}) ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(exe.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(xdg.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0777), 0);

  EXPECT_EQ(SettingsFolderFor(exe, xdg.c_str(), home.c_str()), exe);

  ASSERT_EQ(::chmod(exe.c_str(), 0555), 0);
  // Read-only, no file yet: the user's configuration folder, created.
  EXPECT_EQ(Unprivileged([&] { return SettingsFolderFor(exe, xdg.c_str(), home.c_str()) == xdg + "/tessal" ? 0 : 1; }), 0);
  EXPECT_TRUE(QDir(QString::fromStdString(xdg + "/tessal")).exists());
  // A relative XDG_CONFIG_HOME does not count.
  EXPECT_EQ(Unprivileged([&] { return SettingsFolderFor(exe, "rel", home.c_str()) == home + "/.config/tessal" ? 0 : 1; }), 0);
  EXPECT_EQ(Unprivileged([&] { return SettingsFolderFor(exe, nullptr, home.c_str()) == home + "/.config/tessal" ? 0 : 1; }), 0);

  // Read-only but already holding the file: the file stays where it is.
  ASSERT_EQ(::chmod(exe.c_str(), 0777), 0);
  WriteBytes(exe + "/Tessal.ini", kWindowsExample);
  ASSERT_EQ(::chmod(exe.c_str(), 0555), 0);
  EXPECT_EQ(Unprivileged([&] { return SettingsFolderFor(exe, xdg.c_str(), home.c_str()) == exe ? 0 : 1; }), 0);
  ::chmod(exe.c_str(), 0777);
}

}  // namespace
}  // namespace tessal::test
