// The settings file against other users, crashes and other programs: where a write may
// go, the one-instance lock in shared folders, kills at every step of a Save, UTF-16
// files, another program rewriting the file, files far too large, the file's group.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/text/cp932.h"
#include "core/dialog/dialog_logic.h"
#include "core/settings/ini_profile.h"
#include "disk_files.h"
#include "doubles/startup_fixture.h"
#include "posix/flock_instance_lock.h"
#include "posix/posix_file_store.h"

namespace tessal::test {
namespace {

constexpr uid_t kNobody = 65534;

// The four keys in code page 932.
const std::string kSwell = "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8";
const std::string kKind = "BGM\x8B\xE6\x95\xAA";
const std::string kRepeat = "BGM\xD8\xCB\xDF\xB0\xC4";
const std::string kFile = "BGM\xCC\xA7\xB2\xD9";

const std::string kExample = "[Section]\r\n" + kSwell + "= 35\r\n" + kKind + "= 1\r\n" + kRepeat +
                             "= 3\r\n" + kFile + "=C:\\Music\\wave.mp3\r\n";

// A Save of the four keys as the dialog makes it, on the real file; 0 or the reason.
int Save(const std::string& ini, const std::string& kind) {
  PosixFileStore files;
  IniProfile profile(files);
  errno = 0;
  return profile.WritePrivateProfileStringsA(
             "Section", {{kSwell, " 20"}, {kKind, kind}, {kRepeat, " 0"}, {kFile, "/m.mp3"}}, ini)
             ? 0
             : errno;
}

// A folder of the test's own that every user can reach (QTemporaryDir makes it 0700).
struct Base {
  QTemporaryDir dir;
  std::string path = dir.path().toStdString();
  Base() { ::chmod(path.c_str(), 0755); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void Folder(const std::string& path, uid_t owner, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
}

void File(const std::string& path, uid_t owner, const std::string& bytes = kExample) {
  WriteBytes(path, bytes);
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
}

void Link(const std::string& path, const std::string& to, uid_t owner) {
  ASSERT_EQ(::symlink(to.c_str(), path.c_str()), 0) << path;
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
}

// Every entry under a folder with its bytes (a link as its target text), to see that a
// refused write changed nothing and left nothing.
std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& n : FolderEntries(folder)) {
    const std::string p = folder + "/" + n;
    struct stat st {};
    ::lstat(p.c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      for (const std::string& inner : Snapshot(p)) out.push_back(n + "/" + inner);
    } else if (S_ISLNK(st.st_mode)) {
      char to[4096];
      const ssize_t len = ::readlink(p.c_str(), to, sizeof to);
      out.push_back(n + " -> " + std::string(to, static_cast<size_t>(std::max<ssize_t>(len, 0))));
    } else {
      out.push_back(n + ": " + ReadBytes(p));
    }
  }
  return out;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Where a Save may write, as the user each case names. A link is followed only where it
// and the file it leads to are the user's; root writes into no other user's folder.
// "victim" stands for a file such as /etc/passwd.
TEST(SettingsWriteTarget, ALinkOrFolderOfAnotherUserIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as root and as nobody";
  struct Case {
    const char* what;
    uid_t user;
    std::string ini;  // relative to the base
    std::function<void(const Base&)> setup;
    int error;
    std::string written;  // the file that then holds the Save; empty when refused
  };
  const auto layout = [](const Base& b) {
    Folder(b / "root", 0, 0755);
    File(b / "root/victim", 0, "root:x:0:0:root:/root:/bin/bash\n");
    Folder(b / "user", kNobody, 0755);
    Folder(b / "user2", kNobody, 0755);
    File(b / "user2/real.ini", kNobody);
    Folder(b / "shared", 0, 01777);
  };
  const Case cases[] = {
      {"nobody's own dotfiles link", kNobody, "user/Tessal.ini",
       [](const Base& b) { Link(b / "user/Tessal.ini", "../user2/real.ini", kNobody); }, 0, "user2/real.ini"},
      {"root's own link to root's file", 0, "root/Tessal.ini",
       [](const Base& b) { Link(b / "root/Tessal.ini", "victim", 0); }, 0, "root/victim"},
      {"root, another user's link to a file of root", 0, "user/Tessal.ini",
       [](const Base& b) { Link(b / "user/Tessal.ini", b / "root/victim", kNobody); }, kErrForeignLink, ""},
      {"root, its own link to another user's file", 0, "root/Tessal.ini",
       [](const Base& b) {
         File(b / "root/theirs.ini", kNobody);
         Link(b / "root/Tessal.ini", "theirs.ini", 0);
       }, kErrForeignLink, ""},
      {"root, its own link into another user's folder", 0, "root/Tessal.ini",
       [](const Base& b) { Link(b / "root/Tessal.ini", b / "user2/real.ini", 0); }, kErrForeignFolder, ""},
      {"nobody, root's link to nobody's file", kNobody, "user/Tessal.ini",
       [](const Base& b) { Link(b / "user/Tessal.ini", b / "user2/real.ini", 0); }, kErrForeignLink, ""},
      {"nobody's link to a link of root", kNobody, "user/Tessal.ini",
       [](const Base& b) {
         Link(b / "user/hop", b / "user2/real.ini", 0);
         Link(b / "user/Tessal.ini", "hop", kNobody);
       }, kErrForeignLink, ""},
      {"root, a plain file in another user's folder", 0, "user/Tessal.ini",
       [](const Base& b) { File(b / "user/Tessal.ini", 0); }, kErrForeignFolder, ""},
      {"nobody's own dangling link into its own folder", kNobody, "user/Tessal.ini",
       [](const Base& b) { Link(b / "user/Tessal.ini", "new.ini", kNobody); }, 0, "user/new.ini"},
      {"root, another user's dangling link", 0, "user/Tessal.ini",
       [](const Base& b) { Link(b / "user/Tessal.ini", b / "root/new.ini", kNobody); }, kErrForeignLink, ""},
      {"nobody's own dangling link into a shared folder", kNobody, "user/Tessal.ini",
       [](const Base& b) { Link(b / "user/Tessal.ini", b / "shared/new.ini", kNobody); }, kErrForeignLink, ""},
      {"nobody, its own linked folder", kNobody, "linked/Tessal.ini",
       [](const Base& b) {
         File(b / "user/Tessal.ini", kNobody);
         Link(b / "linked", "user", kNobody);
       }, 0, "user/Tessal.ini"},
      {"root, its own linked folder into another user's folder", 0, "linked/Tessal.ini",
       [](const Base& b) {
         File(b / "user/Tessal.ini", kNobody);
         Link(b / "linked", "user", 0);
       }, kErrForeignFolder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Base b;
    layout(b);
    c.setup(b);
    const std::vector<std::string> before = Snapshot(b.path);
    const std::string ini = b / c.ini;
    const bool iniLink = IsLink(ini), folderLink = IsLink(b / "linked");
    const int error = RunAs(c.user, [&] { return Save(ini, " 2"); });
    EXPECT_EQ(error, c.error) << (FileStoreErrorText(error) ? FileStoreErrorText(error) : std::strerror(error));
    if (c.written.empty()) {
      EXPECT_EQ(Snapshot(b.path), before);
      continue;
    }
    EXPECT_NE(ReadBytes(b / c.written).find(kKind + "= 2"), std::string::npos);
    EXPECT_NE(ReadBytes(b / c.written).find(kFile + "=/m.mp3"), std::string::npos);
    EXPECT_EQ(IsLink(ini), iniLink);  // a link stays a link
    EXPECT_EQ(IsLink(b / "linked"), folderLink);
  }
}

TEST(SettingsWriteTarget, TheFailedSaveNamesTheReason) {
  EXPECT_NE(SaveFailureMessage(kErrForeignLink).find("symbolic link that another user controls"),
            std::string::npos);
  EXPECT_NE(SaveFailureLine("/x/Tessal.ini", kErrForeignFolder).find("belongs to another user"),
            std::string::npos);
  EXPECT_NE(SaveFailureLine("/x/Tessal.ini", kErrTooLarge).find("too large"), std::string::npos);
}

// ---- the one-instance lock -------------------------------------------------------------

// Two starts at the same instant, as nobody, with what another user left in the shared
// folder: neither blocks; where a lock can be had exactly one gets it, else both go on
// and say so in one line.
TEST(InstanceLockPlace, AFifoOrAForeignFileInTheSharedFolderNeitherBlocksNorSwitchesTheLockOff) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave files of another user";
  const std::string display = ":t" + std::to_string(::getpid());
  const std::string oldName = "tessal-65534-" + display + ".lock";
  struct Case {
    const char* what;
    std::function<void(const Base&)> setup;
    std::string runtime;  // XDG_RUNTIME_DIR relative to the base; empty: unset
    bool holds;
  };
  const Case cases[] = {
      {"nothing there", [](const Base&) {}, "", true},
      {"another user's FIFO at the old fall-back name",
       [&](const Base& b) { ASSERT_EQ(::mkfifo((b / "tmp/" + oldName).c_str(), 0666), 0); }, "", true},
      {"another user's file at the old fall-back name",
       [&](const Base& b) { File(b / "tmp/" + oldName, 0, ""); ::chmod((b / "tmp/" + oldName).c_str(), 0666); }, "", true},
      {"XDG_RUNTIME_DIR of another user", [](const Base& b) { Folder(b / "run", 0, 0777); }, "run", true},
      {"XDG_RUNTIME_DIR open to everyone", [](const Base& b) { Folder(b / "run", kNobody, 0777); }, "run", true},
      {"XDG_RUNTIME_DIR that is a file", [](const Base& b) { File(b / "run", kNobody, ""); }, "run", true},
      {"a usable XDG_RUNTIME_DIR", [](const Base& b) { Folder(b / "run", kNobody, 0700); }, "run", true},
      {"a FIFO at the lock's own name",
       [&](const Base& b) {
         Folder(b / "tmp/tessal-65534", kNobody, 0700);
         ASSERT_EQ(::mkfifo((b / "tmp/tessal-65534/" + display + ".lock").c_str(), 0600), 0);
         ASSERT_EQ(::chown((b / "tmp/tessal-65534/" + display + ".lock").c_str(), kNobody, kNobody), 0);
       }, "", false},
      {"another user's folder at the private folder's name",
       [](const Base& b) { Folder(b / "tmp/tessal-65534", 0, 0777); }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Base b;
    Folder(b / "tmp", 0, 01777);
    c.setup(b);
    const std::string runtime = c.runtime.empty() ? "" : b / c.runtime;
    const std::string tmp = b / "tmp";
    const std::string errors = b / "errors";
    Folder(errors, 0, 0777);

    // Both wait on `go`, try, report, and hold until `done` closes.
    int go[2], done[2], results[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(results), 0);
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
      kids[k] = ::fork();
      if (kids[k] == 0) {
        ::close(go[1]);
        ::close(done[1]);
        ::close(results[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
        const int err = ::open((errors + "/" + std::to_string(k)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::alarm(20);  // a start that blocks ends here, and the test sees no result
        char byte;
        (void)!::read(go[0], &byte, 1);
        FlockInstanceLock lock(FlockInstanceLock::PathFor(runtime.empty() ? nullptr : runtime.c_str(),
                                                          nullptr, display.c_str(), tmp));
        const char got = lock.TryAcquire() ? '1' : '0';
        (void)!::write(results[1], &got, 1);
        (void)!::read(done[0], &byte, 1);
        ::_exit(0);
      }
    }
    ::close(go[0]);
    ::close(done[0]);
    ::close(results[1]);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    std::string got;
    char byte;
    while (got.size() < 2 && ::read(results[0], &byte, 1) == 1) got += byte;
    ::close(done[1]);
    ::close(go[1]);
    ::close(results[0]);
    for (const pid_t kid : kids) ::waitpid(kid, nullptr, 0);

    ASSERT_EQ(got.size(), 2u) << "a start blocked";
    EXPECT_EQ(std::count(got.begin(), got.end(), '1'), c.holds ? 1 : 2) << got;
    for (int k = 0; k < 2; ++k) {
      const std::string said = ReadBytes(errors + "/" + std::to_string(k));
      if (c.holds) {
        EXPECT_EQ(said, "");
      } else {
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("no single-instance lock"), std::string::npos) << said;
      }
    }
  }
}

// ---- kills half-way -----------------------------------------------------------------------

struct WriteMode {
  const char* what;
  uid_t user;       // who saves
  uid_t folderOwner;  // the folder is 0755: nobody cannot add a file to root's
};
const WriteMode kModes[] = {{"replace", 0, 0}, {"in place", kNobody, 0}};

// Two whole states of the file; the second with a long path, so the in-place write grows
// the file, and back. Both stay within a page, which one write changes whole.
struct States {
  std::vector<std::string> a = {" 20", " 0", " 0", "/short.mp3"};
  std::vector<std::string> b = {" 45", " 2", " 17", "/" + std::string(2500, 'p') + ".mp3"};
};

std::vector<std::string> WriterArgs(const std::string& ini, const char* how,
                                    const std::vector<std::vector<std::string>>& states) {
  std::vector<std::string> args{TESSAL_SETTINGS_WRITER, ini, how};
  for (const auto& s : states) args.insert(args.end(), s.begin(), s.end());
  return args;
}

pid_t Spawn(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Finish(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The file a state leaves, made by the writer itself in a folder of its own.
std::string Bytes(const std::string& start, const std::vector<std::string>& state) {
  Base b;
  const std::string ini = b / "Tessal.ini";
  WriteBytes(ini, start);
  Finish(Spawn(WriterArgs(ini, "once", {state})));
  return ReadBytes(ini);
}

// One of the whole states: the old file, or the new one (in place, a shorter text may
// still have line ends behind it where the cut did not come).
bool Whole(const std::string& got, const std::string& old, const std::string& now) {
  if (got == old || got == now) return true;
  return got.size() > now.size() && got.compare(0, now.size(), now) == 0 &&
         got.find_first_not_of('\n', now.size()) == std::string::npos;
}

// The next start reads the file, and tidies away what a killed Save left.
void NextStart(const std::string& ini, uid_t user) {
  RunAs(user, [&] {
    PosixFileStore files;
    (void)files.Read(ini, IniProfile::kLargestFile);
    return 0;
  });
}

struct CrashFolder {
  Base base;
  std::string folder = base / "f";
  std::string ini = folder + "/Tessal.ini";
  CrashFolder(const WriteMode& m, const std::string& bytes) {
    Folder(folder, m.folderOwner, 0755);
    File(ini, m.user, bytes);
  }
};

// A kill at each step of the Save's system calls (strace stops the writer at the n-th
// call of one of them): the file is always one whole state, without NUL bytes, and the
// next start leaves nothing beside it.
TEST(SettingsCrash, AKillAtAnyStepOfASaveLeavesOneWholeState) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as nobody";
  if (::system("strace -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
  const States s;
  const std::string small = Bytes(kExample, s.a), large = Bytes(kExample, s.b);
  const char* const calls[] = {"pwrite64", "fallocate", "ftruncate", "fsync", "fchmod",
                               "fchown", "rename", "renameat", "renameat2", "unlinkat"};
  for (const WriteMode& m : kModes) {
    for (const bool grow : {true, false}) {
      const std::string& from = grow ? small : large;
      const std::string& to = grow ? large : small;
      for (const char* call : calls) {
        for (int n = 1; n <= 4; ++n) {
          SCOPED_TRACE(std::string(m.what) + (grow ? ", growing, " : ", shrinking, ") + call +
                       " #" + std::to_string(n));
          CrashFolder f(m, from);
          std::vector<std::string> args{"strace", "-f", "-o", "/dev/null", "-e", std::string("trace=") + call,
                                        "-e", std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(n)};
          if (m.user != 0) args.insert(args.end(), {"-u", "nobody"});
          const auto writer = WriterArgs(f.ini, "once", {grow ? s.b : s.a});
          args.insert(args.end(), writer.begin(), writer.end());
          Finish(Spawn(args));
          const std::string got = ReadBytes(f.ini);
          EXPECT_TRUE(Whole(got, from, to)) << got.size() << " bytes: " << got.substr(0, 200);
          EXPECT_EQ(got.find('\0'), std::string::npos);
          NextStart(f.ini, m.user);
          EXPECT_EQ(FolderEntries(f.folder), std::vector<std::string>{"Tessal.ini"});
        }
      }
    }
  }
}

// kill -9 at random moments of a writer that saves over and over.
TEST(SettingsCrash, KillsAtRandomMomentsLeaveOneWholeState) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as nobody";
  const States s;
  const std::string small = Bytes(kExample, s.a), large = Bytes(kExample, s.b);
  std::mt19937 random(12345);
  for (const WriteMode& m : kModes) {
    SCOPED_TRACE(m.what);
    CrashFolder f(m, small);
    for (int round = 0; round < 100; ++round) {
      std::vector<std::string> args = WriterArgs(f.ini, "loop", {s.b, s.a});
      if (m.user != 0) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
      const pid_t writer = Spawn(args);
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
      ::kill(writer, SIGKILL);
      Finish(writer);
      const std::string got = ReadBytes(f.ini);
      ASSERT_TRUE(Whole(got, small, large) || Whole(got, large, small)) << "round " << round << ": " << got.size() << " bytes";
      ASSERT_EQ(got.find('\0'), std::string::npos) << "round " << round;
    }
    NextStart(f.ini, m.user);
    EXPECT_EQ(FolderEntries(f.folder), std::vector<std::string>{"Tessal.ini"});
  }
}

// ---- what other programs do to the file --------------------------------------------------

std::string Utf16(const std::string& utf8, bool bigEndian, bool bom) {
  const std::u16string text = QString::fromStdString(utf8).toStdU16String();
  std::string out = bom ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char16_t u : text) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// What Notepad's "Unicode" and Windows PowerShell write: read, and written back in the
// same form, with a path code page 932 cannot hold kept as its own text.
TEST(SettingsFile, AUtf16FileIsReadAndWrittenBackInUtf16) {
  const std::string before = "[Section]\r\n最大のうねり=41\r\nBGM区分=1\r\n; 注釈\r\n";
  for (const bool bigEndian : {false, true}) {
    for (const bool bom : {true, false}) {
      SCOPED_TRACE(std::string(bigEndian ? "big endian" : "little endian") + (bom ? ", mark" : ", no mark"));
      FileFixture f;
      WriteBytes(f.Ini(), Utf16(before, bigEndian, bom));
      f.b.LoadSettings();
      EXPECT_EQ(f.b.Settings().MaxSwell, 41);
      EXPECT_EQ(f.b.Settings().BgmKind, 1);
      const std::string music = f.dir.path().toStdString() + "/简体中文.mp3";
      WriteBytes(music, "ID3");
      f.b.Settings().BgmFile = music;
      ASSERT_EQ(SaveSettings(f.b, 35, "4"), 0);
      EXPECT_EQ(ReadBytes(f.Ini()),
                Utf16("[Section]\r\n最大のうねり= 35\r\nBGM区分= 1\r\n; 注釈\r\nBGMﾘﾋﾟｰﾄ= 4\r\nBGMﾌｧｲﾙ=" +
                          music + "\r\n",
                      bigEndian, bom));
      FileFixture next;
      next.process.folder = f.process.folder;
      next.b.LoadSettings();
      EXPECT_EQ(next.b.Settings().BgmFile, music);
      EXPECT_EQ(next.b.Settings().BgmRepeat, 4);
    }
  }
}

// Another editor rewrites the file in place, pausing half-way, while a Save replaces
// it: the Save must not save over the half-written text and so cut the editor's off.
TEST(SettingsFile, ASaveDuringAnotherProgramsRewriteKeepsTheWholeText) {
  std::string text = kExample;
  for (int i = 0; i < 4000; ++i) text += "; line " + std::to_string(i) + " of the other editor's notes\r\n";
  const std::string end = "; the end\r\n";
  text += end;
  std::mt19937 random(777);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    FileFixture f;
    WriteBytes(f.Ini(), kExample);
    std::thread editor([&] {
      const int fd = ::open(f.Ini().c_str(), O_WRONLY | O_TRUNC);
      const size_t half = text.size() / 2;
      (void)!::write(fd, text.data(), half);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      (void)!::write(fd, text.data() + half, text.size() - half);
      ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    const int error = SaveSettings(f.b, 21, "");
    editor.join();
    EXPECT_TRUE(error == 0 || error == kErrChanged) << error;
    // The editor's text whole, after the section that the Save may have set.
    const std::string got = ReadBytes(f.Ini());
    const size_t notes = got.find("; line 0 ");
    ASSERT_NE(notes, std::string::npos) << got.size() << " bytes";
    EXPECT_EQ(got.substr(notes), text.substr(text.find("; line 0 "))) << got.size() << " bytes";
  }
}

// A sparse 3 GB file and a 5 MB one are no settings files: the defaults, a Save that
// says why and changes nothing, and no disk or memory taken.
TEST(SettingsFile, AFileFarTooLargeReadsAsTheDefaultsAndIsNotSavedOver) {
  for (const off_t size : {off_t{3} << 30, off_t{5} << 20}) {
    SCOPED_TRACE(size);
    FileFixture f;
    WriteBytes(f.Ini(), "[Section]\r\n" + kSwell + "= 44\r\n" + kKind + "= 1\r\n");
    ASSERT_EQ(::truncate(f.Ini().c_str(), size), 0);
    struct stat before {};
    ASSERT_EQ(::stat(f.Ini().c_str(), &before), 0);
    f.b.LoadSettings();
    EXPECT_EQ(f.b.Settings().MaxSwell, 30);
    EXPECT_EQ(f.b.Settings().BgmKind, 0);
    const int error = SaveSettings(f.b, 35, "");
    EXPECT_EQ(error, kErrTooLarge);
    EXPECT_NE(SaveFailureMessage(error).find("too large"), std::string::npos);
    struct stat after {};
    ASSERT_EQ(::stat(f.Ini().c_str(), &after), 0);
    EXPECT_EQ(after.st_size, size);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_blocks, before.st_blocks);  // sparse stays sparse
    EXPECT_EQ(FolderEntries(f.dir.path().toStdString()), std::vector<std::string>{"Tessal.ini"});
  }
}

// A shared file of a team keeps its group and mode when a member's Save replaces it.
TEST(SettingsFile, ReplacingTheFileKeepsItsGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a member of a group";
  constexpr gid_t kTeam = 100;
  Base b;
  Folder(b / "f", kNobody, 0775);
  const std::string ini = b / "f/Tessal.ini";
  File(ini, kNobody);
  ASSERT_EQ(::chown(ini.c_str(), kNobody, kTeam), 0);
  ASSERT_EQ(::chmod(ini.c_str(), 0664), 0);
  struct stat before {};
  ASSERT_EQ(::stat(ini.c_str(), &before), 0);
  EXPECT_EQ(RunAs(kNobody, [&] { return Save(ini, " 2"); }, kNobody, {kTeam}), 0);
  struct stat after {};
  ASSERT_EQ(::stat(ini.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written over
  EXPECT_EQ(after.st_gid, kTeam);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_NE(ReadBytes(ini).find(kKind + "= 2"), std::string::npos);
}

TEST(InstanceLockPlace, TwoWaylandSessionsOfOneUserGetTwoLocksInTheSharedFolder) {
  Base b;
  Folder(b / "tmp", 0, 01777);
  const std::string tmp = b / "tmp";
  // Runtime folders that are not private send the lock to the shared folder.
  Folder(b / "run-a", 0, 0755);
  Folder(b / "run-b", 0, 0755);
  const std::string a = FlockInstanceLock::PathFor((b / "run-a").c_str(), "wayland-1", nullptr, tmp);
  const std::string b2 = FlockInstanceLock::PathFor((b / "run-b").c_str(), "wayland-1", nullptr, tmp);
  EXPECT_NE(a, b2);
  EXPECT_EQ(a.rfind(tmp, 0), 0u) << a;
  // One X display is one session on this machine, whatever the runtime folder.
  EXPECT_EQ(FlockInstanceLock::PathFor((b / "run-a").c_str(), nullptr, ":7", tmp),
            FlockInstanceLock::PathFor((b / "run-b").c_str(), nullptr, ":7", tmp));
}

}  // namespace
}  // namespace tessal::test
