// The command interpreter's parsing and the answers it gives without real devices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>

#include <chrono>
#include <fstream>
#include <future>

#include "media/mci_errors.h"
#include "media/mci_interpreter.h"
#include "media/mci_parser.h"

namespace tessal {
namespace {

using mci::Command;
using mci::ParseCommand;

// Runs of blanks and a tab both separate words. The verb is lower-cased ("OPEN" gives "open"),
// while the alias keeps its case. A quoted device loses its quotes but stays marked as quoted. The
// four words left after it are type, MPEGVideo, Alias and MP3Play, so index 3 is the alias.
TEST(MciParser, SplitsWordsAndKeepsQuotedPathsWhole) {
  auto r = ParseCommand("OPEN  \"/my music/a b.mp3\"\ttype MPEGVideo Alias MP3Play");
  ASSERT_TRUE(std::holds_alternative<Command>(r));
  const Command& c = std::get<Command>(r);
  EXPECT_EQ(c.verb, "open");
  EXPECT_EQ(c.device.text, "/my music/a b.mp3");
  EXPECT_TRUE(c.device.quoted);
  ASSERT_EQ(c.words.size(), 4u);
  EXPECT_EQ(c.words[3].text, "MP3Play");
}

// The last case needs its explicit length of 13 (4 + NUL + blank + 7), because a plain literal
// would end at the NUL before the parser saw it. The parser must stop there as a C string would,
// so the text counts as a bare "play" with no device.
TEST(MciParser, MalformedTextsGetTheirCodes) {
  struct Case {
    std::string_view text;
    uint32_t code;
  } cases[] = {
      {"", mci::kMissingCommandString},
      {"   ", mci::kMissingCommandString},
      {"dance cdaudio", mci::kUnrecognizedCommand},
      {"\"play\" cdaudio", mci::kUnrecognizedCommand},
      {"play", mci::kMissingDeviceName},
      {"play \"\"", mci::kMissingDeviceName},
      {"open \"/a.mp3", mci::kNoClosingQuote},
      {"open \"/a\"b.mp3\" type MPEGVideo", mci::kExtraCharacters},
      {"open /a\"b.mp3 type MPEGVideo", mci::kExtraCharacters},
      {std::string_view("play\0 cdaudio", 13), mci::kMissingDeviceName},
  };
  for (const Case& c : cases) {
    auto r = ParseCommand(c.text);
    // The variant holds either a command or a code. The check for the code comes first because
    // std::get throws on the other alternative.
    ASSERT_TRUE(std::holds_alternative<uint32_t>(r)) << c.text;
    EXPECT_EQ(std::get<uint32_t>(r), c.code) << c.text;
  }
}

// No audio output and a CD image that does not exist: nothing real is touched.
struct Interpreter : ::testing::Test {
  MciInterpreter mci{MciOptions{"/nonexistent/disc.cue", false}};
  uint32_t Send(std::string_view command, std::string* answer = nullptr) {
    // The buffer starts with a marker, so an empty answer proves that the interpreter wrote the
    // terminator itself and did not leave the buffer alone.
    char reply[64] = "untouched";
    const uint32_t code = mci.mciSendStringA(command, reply, sizeof reply, 0);
    if (answer != nullptr) *answer = reply;
    return code;
  }
};

// The commands run in order on one interpreter, and each must fail. "status MP3Play mode" relies
// on the opens before it having failed, and "close all" on nothing being open.
TEST_F(Interpreter, EveryCodeItReturnsHasAText) {
  QTemporaryDir dir;
  const std::string quotedFile = dir.path().toStdString() + "/x\".mp3";
  // The file really exists, so opening it can't fail merely because it is missing: the quote in
  // its name ends the quoted word early.
  std::ofstream(quotedFile) << "x";
  const std::string commands[] = {
      "", "x", "play", "play cdaudio", "status cdaudio mode", "open cdaudio",
      "open cdaudio type cdaudio alias a alias b", "open cdaudio wobble",
      "open \"/nonexistent/a.mp3\" type MPEGVideo Alias MP3Play",
      "open \"/nonexistent/a.mp3\" type waveaudio Alias MP3Play",
      "open \"" + quotedFile + "\" type MPEGVideo Alias MP3Play",
      "status MP3Play mode", "open \"/a", "close all"};
  for (const std::string& c : commands) {
    std::string answer;
    const uint32_t code = Send(c, &answer);
    EXPECT_NE(code, 0u) << c;
    EXPECT_EQ(answer, "") << c;
    char text[256];
    EXPECT_TRUE(mci.mciGetErrorStringA(code, text, sizeof text)) << c << " " << code;
    EXPECT_GT(std::strlen(text), 5u);
  }
}

// The code depends on the command as well as the device: cdaudio is not installed when opened, but
// an invalid id when asked for its status. A null sound name succeeds even without an output.
TEST_F(Interpreter, DevicesThatAreNotThereAnswerWithTheirCodes) {
  EXPECT_EQ(Send("open cdaudio"), mci::kDeviceNotInstalled);
  EXPECT_EQ(Send("status cdaudio mode"), mci::kInvalidDeviceId);
  EXPECT_EQ(Send("play MP3Play"), mci::kInvalidDeviceName);
  EXPECT_EQ(Send("open \"/nonexistent/a.mp3\" type MPEGVideo Alias MP3Play"), mci::kFileNotFound);
  EXPECT_EQ(Send("open \"/a\" type waveaudio"), mci::kInvalidDeviceName);
  EXPECT_EQ(mci.waveOutGetNumDevs(), 0u);
  EXPECT_FALSE(mci.PlaySoundA("/nonexistent/a.wav", 0, kSndAsync | kSndLoop));
  EXPECT_TRUE(mci.PlaySoundA(nullptr, 0, 0));
}

// The first path balances its quotes, giving a command with type and Alias twice. The others leave
// a stray quote. Where parsing stops differs by path, so several codes are accepted, but success
// is not.
TEST_F(Interpreter, QuotesInAPathCannotAddCommandWords) {
  // Each path would turn the open into another command if its quotes were let through.
  const char* paths[] = {"/a.mp3\" type MPEGVideo Alias Other \"", "/a.mp3\" alias X",
                         "/a.mp3\"", "\"/a.mp3"};
  for (const char* p : paths) {
    const std::string c = std::string("open \"") + p + "\" type MPEGVideo Alias MP3Play";
    const uint32_t code = Send(c);
    EXPECT_TRUE(code == mci::kExtraCharacters || code == mci::kDuplicateFlags ||
                code == mci::kUnrecognizedKeyword || code == mci::kNoClosingQuote)
        << p << " gave " << code;
  }
}

TEST_F(Interpreter, OnlyARegularFileOpensAsMusic) {
  // A FIFO would hold the open until a writer came; /dev/zero never ends.
  QTemporaryDir dir;
  const std::string fifo = dir.path().toStdString() + "/pipe.mp3";
  const std::string zero = dir.path().toStdString() + "/zero.mp3";
  const std::string folder = dir.path().toStdString() + "/folder.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link has a music name but leads to a device, so the check must look at the target. All
  // three paths exist and end in .mp3, which leaves the kind of file as the reason for
  // kInvalidFile.
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
  for (const std::string& path : {fifo, zero, folder}) {
    // The open runs on its own thread so that a blocked one is reported after 20 seconds instead
    // of hanging at once.
    auto open = std::async(std::launch::async, [&] {
      return Send("open \"" + path + "\" type MPEGVideo Alias MP3Play");
    });
    // Both get() and the future's destructor wait for the thread, so a reader stuck on the FIFO
    // must be released before either is reached. Opening the write end lets its open return, and
    // closing that end gives it end of file.
    if (open.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets a stuck reader go
      ADD_FAILURE() << path << " held the open";
    }
    EXPECT_EQ(open.get(), mci::kInvalidFile) << path;
  }
}

// Eight bytes hold seven characters and the terminator, hence "Unknown". A cut text still counts
// as success; an unknown code or a buffer of size 0 does not.
TEST_F(Interpreter, ErrorTextsAreCutToTheBuffer) {
  char small[8];
  ASSERT_TRUE(mci.mciGetErrorStringA(mci::kInvalidDeviceName, small, sizeof small));
  EXPECT_EQ(std::string(small), "Unknown");
  EXPECT_FALSE(mci.mciGetErrorStringA(12345, small, sizeof small));
  EXPECT_FALSE(mci.mciGetErrorStringA(mci::kInvalidDeviceName, small, 0));
}

}  // namespace
}  // namespace tessal
