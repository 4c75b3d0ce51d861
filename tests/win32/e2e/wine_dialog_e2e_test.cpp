// Tessal.scr's settings dialog under Wine beside the Linux dialog on the same X display:
// the push buttons' faces in each state the mouse and the keyboard give them, pixel by
// pixel against the Linux dialog's; the keyboard alone (Tab order, the option group's
// arrows, Return, Escape, Space and the access keys) saving what the Linux dialog saves;
// the home-page label opening the README beside the program through the shell.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "support/e2e.h"
#include "support/xcb_client.h"
#include "ui/fonts.h"
#include "ui/pointer_query.h"
#include "ui/skinned_button.h"

namespace tessal::e2e {
namespace {

const QString kCaption = QString::fromUtf8("Tessalの設定");

// The three buttons in the dialog's client area (the Linux dialog's places).
struct ButtonPlace {
  const char* name;
  QRect rect;
};
const ButtonPlace kButtons[] = {
    {"設定", QRect(284, 336, 81, 25)}, {"ｷｬﾝｾﾙ", QRect(200, 336, 81, 25)}, {"...", QRect(142, 90, 37, 21)}};
QPoint Centre(int button) { return kButtons[button].rect.center(); }

// The caption's band on a button: one label's height (13 pixels), 10 twips above the middle.
std::pair<int, int> CaptionRows(int height) {
  const int top = static_cast<int>(std::lround((height * 15 - 195 - 20) / 2.0 / 15));
  return {top, top + 13};
}

// The columns holding the caption's ink (dark pixels) in its band, away from the focus
// mark's columns; {-1, -1} when there is none.
std::pair<int, int> InkColumns(const QImage& face) {
  const auto [top, bottom] = CaptionRows(face.height());
  int first = -1, last = -1;
  for (int y = top; y < bottom && y < face.height(); ++y)
    for (int x = 5; x < face.width() - 5; ++x)
      if (qGray(face.pixel(x, y)) < 140) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  return {first, last};
}

// What differs between two pictures of one button: every pixel outside the caption's ink
// must be equal (the face, its frame, the focus mark); the two fonts' renderers differ, so
// the caption is held to its place and its ink to the same colour.
std::string FaceDifference(const QImage& native, const QImage& wine) {
  if (native.size() != wine.size()) return "sizes differ";
  const auto [top, bottom] = CaptionRows(native.height());
  const auto [la, lb] = InkColumns(native);
  const auto [wa, wb] = InkColumns(wine);
  if (la < 0 || wa < 0) return la == wa ? "" : "a caption is missing";
  if (std::abs((la + lb) - (wa + wb)) > 4) return "the captions are not centred alike";
  int differing = 0;
  QPoint first;
  for (int y = 0; y < native.height(); ++y)
    for (int x = 0; x < native.width(); ++x) {
      const bool caption = y >= top && y < bottom && x >= std::min(la, wa) - 1 && x <= std::max(lb, wb) + 1;
      if (!caption && native.pixel(x, y) != wine.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    }
  if (differing) {
    return std::to_string(differing) + " face pixels differ, first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y()) + ": " + QString::number(native.pixel(first) & 0xFFFFFF, 16).toStdString() +
           " against " + QString::number(wine.pixel(first) & 0xFFFFFF, 16).toStdString();
  }
  // The darkest ink of each: black on an enabled button.
  const auto darkest = [&](const QImage& img) {
    int g = 255;
    for (int y = top; y < bottom; ++y)
      for (int x = 5; x < img.width() - 5; ++x) g = std::min(g, qGray(img.pixel(x, y)));
    return g;
  };
  if (std::abs(darkest(native) - darkest(wine)) > 40) return "the captions' colours differ";
  return "";
}

// One dialog, Linux or Windows, started in a folder of its own; the pointer and the keys
// from xdotool, the pictures from the root window.
class Dialog {
 public:
  enum Kind { kLinux, kWine };
  Dialog(Kind kind, const QString& dir, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
      : kind_(kind), dir_(dir) {
    const QString exe = kind == kLinux ? dir + "/tessal" : dir + "/Tessal.scr";
    if (kind == kWine)
      child_ = std::make_unique<Child>("wine", QStringList{exe, "/c"}, env);
    else
      child_ = std::make_unique<Child>(exe, QStringList{"/c"}, env);
    window_ = WaitForWindow(kCaption, 30000);
    if (window_ && !WaitForViewable(window_, 30000)) window_ = 0;
  }
  ~Dialog() {
    child_.reset();
    WaitForWindowGone(kCaption, 10000);
  }
  bool Shown() const { return window_ != 0; }
  Child& Process() { return *child_; }
  QString Name() const { return kind_ == kLinux ? "Linux" : "Wine"; }

  QPoint Origin() const {
    XClient x;
    auto* t = xcb_translate_coordinates_reply(
        x.C(), xcb_translate_coordinates(x.C(), static_cast<xcb_window_t>(window_), x.Root(), 0, 0), nullptr);
    const QPoint origin = t ? QPoint(t->dst_x, t->dst_y) : QPoint();
    std::free(t);
    return origin;
  }
  std::vector<QImage> Buttons() const {
    const QImage root = GrabRoot();
    const QPoint o = Origin();
    std::vector<QImage> out;
    for (const ButtonPlace& b : kButtons) out.push_back(root.copy(b.rect.translated(o)).convertToFormat(QImage::Format_RGB32));
    return out;
  }
  void MoveTo(QPoint inClient) const {
    const QPoint p = inClient + Origin();
    Xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
  }
  // The keyboard: a window manager gives it to the new window; without one, Wine does
  // not take the X focus itself.
  void Focus() const {
    if (!managed_) Xdo({"windowfocus", "--sync", QString::number(window_)});
    WaitForFocus(window_, 20000);
  }
  void SetManaged(bool on) { managed_ = on; }
  void Keys(const QStringList& keys) const { Xdo(QStringList{"key", "--delay", "80"} + keys); }

 private:
  Kind kind_;
  QString dir_;
  std::unique_ptr<Child> child_;
  unsigned long window_ = 0;
  bool managed_ = false;
};

// Both programs in folders of their own: the settings file beside each is the test's.
class WineDialogE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    scr_ = qEnvironmentVariable("TESSAL_SCR_64");
    ASSERT_TRUE(QFileInfo(scr_).isFile()) << "TESSAL_SCR_64 names no file: " << scr_.toStdString();
    ASSERT_TRUE(linuxDir_.isValid() && wineDir_.isValid());
    ASSERT_TRUE(QFile::copy(TessalExe(), linuxDir_.path() + "/tessal"));
    QFile::setPermissions(linuxDir_.path() + "/tessal", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(scr_, wineDir_.path() + "/Tessal.scr"));
    Xdo({"mousemove", "1", "1"});
  }
  QString Dir(Dialog::Kind kind) const { return kind == Dialog::kLinux ? linuxDir_.path() : wineDir_.path(); }
  void WriteIni(Dialog::Kind kind, const std::string& utf8) const {
    QFile f(Dir(kind) + "/Tessal.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(Utf8ToCp932(utf8)));
  }
  std::string ReadIni(Dialog::Kind kind) const {
    QFile f(Dir(kind) + "/Tessal.ini");
    if (!f.open(QIODevice::ReadOnly)) return "(none)";
    return Cp932ToUtf8(f.readAll().toStdString());
  }

  QString scr_;
  QTemporaryDir linuxDir_, wineDir_;
};

// One step of the walk through the buttons' states, and what the buttons show after it.
struct Step {
  const char* what;
  std::function<void(Dialog&)> act;
};

// Each step's look, as the Linux dialog shows it and then as Tessal.scr does: the resting
// and focused faces, hot, pressed, pressed and left, focused and hot, Space held.
TEST_F(WineDialogE2E, ButtonsShowTheLinuxDialogsFacesInEveryState) {
  const Step steps[] = {
      {"at rest, the focus on 設定", [](Dialog&) {}},
      {"the pointer over ｷｬﾝｾﾙ", [](Dialog& d) { d.MoveTo(Centre(1)); }},
      {"the left button held on ｷｬﾝｾﾙ", [](Dialog&) { Xdo({"mousedown", "1"}); }},
      {"held and moved off", [](Dialog& d) { d.MoveTo(QPoint(380, 395)); }},
      {"released off: no click, the focus on ｷｬﾝｾﾙ", [](Dialog&) { Xdo({"mouseup", "1"}); }},
      {"the pointer over 設定", [](Dialog& d) { d.MoveTo(Centre(0)); }},
      {"the pointer over \"...\"", [](Dialog& d) { d.MoveTo(Centre(2)); }},
      {"the pointer back over the focused ｷｬﾝｾﾙ", [](Dialog& d) { d.MoveTo(Centre(1)); }},
      {"the pointer off ｷｬﾝｾﾙ again", [](Dialog& d) { d.MoveTo(QPoint(380, 395)); }},
      {"Space held on ｷｬﾝｾﾙ",
       [](Dialog& d) {
         d.Focus();
         Xdo({"keydown", "space"});
       }},
  };
  std::vector<std::vector<QImage>> looks;
  {
    Dialog native(Dialog::kLinux, Dir(Dialog::kLinux));
    ASSERT_TRUE(native.Shown()) << native.Process().StdErr().toStdString();
    std::vector<QImage> before;
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      s.act(native);
      // Settled: three pictures alike in a row (longer than the hover tick, which takes a
      // leave), other than the last step's (every step but the release changes a face).
      std::vector<QImage> now, last, first;
      const bool release = looks.size() == 4;
      ASSERT_TRUE(WaitUntil([&] {
        first = last;
        last = now;
        now = native.Buttons();
        return now == last && last == first && (release || now != before);
      }, 10000)) << "the Linux dialog's buttons never settled";
      looks.push_back(now);
      before = now;
    }
    Xdo({"keyup", "space"});  // ｷｬﾝｾﾙ
    EXPECT_TRUE(native.Process().WaitForExit(10000));
  }
  Dialog wine(Dialog::kWine, Dir(Dialog::kWine));
  ASSERT_TRUE(wine.Shown()) << wine.Process().StdErr().toStdString();
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    steps[i].act(wine);
    std::vector<QImage> now;
    std::string why;
    const bool same = WaitUntil([&] {
      now = wine.Buttons();
      why.clear();
      for (size_t b = 0; b < now.size(); ++b)
        if (std::string d = FaceDifference(looks[i][b], now[b]); !d.empty()) why += std::string(kButtons[b].name) + ": " + d + "; ";
      return why.empty();
    }, 5000);
    EXPECT_TRUE(same) << why;
    if (!same) {
      for (size_t b = 0; b < now.size(); ++b) {
        looks[i][b].save(QString("%1/linux-%2-%3.png").arg(QDir::tempPath()).arg(i).arg(b));
        now[b].save(QString("%1/wine-%2-%3.png").arg(QDir::tempPath()).arg(i).arg(b));
      }
    }
  }
  Xdo({"keyup", "space"});
  EXPECT_TRUE(wine.Process().WaitForExit(10000)) << "Space on ｷｬﾝｾﾙ did not close the dialog";
  EXPECT_EQ(ReadIni(Dialog::kWine), "(none)");
}

// The panel's and the picture box's borders, the frames round the headings and the file's
// name, the option marks and the panel's tiles: pixel for pixel where the Linux dialog
// has them (the places in the dialog's client area; the panel's inside starts at 26, 26).
TEST_F(WineDialogE2E, ThePanelsFramesAndMarksStandWhereTheLinuxDialogsDo) {
  // A rectangle's one- or two-pixel ring, or the whole of a small area.
  struct Part {
    const char* what;
    QRect rect;
    int ring;  // 0: every pixel
  };
  const Part parts[] = {
      {"the panel's border", QRect(24, 24, 337, 145), 2},
      {"the picture box's border", QRect(24, 180, 339, 147), 2},
      {"the frame round BGM", QRect(26 + 12, 26 + 8, 101, 21), 1},
      {"the frame round 最大のうねり", QRect(26 + 220, 26 + 8, 101, 21), 1},
      {"the frame round the file's name", QRect(26 + 72, 26 + 92, 249, 33), 1},
      {"the mark of 音楽CD", QRect(26 + 36, 26 + 36, 12, 12), 0},
      {"the mark of 無し (selected)", QRect(26 + 36, 26 + 52, 12, 12), 0},
      {"the mark of MP3、WAV", QRect(26 + 36, 26 + 68, 12, 12), 0},
      {"the tiles under the file's name", QRect(26 + 2, 26 + 128, 60, 14), 0},
  };
  const auto take = [&](Dialog::Kind kind) {
    Dialog d(kind, Dir(kind));
    EXPECT_TRUE(d.Shown()) << d.Name().toStdString();
    QImage client;
    // Settled: two pictures of the panel alike in a row.
    WaitUntil([&] {
      const QImage before = client;
      client = GrabRoot().copy(QRect(d.Origin(), QSize(388, 400)));
      return client.copy(0, 0, 388, 170) == before.copy(0, 0, 388, 170);
    }, 10000);
    return client.convertToFormat(QImage::Format_RGB32);
  };
  const QImage native = take(Dialog::kLinux), wine = take(Dialog::kWine);
  for (const Part& p : parts) {
    SCOPED_TRACE(p.what);
    int differing = 0;
    for (int y = p.rect.top(); y <= p.rect.bottom(); ++y)
      for (int x = p.rect.left(); x <= p.rect.right(); ++x) {
        const bool onRing = x < p.rect.left() + p.ring || x > p.rect.right() - p.ring ||
                            y < p.rect.top() + p.ring || y > p.rect.bottom() - p.ring;
        if ((p.ring == 0 || onRing) && native.pixel(x, y) != wine.pixel(x, y)) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
}

// The Linux dialog's 設定 as it looks disabled (no dialog of either program disables a
// button itself): its Command made as the dialog makes it, then disabled, drawn off the
// screen.
QImage LinuxDisabledSave() {
  class Site final : public ContainerSite {
   public:
    StoredFont AmbientFont() const override { return FromQFont(UiFont(), 128); }
    void PropertyChanged(std::string_view) override {}
  } site;
  QtPointerQuery pointer;
  QWidget host;
  Command save(&host, pointer, site);
  save.setGeometry(kButtons[0].rect.translated(-kButtons[0].rect.topLeft()));
  PropertyStore design;
  design.Put("caption", std::string("設定"));
  design.Put("font", FromQFont(UiFont(), 128));
  save.Restore(design);
  save.Initialize();
  save.SetEnabled(false);
  return save.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// 設定 disabled from outside: the Linux button's disabled face and greyed caption, and
// neither the mouse, Return nor its access key saves; enabled again, the access key does.
TEST_F(WineDialogE2E, ADisabledButtonLooksAsTheLinuxOneAndClicksNothing) {
  const QString helper = qEnvironmentVariable("TESSAL_ENABLE_SAVE");
  ASSERT_TRUE(QFileInfo(helper).isFile()) << "TESSAL_ENABLE_SAVE names no file: " << helper.toStdString();
  const QImage disabled = LinuxDisabledSave();
  Dialog wine(Dialog::kWine, Dir(Dialog::kWine));
  ASSERT_TRUE(wine.Shown()) << wine.Process().StdErr().toStdString();
  int status = -1;
  e2e::Run("wine", {helper, "0"}, 60000, &status);
  ASSERT_EQ(status, 0);
  std::string why;
  EXPECT_TRUE(WaitUntil([&] { return (why = FaceDifference(disabled, wine.Buttons()[0])).empty(); }, 10000)) << why;
  wine.MoveTo(Centre(0));
  Xdo({"click", "1"});
  wine.Focus();
  wine.Keys({"Return", "alt+s"});
  EXPECT_TRUE(wine.Process().StillRunningAfter(1500)) << "a disabled 設定 closed the dialog";
  EXPECT_EQ(ReadIni(Dialog::kWine), "(none)");
  e2e::Run("wine", {helper, "1"}, 60000, &status);
  ASSERT_EQ(status, 0);
  wine.Keys({"alt+s"});
  EXPECT_TRUE(wine.Process().WaitForExit(15000)) << "設定 enabled again did not save";
  EXPECT_NE(ReadIni(Dialog::kWine), "(none)");
}

// The settings file as text, with the music file's name as each program names it.
std::string Ini(const std::string& file, const char* kind, const char* repeat, const char* swell = " 35") {
  return std::string("[Section]\r\n最大のうねり=") + swell + "\r\nBGM区分=" + kind + "\r\nBGMﾘﾋﾟｰﾄ=" + repeat +
         "\r\nBGMﾌｧｲﾙ=" + file + "\r\n";
}

// Without a window manager and under openbox. The window manager runs on the display of
// the run, for the test's time: the Wine session's display settings are those of the
// display its programs last met, and a later test on this display must find them its own.
class WineDialogKeysE2E : public WineDialogE2E, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WineDialogE2E::SetUp();
    if (IsSkipped() || HasFatalFailure() || !GetParam()) return;
    openbox_ = std::make_unique<Child>("openbox", QStringList{});
    XClient x;
    const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
    ASSERT_TRUE(WaitUntil([&] {
      auto* r = xcb_get_property_reply(x.C(), xcb_get_property(x.C(), 0, x.Root(), check, XCB_ATOM_WINDOW, 0, 1),
                                       nullptr);
      const bool ready = r && xcb_get_property_value_length(r) == 4;
      std::free(r);
      return ready;
    }, 10000)) << "openbox did not start";
  }
  void TearDown() override {
    if (!openbox_) return;
    openbox_.reset();
    // Killed, it leaves its mark on the root window: no window manager runs now.
    XClient x;
    xcb_delete_property(x.C(), x.Root(), x.Atom("_NET_SUPPORTING_WM_CHECK"));
    xcb_delete_property(x.C(), x.Root(), x.Atom("_NET_SUPPORTED"));
    x.Sync();
  }
  std::unique_ptr<Child> openbox_;
};

// The keyboard alone, as on the Linux dialog: each row's keys from the dialog as it opens
// (the focus on 設定), with the file as the row leaves it; both programs, the same file.
TEST_P(WineDialogKeysE2E, TheKeyboardAloneSavesWhatTheLinuxDialogSaves) {
  const struct {
    const char* name;
    QStringList keys;
  } rows[] = {
      // ｷｬﾝｾﾙ, the marks' one stop (the selected 音楽CD), down twice round the group to
      // MP3、WAV, the repeat box (its text selected: typed over), "...", the slider two
      // steps up, and Return there is 設定's.
      {"Tab, the arrows and Return", {"Tab", "Tab", "Down", "Down", "Tab", "BackSpace", "1", "2", "Tab", "Tab", "Right",
                                      "Right", "Return"}},
      {"Space on 設定", {"space"}},
      {"Space on ｷｬﾝｾﾙ", {"Tab", "space"}},
      {"Return on ｷｬﾝｾﾙ", {"Tab", "Return"}},
      {"shift+Tab back to 設定 and the keypad's Enter", {"Tab", "shift+Tab", "KP_Enter"}},
      {"Escape on a mark", {"Tab", "Tab", "Escape"}},
      {"Escape in the repeat box", {"Tab", "Tab", "Tab", "Escape"}},
      {"Alt+S", {"alt+s"}},
      {"Alt+C", {"alt+c"}},
      {"Alt+M then Alt+S", {"alt+m", "alt+s"}},
      {"Alt+N, Up to 音楽CD, Alt+W, Left, Return", {"alt+n", "Up", "alt+w", "Left", "Return"}},
      {"Alt+R, 7, Return", {"alt+r", "BackSpace", "7", "Return"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string result[2];
    for (const Dialog::Kind kind : {Dialog::kLinux, Dialog::kWine}) {
      // The same music file, named as each system names it.
      const QString music = Dir(kind) + "/wave.mp3";
      QFile f(music);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("ID3");
      f.close();
      const std::string name = kind == Dialog::kLinux ? music.toStdString()
                                                     : "Z:" + QString(music).replace('/', '\\').toStdString();
      const std::string before = Ini(name, " 1", " 3");
      WriteIni(kind, before);
      Dialog d(kind, Dir(kind));
      ASSERT_TRUE(d.Shown()) << d.Process().StdErr().toStdString();
      d.SetManaged(GetParam());
      d.Focus();
      d.Keys(r.keys);
      EXPECT_TRUE(d.Process().WaitForExit(15000)) << d.Name().toStdString() << ": the dialog did not close";
      // The file as a save left it, the name in it made neutral; unchanged: "kept".
      std::string after = ReadIni(kind);
      if (after == before) after = "kept";
      if (const size_t at = after.find(name); at != std::string::npos) after.replace(at, name.size(), "FILE");
      result[kind] = after;
    }
    EXPECT_EQ(result[Dialog::kWine], result[Dialog::kLinux]);
    EXPECT_NE(result[Dialog::kLinux], "(none)");
  }
}

// The keyboard is the dialog's again after the file chooser: Alt+F opens it (the focus
// stays on 設定), Escape closes it, and the keys go on from 設定 (Tab twice to the marks,
// Down to 無し, Return). Under a window manager only: without one, Wine hands
// the X focus back to nobody (a Wine window takes it only from a window manager).
class WineDialogManagedKeysE2E : public WineDialogKeysE2E {};

TEST_P(WineDialogManagedKeysE2E, TheKeyboardIsTheDialogsAgainAfterTheFileChooser) {
  const QString chooser = QString::fromUtf8("ﾌｧｲﾙを開く");
  WriteIni(Dialog::kWine, Ini("", " 1", " 3"));
  Dialog d(Dialog::kWine, Dir(Dialog::kWine));
  ASSERT_TRUE(d.Shown()) << d.Process().StdErr().toStdString();
  d.SetManaged(true);
  d.Focus();
  d.Keys({"alt+f"});
  const unsigned long files = WaitForWindow(chooser, 30000);
  ASSERT_NE(files, 0u) << "no file chooser";
  ASSERT_TRUE(WaitForViewable(files, 20000));
  ASSERT_TRUE(WaitForFocus(files, 20000));
  d.Keys({"Escape"});
  ASSERT_TRUE(WaitForWindowGone(chooser, 20000));
  d.Focus();  // given back by the window manager
  // The focus mark on 設定 again (its first dots, black and white, inside the frame).
  EXPECT_TRUE(WaitUntil([&] {
    const QImage b = d.Buttons()[0];
    return b.pixel(3, 3) == qRgb(0, 0, 0) && b.pixel(4, 3) == qRgb(255, 255, 255);
  }, 20000)) << "the keyboard did not come back to 設定";
  d.Keys({"Tab", "Tab", "Down", "Return"});
  EXPECT_TRUE(d.Process().WaitForExit(15000)) << "the dialog did not close";
  EXPECT_EQ(ReadIni(Dialog::kWine), Ini("", " 0", " 3"));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WineDialogKeysE2E, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "openbox" : "none"; });
INSTANTIATE_TEST_SUITE_P(Openbox, WineDialogManagedKeysE2E, ::testing::Values(true));

// A mark's picture or its caption, pressed with any mouse button, chooses its music, as
// on the Linux dialog (the file then saved with Alt+S).
TEST_F(WineDialogE2E, AnyMouseButtonOnAMarkOrItsCaptionChoosesIt) {
  const struct {
    const char* name;
    QPoint at;  // in the client area
    const char* button;
  } rows[] = {
      {"the right button on MP3、WAV's mark", QPoint(26 + 36 + 6, 26 + 68 + 6), "3"},
      {"the middle button on 無し's caption", QPoint(26 + 52 + 8, 26 + 52 + 7), "2"},
      {"the left button on MP3、WAV's caption", QPoint(26 + 52 + 8, 26 + 68 + 7), "1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string result[2];
    for (const Dialog::Kind kind : {Dialog::kLinux, Dialog::kWine}) {
      WriteIni(kind, Ini("", " 1", " 3"));
      Dialog d(kind, Dir(kind));
      ASSERT_TRUE(d.Shown()) << d.Process().StdErr().toStdString();
      d.MoveTo(r.at);
      Xdo({"click", r.button});
      d.Focus();
      d.Keys({"alt+s"});
      EXPECT_TRUE(d.Process().WaitForExit(15000)) << d.Name().toStdString() << ": the dialog did not close";
      result[kind] = ReadIni(kind);
    }
    EXPECT_EQ(result[Dialog::kWine], result[Dialog::kLinux]);
    EXPECT_NE(result[Dialog::kLinux], Ini("", " 1", " 3"));
  }
}

// The home-page label names README.md beside the program as a file URL (its folder's
// blank and '#' encoded) and opens it through the shell: a press of the mouse, and Alt+H
// then Return. The test's prefix opens .md files with Wine's browser bridge, which hands
// the address to the desktop's opener, here a recorder first on PATH.
TEST_F(WineDialogE2E, TheHomePageLabelOpensTheReadmeBesideTheProgram) {
  QTemporaryDir place(QDir::tempPath() + "/tessal home #XXXXXX");
  ASSERT_TRUE(place.isValid());
  const QString scr = place.path() + "/Tessal.scr", readme = place.path() + "/README.md";
  ASSERT_TRUE(QFile::copy(scr_, scr));
  QFile text(readme);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("# Tessal\n");
  text.close();
  const QString opened = place.path() + "/opened.txt";
  QFile recorder(place.path() + "/xdg-open");
  ASSERT_TRUE(recorder.open(QIODevice::WriteOnly));
  recorder.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(opened).toUtf8());
  recorder.close();
  recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QStringList reg = {"reg", "add", "HKLM\\Software\\Classes\\.md", "/ve", "/d", "Tessal.TestMarkdown", "/f"};
  int status = -1;
  e2e::Run("wine", reg, 60000, &status);
  ASSERT_EQ(status, 0);
  e2e::Run("wine", {"reg", "add", "HKLM\\Software\\Classes\\Tessal.TestMarkdown\\shell\\open\\command", "/ve", "/d",
               "winebrowser \"%1\"", "/f"},
      60000, &status);
  ASSERT_EQ(status, 0);
  struct Undo {
    ~Undo() {
      e2e::Run("wine", {"reg", "delete", "HKLM\\Software\\Classes\\.md", "/f"}, 60000);
      e2e::Run("wine", {"reg", "delete", "HKLM\\Software\\Classes\\Tessal.TestMarkdown", "/f"}, 60000);
    }
  } undo;

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", place.path() + ":" + env.value("PATH"));
  const auto lines = [&] {
    QFile f(opened);
    if (!f.open(QIODevice::ReadOnly)) return QStringList();
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  };
  {
    Dialog d(Dialog::kWine, place.path(), env);
    ASSERT_TRUE(d.Shown()) << d.Process().StdErr().toStdString();
    // The label's first letters: at the Linux dialog's place (24, 368).
    d.MoveTo(QPoint(30, 374));
    Xdo({"click", "1"});
    ASSERT_TRUE(WaitUntil([&] { return lines().size() == 1; }, 30000)) << "the click opened nothing";
    d.Focus();
    d.Keys({"alt+h", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return lines().size() == 2; }, 30000)) << "Alt+H and Return opened nothing";
    d.Keys({"Escape"});
    EXPECT_TRUE(d.Process().WaitForExit(10000));
  }
  for (const QString& line : lines()) {
    SCOPED_TRACE(line.toStdString());
    const QUrl url(line);
    EXPECT_EQ(url.isLocalFile() ? url.toLocalFile() : line, readme);
  }
}

}  // namespace
}  // namespace tessal::e2e
