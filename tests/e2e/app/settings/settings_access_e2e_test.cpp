// The settings dialog as a screen reader meets it: the real tessal binary with Qt's
// AT-SPI bridge on a private session bus and accessibility bus (at-spi2-core), its tree
// read with pyatspi, on an X server of the test's own, with and without openbox; every
// control named with its role, state and action, and the actions doing what a click does.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/text/cp932.h"
#include "support/e2e.h"
#include "support/own_display.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

// A process ended with SIGTERM, so it cleans up after itself (the bus launcher takes
// its bus down), then waited for.
struct Service {
  QProcess p;
  ~Service() {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
};

class SettingsAccessE2E : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    if (!QFile::exists(kLauncher)) GTEST_SKIP() << "at-spi2-core is not installed";
    // Its own display: the bus launcher names its bus on the root window.
    display = std::make_unique<OwnDisplay>(QStringLiteral("1280x1024"));
    ASSERT_TRUE(display->Ok());
    Xdo({"mousemove", "1", "1"});
    if (GetParam()) {
      openbox = std::make_unique<Child>("openbox", QStringList{});
      XClient x;
      const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
      bool ready = false;
      for (int i = 0; i < 200 && !ready; ++i) {
        auto* r = xcb_get_property_reply(x.C(), xcb_get_property(x.C(), 0, x.Root(), check, XCB_ATOM_WINDOW, 0, 1),
                                         nullptr);
        ready = r && xcb_get_property_value_length(r) == 4;
        std::free(r);
        if (!ready) SleepMs(50);
      }
      ASSERT_TRUE(ready) << "openbox did not start";
    }
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());  // the buses' sockets go there
    env.remove("QT_QPA_PLATFORM");
    bus.p.setProcessEnvironment(env);
    bus.p.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.p.waitForStarted(5000));
    QByteArray address;
    for (int i = 0; i < 100 && !address.contains('\n'); ++i)
      if (bus.p.waitForReadyRead(100)) address += bus.p.readAllStandardOutput();
    address = address.trimmed();
    ASSERT_FALSE(address.isEmpty()) << "no session bus";
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
    launcher.p.setProcessEnvironment(env);
    launcher.p.start(kLauncher, {"--launch-immediately"});
    ASSERT_TRUE(launcher.p.waitForStarted(5000));
  }

  void TearDown() override {
    dialog.reset();
    openbox.reset();
  }

  // The tree as pyatspi reads it (after pressing `presses` in order).
  QString Tree(const QStringList& presses = {}) {
    QProcess reader;
    reader.setProcessEnvironment(env);
    reader.start("/usr/bin/python3",
                 QStringList{SourcePath("tests/e2e/app/settings/atspi_tree.py"), "tessal", "20"} + presses);
    EXPECT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QString::fromUtf8(reader.readAllStandardOutput());
  }

  void Open() {
    QProcessEnvironment e = env;
    e.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    dialog = std::make_unique<Child>(copy.Exe(), QStringList{"/c"}, e);
    ASSERT_NE(WaitForWindow(QString::fromUtf8("Tessalの設定"), 20000), 0u) << dialog->StdErr().toStdString();
  }

  static constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
  std::unique_ptr<OwnDisplay> display;
  std::unique_ptr<Child> openbox;
  QTemporaryDir runtime;
  QProcessEnvironment env;
  Service bus;       // declared before the launcher: it goes after it
  Service launcher;
  TessalCopy copy;
  std::unique_ptr<Child> dialog;
};

// One object's line: its role, name, and that it has these states and actions.
bool Has(const QString& tree, const QString& role, const QString& name, const QStringList& states,
         const QStringList& actions) {
  for (const QString& line : tree.split('\n')) {
    const QStringList f = QString(line).remove(QRegularExpression("^ +")).split('\t');
    if (f.size() < 4 || f[0] != role || f[1] != name) continue;
    const QStringList have = f[2].split(','), can = f[3].split(',');
    bool all = true;
    for (const QString& s : states) all = all && have.contains(s);
    for (const QString& a : actions) all = all && can.contains(a);
    if (all) return true;
  }
  return false;
}

TEST_P(SettingsAccessE2E, EveryControlIsNamedWithItsRoleStateAndAction) {
  copy.WriteIni(QByteArray::fromStdString(Utf8ToCp932("[Section]\r\nBGM区分= 1\r\n")));
  Open();
  const QString tree = Tree();
  const auto u = [](const char* s) { return QString::fromUtf8(s); };
  const struct {
    const char* role;
    QString name;
    QStringList states, actions;
  } expected[] = {
      {"dialog", u("Tessalの設定"), {}, {}},
      {"push button", u("設定"), {"focusable", "is default"}, {"Press"}},
      {"push button", u("ｷｬﾝｾﾙ"), {"focusable"}, {"Press"}},
      {"push button", u("BGMﾌｧｲﾙを選ぶ"), {"focusable"}, {"Press"}},
      {"radio button", u("音楽CD"), {"checked", "focusable"}, {"Press"}},
      {"radio button", u("無し"), {"focusable"}, {"Press"}},
      {"radio button", u("MP3、WAV"), {"focusable"}, {"Press"}},
      {"combo box", u("曲目をﾘﾋﾟｰﾄ"), {"focusable"}, {}},
      {"scroll bar", u("最大のうねり"), {"focusable"}, {}},
  };
  for (const auto& e : expected)
    EXPECT_TRUE(Has(tree, e.role, e.name, e.states, e.actions)) << e.role << " " << e.name.toStdString() << "\n"
                                                                 << tree.toStdString();
  EXPECT_TRUE(tree.contains(QRegularExpression("\\n\\s*link\\t\\S+\\t[^\\t]*focusable[^\\t]*\\tPress")))
      << tree.toStdString();
  EXPECT_FALSE(Has(tree, "radio button", u("無し"), {"checked"}, {}));
}

// The actions over the bus do what the clicks do: MP3、WAV chosen, then 設定 saves.
TEST_P(SettingsAccessE2E, ActionsOverTheBusChooseAndSave) {
  copy.WriteIni(QByteArray::fromStdString(Utf8ToCp932("[Section]\r\nBGM区分= 1\r\n")));
  Open();
  Tree({QString::fromUtf8("MP3、WAV"), QString::fromUtf8("設定")});
  ASSERT_TRUE(dialog->WaitForExit(20000)) << "設定 did not close the dialog";
  EXPECT_TRUE(Cp932ToUtf8(copy.ReadIni().toStdString()).find("BGM区分= 2") != std::string::npos)
      << Cp932ToUtf8(copy.ReadIni().toStdString());
}

// A press that opens a modal window is answered at once: the file chooser shows while
// the caller already has its reply (a reader left waiting fails after the bus's timeout).
TEST_P(SettingsAccessE2E, APressThatOpensTheFileChooserIsAnsweredFirst) {
  Open();
  Tree({QString::fromUtf8("BGMﾌｧｲﾙを選ぶ")});
  EXPECT_NE(WaitForWindow(QString::fromUtf8("ﾌｧｲﾙを開く"), 20000), 0u) << "no file chooser";
  EXPECT_TRUE(dialog->Running());
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SettingsAccessE2E, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Openbox" : "None"); });

}  // namespace
}  // namespace tessal::e2e
