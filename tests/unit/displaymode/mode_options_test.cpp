// The display mode's settings options: what they accept and refuse, how they override the
// settings file, and that the description XScreenSaver's dialog reads writes only options
// the mode accepts, with the ranges and defaults of the settings.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <sys/stat.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "displaymode/mode_options.h"
#include "core/dialog/dialog_logic.h"
#include "core/settings/settings_record.h"

namespace tessal {
namespace {

std::optional<ModeOptions> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "-root");
  return ParseModeOptions(args, nullptr, error);
}

class ModeSettingsOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile f(dir_.path() + "/tone.wav");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  }
  std::string Wav() const { return (dir_.path() + "/tone.wav").toStdString(); }
  std::string Dir() const { return dir_.path().toStdString(); }

  QTemporaryDir dir_;
};

TEST_F(ModeSettingsOptions, GoodValuesOverrideTheSettingsFile) {
  struct Case {
    std::vector<std::string> args;
    SettingsRecord expected;
  };
  // Loaded from the file: swell 35, audio CD, track 3, a file that plays.
  const SettingsRecord loaded{35, 5, 1, 1, 3, "/music/loaded.mp3"};
  const Case cases[] = {
      {{}, loaded},
      {{"-max-swell", "2"}, {2, 5, 1, 1, 3, "/music/loaded.mp3"}},
      {{"--max-swell=100"}, {100, 5, 1, 1, 3, "/music/loaded.mp3"}},
      {{"-max-swell", "1"}, {1, 5, 1, 1, 3, "/music/loaded.mp3"}},
      {{"-music", "none"}, {35, 5, 1, 0, 3, "/music/loaded.mp3"}},
      {{"-music=file"}, {35, 5, 1, 2, 3, "/music/loaded.mp3"}},
      {{"-music", "file", "-file", Wav()}, {35, 5, 1, 2, 3, Wav()}},
      {{"-file", Wav(), "-music", "cd"}, {35, 5, 1, 1, 3, Wav()}},
      {{"-repeat", "0"}, {35, 5, 1, 1, 0, "/music/loaded.mp3"}},
      {{"-repeat", "99"}, {35, 5, 1, 1, 99, "/music/loaded.mp3"}},
      {{"-max-swell", "20", "-max-swell", "45"}, {45, 5, 1, 1, 3, "/music/loaded.mp3"}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = Parse(c.args, error);
    ASSERT_TRUE(o) << error;
    SettingsRecord s = loaded;
    ApplyModeOptions(*o, s);
    const SettingsRecord& e = c.expected;
    EXPECT_EQ(s.MaxSwell, e.MaxSwell);
    EXPECT_EQ(s.BgmKind, e.BgmKind);
    EXPECT_EQ(s.BgmRepeat, e.BgmRepeat);
    EXPECT_EQ(s.BgmFile, e.BgmFile);
    EXPECT_EQ(s.PhaseStep, 5);
    EXPECT_EQ(s.SwellHold, 1);
  }

  // The sound file asked for with no file to play (none was loaded): no music.
  std::string error;
  SettingsRecord none{30, 5, 1, 0, 0, ""};
  ApplyModeOptions(*Parse({"-music", "file"}, error), none);
  EXPECT_EQ(none.BgmKind, 0);

  for (const auto& [args, fps] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"-fps", "1"}, 1}, {{"-fps=1000"}, 1000}, {{"--fps", "25"}, 25}}) {
    const auto o = Parse(args, error);
    ASSERT_TRUE(o && o->fps) << error;
    EXPECT_EQ(*o->fps, fps);
  }
  EXPECT_FALSE(Parse({}, error)->fps);  // the display's own rate
}

