// The settings dialog of the real tessal binary driven by the keyboard alone, with no
// window manager and under openbox: the Tab order, the arrows across the music marks,
// Return as 設定 and Escape as ｷｬﾝｾﾙ, Space and Return on the buttons, access keys,
// full-width digits typed into the repeat box, the file chooser refusing a name that is
// not there and starting in the chosen file's folder or the music folder, and the
// slider's thumb as wide as a window system's, measured on the screen.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "support/e2e.h"
#include "support/own_display.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

const QString kCaption = QString::fromUtf8("Tessalの設定");
const QString kChooser = QString::fromUtf8("ﾌｧｲﾙを開く");
// The slider inside the dialog's client window: the panel's inner area starts at (26, 26).
const QRect kSlider(26 + 260, 26 + 36, 61, 17);

// The settings file as text (its bytes are code page 932).
std::string Ini(const QString& file, const char* kind, const char* repeat, const char* swell = " 35") {
  return std::string("[Section]\r\n最大のうねり=") + swell + "\r\nBGM区分=" + kind +
                           "\r\nBGMﾘﾋﾟｰﾄ=" + repeat + "\r\nBGMﾌｧｲﾙ=" + file.toStdString() + "\r\n";
}

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(Utf8ToCp932(text)); }

// Shown windows with exactly this title.
int Shown(const QString& caption) {
  const QByteArray out =
      Xdo({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(caption) + "$"}).trimmed();
  return out.isEmpty() ? 0 : static_cast<int>(out.split('\n').size());
}

// The X input focus: the window itself or one inside it.
bool HasInputFocus(XClient& x, xcb_window_t window) {
  auto* f = xcb_get_input_focus_reply(x.C(), xcb_get_input_focus(x.C()), nullptr);
  xcb_window_t w = f ? f->focus : XCB_NONE;
  std::free(f);
  while (w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != x.Root()) {
    if (w == window) return true;
    auto* tree = xcb_query_tree_reply(x.C(), xcb_query_tree(x.C(), w), nullptr);
    w = tree ? tree->parent : XCB_NONE;
    std::free(tree);
  }
  return false;
}

class SettingsKeysE2E : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    if (GetParam()) {
      ownDisplay = std::make_unique<OwnDisplay>(QStringLiteral("1280x1024"));
      ASSERT_TRUE(ownDisplay->Ok());
      openbox = std::make_unique<Child>("openbox", QStringList{});
      XClient x;
      const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
      ASSERT_TRUE(WaitUntil([&] {
        auto* r = xcb_get_property_reply(
            x.C(), xcb_get_property(x.C(), 0, x.Root(), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool ready = r && xcb_get_property_value_length(r) == 4;
        std::free(r);
        return ready;
      }, 10000)) << "openbox did not start";
    }
    Touch(music = copy.Dir() + "/wave.mp3");
    // The pointer off the dialog: the keyboard alone drives it.
    Xdo({"mousemove", "1", "1"});
  }

  void TearDown() override {
    dialog.reset();
    UnmapSpareKeys();
    openbox.reset();
    ownDisplay.reset();
  }

