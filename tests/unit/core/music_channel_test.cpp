// The media command channel: replies, error texts, the play command forms and the
// callers' failure test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "doubles/scripted_media.h"
#include "core/music/background_music.h"

namespace tessal {
namespace {

using ::testing::ElementsAre;
using test::ScriptedMedia;

struct Channel : ::testing::Test {
  SettingsRecord settings;
  ScriptedMedia media;
  TessalBgm bgm{settings, media};
};

// SendMciCommand returns the code and overwrites the caller's text, so "old" must be gone.
// GetMciReply returns "Error:" with the code and leaves the description in LastReply.
TEST_F(Channel, EmptyCommandSendsNothing) {
  std::string reply = "old";
  EXPECT_EQ(bgm.SendMciCommand("", reply), -1);
  EXPECT_EQ(reply, "コマンド文字列が指定されていません");
  EXPECT_EQ(bgm.GetMciReply(""), "Error:-1");
  EXPECT_EQ(bgm.LastReply, "コマンド文字列が指定されていません");
  EXPECT_TRUE(media.sent.empty());
}

TEST_F(Channel, SuccessHandsBackTheAnswerThroughTheReplyBuffer) {
  // The length of 6 puts the NUL and the junk after it into the answer. Only "3" may come back, as
  // the reply is cut at its NUL.
  media.Say("status cdaudio current track", std::string("3\0junk", 6));
  EXPECT_EQ(bgm.GetMciReply("status cdaudio current track"), "3");
  EXPECT_EQ(bgm.PlayMciRange("cdaudio", "", ""), 0);
  EXPECT_EQ(bgm.LastReply, "");
  ASSERT_EQ(media.sent.size(), 2u);
  for (const auto& s : media.sent) {
    EXPECT_TRUE(s.hasReply);
    EXPECT_EQ(s.replyLength, 512u);
    EXPECT_EQ(s.callback, 0u);
  }
}

// The text is 15 characters, a NUL and 4 more, 20 in all, and only the part before the NUL is
// handed on. The command is sent twice, so the description is asked for twice, each time with a
// length of 256.
TEST_F(Channel, FailureGivesTheCodeAndTheDescriptionCutAtItsNul) {
  media.Fail("play nowhere", 263);
  media.errorTexts[263] = std::string("Unknown device.\0tail", 20);
  std::string reply;
  EXPECT_EQ(bgm.SendMciCommand("play nowhere", reply), 263);
  EXPECT_EQ(reply, "Unknown device.");
  EXPECT_EQ(bgm.GetMciReply("play nowhere"), "Error:263");
  EXPECT_EQ(bgm.LastReply, "Unknown device.");
  EXPECT_THAT(media.errorLengths, ElementsAre(256u, 256u));
}

// No text is scripted for 999. The caller still gets the code, and a fixed text stands in for the
// description.
TEST_F(Channel, UndescribableCodeStillReturnsTheCode) {
  media.Fail("stop cdaudio", 999);
  std::string reply;
  EXPECT_EQ(bgm.SendMciCommand("stop cdaudio", reply), 999);
  EXPECT_EQ(reply, "Error (文字列が取れません)");
  EXPECT_EQ(bgm.PlayMciRange("x", "", ""), 0);  // a later success replaces it
}

TEST_F(Channel, TextsCrossTheInterfaceInCodePage932) {
  media.errorTexts[300] = Utf8ToCp932("ファイルがありません");
  // The failure is scripted under the code page 932 bytes, so it is met only if the command was
  // converted before sending. The description makes the opposite way back to UTF-8.
  media.Fail(Utf8ToCp932("open 音楽"), 300);
  EXPECT_EQ(bgm.GetMciReply("open 音楽"), "Error:300");
  EXPECT_EQ(bgm.LastReply, "ファイルがありません");
}

// An empty start or end leaves its part out of the command. The positions are not checked, so an
// error text from a failed query is sent like a position.
TEST_F(Channel, PlayMciRangeBuildsFourForms) {
  struct Case {
    const char* start;
    const char* end;
    const char* sent;
  } cases[] = {{"", "", "play cdaudio"},
               {"2", "", "play cdaudio from 2"},
               {"", "9", "play cdaudio to 9"},
               {"2", "9", "play cdaudio from 2 to 9"},
               {"Error:282", "", "play cdaudio from Error:282"}};
  for (const Case& c : cases) {
    media.sent.clear();
    bgm.PlayMciRange("cdaudio", c.start, c.end);
    EXPECT_THAT(media.Commands(), ElementsAre(c.sent)) << c.start << "|" << c.end;
  }
}

// The test looks for the three letters in a row, so "terrible" counts as a failure and "E r r"
// does not.
TEST(FailureTest, ErrAnywhereInAnyCaseFails) {
  EXPECT_TRUE(TessalBgm::ReplyFailed("Error:263"));
  EXPECT_TRUE(TessalBgm::ReplyFailed("Error:-1"));
  EXPECT_TRUE(TessalBgm::ReplyFailed("a terrible answer"));
  EXPECT_FALSE(TessalBgm::ReplyFailed("12"));
  EXPECT_FALSE(TessalBgm::ReplyFailed(""));
  EXPECT_FALSE(TessalBgm::ReplyFailed("E r r"));
}

}  // namespace
}  // namespace tessal