TEST_F(ModeSettingsOptions, BadValuesAreRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"-max-swell"}, "-max-swell needs a value"},
      {{"-max-swell", "abc"}, "-max-swell: \"abc\" is not a whole number from 1 to 100"},
      {{"-max-swell", "0"}, "from 1 to 100"},
      {{"-max-swell", "101"}, "from 1 to 100"},
      {{"-max-swell", "35.5"}, "not a whole number"},
      {{"-max-swell", " 35"}, "not a whole number"},
      {{"-max-swell", "99999999999"}, "not a whole number"},
      {{"-max-swell="}, "\"\" is not a whole number"},
      {{"-repeat", "-1"}, "-repeat: \"-1\" is not a whole number from 0 to 99"},
      {{"-repeat", "100"}, "from 0 to 99"},
      {{"-fps", "0"}, "-fps: \"0\" is not a whole number from 1 to 1000"},
      {{"-fps", "1001"}, "from 1 to 1000"},
      {{"-fps"}, "-fps needs a value"},
      {{"-music", "radio"}, "-music: \"radio\" is not one of none, cd, file"},
      {{"-music", "CD"}, "not one of"},
      {{"-music", "2"}, "not one of"},
      {{"-file", ""}, "no path given"},
      {{"-max_swell", "30"}, "unknown argument \"-max_swell\""},
      {{"-x\x1b[2J\r\n"}, "unknown argument \"-x?[2J??\""},  // echoed as one plain line
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// A sound file that cannot play is no bad option (a disk not mounted today): the option
// is taken, and the reason is what the mode says once before it runs without music.
TEST_F(ModeSettingsOptions, AFileThatCannotPlayIsTakenAndItsReasonGiven) {
  const std::string fifo = Dir() + "/fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = Dir() + "/notes.txt";
  QFile t(QString::fromStdString(text));
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.close();
  struct Case {
    std::string file;
    int16_t kind;
    std::string says;  // empty: it can play
  };
  const Case cases[] = {
      {Wav(), 2, ""},
      {Dir() + "/gone.mp3", 2, "cannot play \"" + Dir() + "/gone.mp3\": No such file"},
      {Dir(), 2, "not a regular file"},
      {fifo, 2, "not a regular file"},
      {text, 2, "not an .mp3 or .wav file"},
      {Dir() + "/gone.mp3", 1, ""},  // the CD plays: the file does not matter
      {Dir() + "/gone.mp3", 0, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = Parse({"-file", c.file}, error);
    ASSERT_TRUE(o) << error;
    SettingsRecord s{35, 5, 1, c.kind, 0, ""};
    ApplyModeOptions(*o, s);
    EXPECT_EQ(s.BgmFile, c.file);
    const std::string problem = MusicFileProblem(s);
    if (c.says.empty()) {
      EXPECT_EQ(problem, "") << c.file;
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

TEST(ModeUsage, ListsEveryOption) {
  const std::string usage = ModeUsage();
  for (const char* option : {"-window-id", "-root", "-max-swell N", "-music none|cd|file",
                             "-repeat N", "-file PATH", "-fps N", "-help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  std::string error;
  const auto o = ParseModeOptions({"-max-swell", "30", "-help"}, nullptr, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->help);
}

// Every control of the description writes options the mode takes: each number at its
// low, high and default value, each choice of a select. The swell's slider is the
// dialog's, and the defaults are the settings file's, since XScreenSaver leaves out an
// option at its default and the settings file then decides.
TEST(ModeDescription, ControlsWriteOptionsTheModeAccepts) {
  QFile file(qEnvironmentVariable("TESSAL_SOURCE_DIR") + "/data/tessal-mode.xml");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  std::vector<std::vector<std::string>> commandLines;
  std::map<std::string, std::array<int, 3>> numbers;  // id: low, high, default
  std::vector<std::string> controls;
  const auto attr = [&](const char* name) { return xml.attributes().value(name).toString(); };
  const auto arg = [&](const QString& pattern, const QString& value) {
    std::vector<std::string> words;
    for (const QString& w : QString(pattern).replace("%", value).split(' ', Qt::SkipEmptyParts))
      words.push_back(w.toStdString());
    return words;
  };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString name = xml.name().toString();
    if (name == "number") {
      const std::string id = attr("id").toStdString();
      controls.push_back(id);
      numbers[id] = {attr("low").toInt(), attr("high").toInt(), attr("default").toInt()};
      for (const char* at : {"low", "high", "default"})
        commandLines.push_back(arg(attr("arg"), attr(at)));
    } else if (name == "option") {
      controls.push_back("music:" + attr("id").toStdString());
      commandLines.push_back(arg(attr("arg-set"), {}));
    } else if (name == "file") {
      controls.push_back(attr("id").toStdString());
      commandLines.push_back(arg(attr("arg"), file.fileName()));
    } else if (name == "command") {
      EXPECT_EQ(attr("arg"), QStringLiteral("--root"));
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(controls, (std::vector<std::string>{"maxswell", "fps", "music:settings", "music:none",
                                                "music:cd", "music:file", "repeat", "file"}));
  for (const auto& line : commandLines) {
    std::string error;
    EXPECT_TRUE(Parse(line, error)) << (line.empty() ? "" : line[0]) << ": " << error;
  }
  EXPECT_EQ(numbers["maxswell"], (std::array<int, 3>{kSwellMin, kSwellMax, 30}));
  EXPECT_EQ(numbers["repeat"], (std::array<int, 3>{0, kModeRepeatMax, 0}));
  EXPECT_EQ(numbers["fps"][2], 60);  // the rate assumed where the display's is unknown
}

}  // namespace
}  // namespace tessal
