// The Win32 layer's own pieces: the command line after the program's name, the preview's
// host handle, the built-in still picture, the spacing of the saver's message looks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win32/frame_clock.h"
#include "win32/picture_ids.h"
#include "win32/preview_window.h"
#include "win32/still_picture.h"
#include "win32/system_services.h"

namespace tessal::win32 {
namespace {

// The program's name ends at its closing quote when quoted, otherwise at the first blank. Blanks
// around the arguments are dropped, so "Tessal.scr   /c:5678  " gives "/c:5678", and a quote that
// never closes takes the whole line as the name, leaving no arguments.
TEST(CommandLine, ArgumentsFollowTheProgramsNameQuotedOrNot) {
  const struct {
    const wchar_t* line;
    const wchar_t* arguments;
  } cases[] = {
      {L"Tessal.scr /s", L"/s"},
      {L"\"C:\\Program Files\\Tessal.scr\" /p 1234", L"/p 1234"},
      {L"C:\\WINDOWS\\Tessal.scr", L""},
      {L"\"C:\\a b\\Tessal.scr\"", L""},
      {L"Tessal.scr   /c:5678  ", L"/c:5678"},
      {L"\"unclosed /s", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ArgumentsOf(c.line), c.arguments);
}

// The third character may be a blank or a colon. Text that is missing or not a number gives 0, a
// value in its own right.
TEST(Preview, TheHostHandleIsTheNumberFromTheFourthCharacterOn) {
  EXPECT_EQ(PreviewHost("/p 1234"), 1234);
  EXPECT_EQ(PreviewHost("/p:1234"), 1234);
  EXPECT_EQ(PreviewHost("/p"), 0);
  EXPECT_EQ(PreviewHost("/p abc"), 0);
  EXPECT_EQ(PreviewHost("/p 2.5"), 2);  // half to even
  // 99999999999 does not fit in 32 bits; the result is then empty, which callers must tell apart
  // from 0.
  EXPECT_FALSE(PreviewHost("/p 99999999999").has_value());
}

TEST(StillPicture, ThePreviewsPictureIsBuiltIn) {
  const StillPicture still = LoadStillPicture(kPreviewPictureId);
  ASSERT_FALSE(still.Empty());
  EXPECT_EQ(still.width, TESSAL_PREVIEW_WIDTH);
  EXPECT_EQ(still.height, TESSAL_PREVIEW_HEIGHT);
  // The set keeps one entry per distinct pixel value, so a blank or flat picture of the right size
  // still fails here.
  std::set<uint32_t> colours(still.pixels.begin(), still.pixels.end());
  EXPECT_GT(colours.size(), 100u) << "not a photograph";
  EXPECT_TRUE(LoadStillPicture(999).Empty());
}

TEST(MessageGate, LooksComeOneIntervalApartAndTheFirstAtOnce) {
  using std::chrono::microseconds;
  MessageGate gate(std::chrono::milliseconds(1));
  // Times are passed in, so the test needs no sleeping and the microsecond edges are exact.
  const MessageGate::Clock::time_point t0{std::chrono::seconds(100)};
  EXPECT_TRUE(gate.Due(t0)) << "no look yet";
  gate.Looked(t0);
  // The interval's end is inclusive: 999 us is too early, 1000 us is due.
  const struct {
    microseconds after;
    bool due;
  } cases[] = {{microseconds(0), false}, {microseconds(20), false}, {microseconds(999), false},
               {microseconds(1000), true}, {microseconds(5000), true}};
  for (const auto& c : cases) EXPECT_EQ(gate.Due(t0 + c.after), c.due) << c.after.count() << " us";
  // A look at the frame's end starts the interval afresh.
  gate.Looked(t0 + microseconds(5000));
  // Counted from the second look, 5500 is only 500 us on, while 6000 is exactly 1000.
  EXPECT_FALSE(gate.Due(t0 + microseconds(5500)));
  EXPECT_TRUE(gate.Due(t0 + microseconds(6000)));
}

}  // namespace
}  // namespace tessal::win32