  static void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("ID3");
  }

  // Starts the dialog; ready once it is shown with the keyboard's focus and its opening
  // animation has ended (the outline window gone).
  void Open(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    XClient x;
    const std::set<xcb_window_t> before = OverrideRedirectShown(x);
    dialog = std::make_unique<Child>(copy.Exe(), QStringList{"/c"}, env);
    window = WaitForWindow(kCaption, 20000);
    ASSERT_NE(window, 0u) << dialog->StdErr().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return HasInputFocus(x, static_cast<xcb_window_t>(window)); }, 20000))
        << "the dialog never took the keyboard";
    ASSERT_TRUE(WaitUntil([&] { return Shown(kCaption) == 1; }, 20000));
    // The zoom's outline: an override-redirect window of its own, gone when it ends.
    ASSERT_TRUE(WaitUntil([&] {
      const std::set<xcb_window_t> now = OverrideRedirectShown(x);
      return std::includes(before.begin(), before.end(), now.begin(), now.end());
    }, 20000)) << "the opening outline stayed";
  }

  // The shown override-redirect windows on the root.
  static std::set<xcb_window_t> OverrideRedirectShown(XClient& x) {
    std::set<xcb_window_t> shown;
    auto* tree = xcb_query_tree_reply(x.C(), xcb_query_tree(x.C(), x.Root()), nullptr);
    if (!tree) return shown;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* a = xcb_get_window_attributes_reply(x.C(), xcb_get_window_attributes(x.C(), kids[i]), nullptr);
      if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) shown.insert(kids[i]);
      std::free(a);
    }
    std::free(tree);
    return shown;
  }

  // The shown windows with this title, in the order xdotool lists them.
  static std::vector<xcb_window_t> ShownIds(const QString& caption) {
    std::vector<xcb_window_t> ids;
    const QByteArray out =
        Xdo({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(caption) + "$"}).trimmed();
    for (const QByteArray& id : out.split('\n'))
      if (!id.isEmpty()) ids.push_back(static_cast<xcb_window_t>(id.toULong()));
    return ids;
  }

  // Waits until the keyboard is in a shown window with this title other than `not`.
  static xcb_window_t WaitForKeyboardIn(const QString& caption, xcb_window_t other = 0) {
    XClient x;
    xcb_window_t found = 0;
    WaitUntil([&] {
      for (xcb_window_t w : ShownIds(caption))
        if (w != other && HasInputFocus(x, w)) found = w;
      return found != 0;
    }, 10000);
    return found;
  }

  void Keys(const QStringList& keys) {
    QStringList args{"key", "--delay", "60"};
    Xdo(args + keys);
  }
  void Type(const QString& text) { Xdo({"type", "--delay", "60", text}); }

  // Full-width digits from keys of their own, mapped before the dialog starts: xdotool
  // would map a spare key for each character as it types it, and a window manager's
  // answer to that change can cost the first character. Restored with the fixture.
  void MapFullWidthDigits() {
    XClient x;
    const xcb_setup_t* setup = xcb_get_setup(x.C());
    const uint8_t first = setup->min_keycode, count = static_cast<uint8_t>(setup->max_keycode - first + 1);
    auto* map = xcb_get_keyboard_mapping_reply(x.C(), xcb_get_keyboard_mapping(x.C(), first, count), nullptr);
    ASSERT_NE(map, nullptr);
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    for (int k = count - 1; k >= 0 && spare.size() < 10; --k) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && syms[k * per + i] == 0;
      if (empty) spare.push_back(static_cast<uint8_t>(first + k));
    }
    std::free(map);
    ASSERT_EQ(spare.size(), 10u) << "no spare keys to map";
    for (int d = 0; d < 10; ++d) {
      const xcb_keysym_t sym[2] = {0x100FF10u + d, 0x100FF10u + d};  // U+FF10 + d
      xcb_change_keyboard_mapping(x.C(), 1, spare[d], 2, sym);
    }
    x.Sync();
  }
  void UnmapSpareKeys() {
    if (spare.empty()) return;
    XClient x;
    const xcb_keysym_t none[2] = {0, 0};
    for (uint8_t k : spare) xcb_change_keyboard_mapping(x.C(), 1, k, 2, none);
    x.Sync();
    spare.clear();
  }
  // The keys of full-width digits (after MapFullWidthDigits).
  void TypeFullWidth(const QString& digits) {
    QStringList keys{"key", "--delay", "60"};
    for (const QChar c : digits) keys << QStringLiteral("U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    Xdo(keys);
  }

  // Ends the dialog's process (it must end by itself) and gives the file it left.
  std::string Ended() {
    EXPECT_TRUE(dialog->WaitForExit(20000)) << "the dialog did not close";
    return Cp932ToUtf8(copy.ReadIni().toStdString());
  }

  QImage Shot(const QRect& inWindow) {
    XClient x;
    auto* t = xcb_translate_coordinates_reply(
        x.C(), xcb_translate_coordinates(x.C(), static_cast<xcb_window_t>(window), x.Root(), 0, 0), nullptr);
    const QPoint origin = t ? QPoint(t->dst_x, t->dst_y) : QPoint();
    std::free(t);
    return GrabRoot().copy(inWindow.translated(origin));
  }

  std::unique_ptr<OwnDisplay> ownDisplay;
  std::unique_ptr<Child> openbox;
  TessalCopy copy;
  QString music;
  std::unique_ptr<Child> dialog;
  unsigned long window = 0;
  std::vector<uint8_t> spare;
};

// From 設定, where the focus starts: ｷｬﾝｾﾙ, the marks (the selected 音楽CD), down twice
// to MP3、WAV, the repeat box (full-width digits), "...", the slider (two steps up),
// and Return there is 設定's.
TEST_P(SettingsKeysE2E, TabArrowsAndReturnChooseAndSave) {
  copy.WriteIni(Bytes(Ini(music, " 1", " 3")));
  MapFullWidthDigits();
  Open();
  Keys({"Tab", "Tab", "Down", "Down", "Tab", "ctrl+a", "BackSpace"});
  TypeFullWidth(QString::fromUtf8("１２"));
  Keys({"Tab", "Tab", "Right", "Right", "Return"});
  EXPECT_EQ(Ended(), Ini(music, " 2", " 12", " 37"));
}

// Space and Return press the focused button, the access keys theirs, Escape is ｷｬﾝｾﾙ's
// wherever the focus is; each after a change (MP3、WAV chosen with Alt+M) that a save
// would write.
TEST_P(SettingsKeysE2E, ButtonsTheirAccessKeysAndEscape) {
  const struct {
    const char* name;
    QStringList keys;
    bool saves;
  } rows[] = {
      {"Space on 設定", {"shift+Tab", "shift+Tab", "space"}, true},
      {"Space on ｷｬﾝｾﾙ", {"shift+Tab", "space"}, false},
      {"Return on ｷｬﾝｾﾙ", {"shift+Tab", "Return"}, false},
      {"keypad Enter on 設定", {"shift+Tab", "shift+Tab", "KP_Enter"}, true},
      {"Escape on a mark", {"Escape"}, false},
      {"Escape in the repeat box", {"Tab", "Escape"}, false},
      {"Alt+S", {"alt+s"}, true},
      {"Alt+C", {"alt+c"}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string before = Ini(music, " 1", " 3");
    copy.WriteIni(Bytes(before));
    Open();
    Keys(QStringList{"alt+m"} + r.keys);
    EXPECT_EQ(Ended(), r.saves ? Ini(music, " 2", " 3") : before);
  }
}

// A typed name that is not there is refused with the chooser's own message and the
// chooser stays open; it opened in the chosen file's folder, so a bare name there is
// taken.
TEST_P(SettingsKeysE2E, TheChooserRefusesAMissingNameAndStartsInTheFilesFolder) {
  Touch(copy.Dir() + "/other.mp3");
  copy.WriteIni(Bytes(Ini(music, " 2", " 0")));
  Open();
  Keys({"alt+f"});
  const xcb_window_t chooser = WaitForKeyboardIn(kChooser);
  ASSERT_NE(chooser, 0u) << "no file chooser with the keyboard";
  Type(QStringLiteral("nosuch.mp3"));
  Keys({"Return"});
  ASSERT_NE(WaitForKeyboardIn(kChooser, chooser), 0u) << "no message for the missing name";
  Keys({"Return"});
  ASSERT_TRUE(WaitUntil([] { return Shown(kChooser) == 1; }, 10000)) << "the chooser went with the message";
  ASSERT_EQ(WaitForKeyboardIn(kChooser), chooser) << "the keyboard did not come back to the chooser";
  Keys({"ctrl+a", "BackSpace"});
  Type(QStringLiteral("other.mp3"));
  Keys({"Return"});
  ASSERT_TRUE(WaitUntil([] { return Shown(kChooser) == 0; }, 10000));
  ASSERT_NE(WaitForKeyboardIn(kCaption), 0u) << "the keyboard did not come back to the dialog";
  Keys({"Return"});
  EXPECT_EQ(Ended(), Ini(copy.Dir() + "/other.mp3", " 2", " 0"));
}

// With no file chosen yet, the chooser opens in the user's music folder.
TEST_P(SettingsKeysE2E, TheChooserStartsInTheMusicFolder) {
  const QString home = copy.Dir() + "/home", tunes = home + "/tunes";
  ASSERT_TRUE(QDir().mkpath(tunes));
  ASSERT_TRUE(QDir().mkpath(home + "/.config"));
  {
    QFile dirs(home + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_MUSIC_DIR=\"$HOME/tunes\"\n");
  }
  Touch(tunes + "/song.mp3");
  copy.WriteIni(Bytes(Ini(QString(), " 0", " 0")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.remove("XDG_CONFIG_HOME");
  Open(env);
  Keys({"alt+f"});
  ASSERT_NE(WaitForKeyboardIn(kChooser), 0u) << "no file chooser with the keyboard";
  Type(QStringLiteral("song.mp3"));
  Keys({"Return"});
  ASSERT_TRUE(WaitUntil([] { return Shown(kChooser) == 0; }, 10000));
  ASSERT_NE(WaitForKeyboardIn(kCaption), 0u) << "the keyboard did not come back to the dialog";
  Keys({"Return"});
  EXPECT_EQ(Ended(), Ini(tunes + "/song.mp3", " 0", " 0"));
}

// The thumb's length on the screen: at the minimum it starts where the trough starts
// (the first column that differs from the maximum's picture) and runs over the columns
// that differ from the trough (that column at the maximum).
TEST_P(SettingsKeysE2E, TheSlidersThumbIsAWindowSystemThumbWide) {
  // The slider at each end as loaded, without the focus (that starts on 設定).
  const auto shot = [&](const char* swell) {
    copy.WriteIni(Bytes(Ini(music, " 0", " 0", swell)));
    Open();
    const QImage picture = Shot(kSlider);
    Keys({"Escape"});
    Ended();
    return picture;
  };
  const QImage low = shot(" 20"), high = shot(" 50");
  ASSERT_EQ(low.size(), kSlider.size());
  const auto column = [](const QImage& img, int x) {
    std::vector<QRgb> c;
    for (int y = 1; y < img.height() - 1; ++y) c.push_back(img.pixel(x, y) & 0xFFFFFF);
    return c;
  };
  int start = 0;
  while (start < low.width() && column(low, start) == column(high, start)) ++start;
  ASSERT_LT(start, low.width()) << "the thumb did not move";
  int length = 0;
  while (start + length < low.width() && column(low, start + length) != column(high, start)) ++length;
  EXPECT_EQ(length, 17) << "thumb from x " << start;
}

// A second settings start finds the dialog minimised (under openbox) or covered by
// another window (with no window manager, nothing minimises): the dialog comes back to
// the front with the keyboard, and the second start ends at once, quietly.
TEST_P(SettingsKeysE2E, ASecondStartBringsTheDialogToTheFront) {
  copy.WriteIni(Bytes(Ini(music, " 1", " 3")));
  Open();
  XClient x;
  const auto w = static_cast<xcb_window_t>(window);
  const auto viewable = [&] {
    auto* a = xcb_get_window_attributes_reply(x.C(), xcb_get_window_attributes(x.C(), w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return v;
  };
  xcb_window_t cover = 0;
  if (GetParam()) {
    Xdo({"windowminimize", QString::number(window)});
    ASSERT_TRUE(WaitUntil([&] { return !viewable(); }, 10000)) << "openbox did not minimise it";
  } else {
    cover = x.MakeHost(0, 0, 1280, 1024);
    const uint32_t focus = x.Root();
    xcb_set_input_focus(x.C(), XCB_INPUT_FOCUS_POINTER_ROOT, focus, XCB_CURRENT_TIME);
    x.Sync();
    ASSERT_FALSE(HasInputFocus(x, w));
  }
  Child second(copy.Exe(), {"/c"});
  ASSERT_TRUE(second.WaitForExit(20000));
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_EQ(second.StdErr().toStdString(), "");
  EXPECT_TRUE(WaitUntil([&] { return viewable() && HasInputFocus(x, w); }, 10000))
      << "the dialog did not come back with the keyboard";
  if (cover) {
    // On top of the cover: the last of the root's children that holds the dialog.
    auto* tree = xcb_query_tree_reply(x.C(), xcb_query_tree(x.C(), x.Root()), nullptr);
    ASSERT_NE(tree, nullptr);
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    int dialogAt = -1, coverAt = -1;
    for (int i = 0; i < n; ++i) {
      if (kids[i] == w) dialogAt = i;
      if (kids[i] == cover) coverAt = i;
    }
    std::free(tree);
    EXPECT_GT(dialogAt, coverAt);
    x.Destroy(cover);
  }
  Keys({"Escape"});  // the keyboard reaches it: it closes
  Ended();
}

// Xft.dpi 144 with Qt's scaling off (a common fractional set-up): the layout stays in
// 96-dpi pixels, and so do the texts, so every label and caption draws exactly as at
// 96 dpi, inside its control. Only the preview (it moves) and the two controls the
// toolkit's style draws at the screen's dots per inch (the repeat box, the slider)
// may differ.
TEST_P(SettingsKeysE2E, At144DpiWithoutScalingTheTextsKeepTheirPlaces) {
  std::unique_ptr<OwnDisplay> own;
  if (!GetParam()) {  // the resource is set on a display of the test's own
    own = std::make_unique<OwnDisplay>(QStringLiteral("1280x1024"));
    ASSERT_TRUE(own->Ok());
    Xdo({"mousemove", "1", "1"});
  }
  copy.WriteIni(Bytes(Ini(music, " 1", " 3")));
  const QRect whole(0, 0, 388, 400);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
  env.remove("QT_SCALE_FACTOR");
  env.remove("QT_FONT_DPI");
  Open(env);
  const QImage at96 = Shot(whole);
  Keys({"Escape"});
  Ended();
  {
    XClient x;
    const std::string resources = "Xft.dpi:\t144\n";
    xcb_change_property(x.C(), XCB_PROP_MODE_REPLACE, x.Root(), x.Atom("RESOURCE_MANAGER"),
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(resources.size()), resources.data());
    x.Sync();
  }
  Open(env);
  const QImage at144 = Shot(whole);
  Keys({"Escape"});
  Ended();
  if (own) {
    dialog.reset();
    own.reset();
  }
  ASSERT_EQ(at96.size(), at144.size());
  const QRect moving[] = {QRect(26, 182, 335, 143), QRect(142, 58, 41, 20), kSlider};
  int differ = 0;
  QRect where;
  for (int y = 0; y < at96.height(); ++y)
    for (int x = 0; x < at96.width(); ++x) {
      if (std::any_of(std::begin(moving), std::end(moving), [&](const QRect& r) { return r.contains(x, y); }))
        continue;
      if ((at96.pixel(x, y) & 0xFFFFFF) == (at144.pixel(x, y) & 0xFFFFFF)) continue;
      ++differ;
      where |= QRect(x, y, 1, 1);
    }
  EXPECT_EQ(differ, 0) << "differences within x " << where.left() << ".." << where.right() << ", y "
                       << where.top() << ".." << where.bottom();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SettingsKeysE2E, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Openbox" : "None"); });

}  // namespace
}  // namespace tessal::e2e
