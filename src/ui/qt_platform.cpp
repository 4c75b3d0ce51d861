/*
 * Checks that a platform plugin can load, builds the command line that selects it, and guards the
 * start of Qt's application object. QtPlatformProblem walks the plugin folders before that start
 * and returns words instead of letting Qt abort. The guard swaps in HoldingHandler, which gathers
 * messages in g_held; its destructor puts the previous handler back and replays them.
 */
#include "ui/qt_platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPluginLoader>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessal {

namespace {

const char* PackageOf(QtPlatform platform) {
  return platform == QtPlatform::Wayland ? "qt6-wayland" : "qt6-qpa-plugins";
}

// Where Qt looks for platform plugins, in its order.
QStringList PlatformFolders() {
  QStringList folders;
  const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!own.isEmpty()) folders << own;
  for (const QString& path : QCoreApplication::libraryPaths()) folders << path + "/platforms";
  return folders;
}

// Metadata is read without running the plugin's code. The interface id is checked first, so a
// plugin of another kind with an equal key does not match.
bool HasKey(const QPluginLoader& loader, const QString& key) {
  const QJsonObject meta = loader.metaData();
  if (meta.value("IID").toString() != "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3")
    return false;
  for (const auto& k : meta.value("MetaData").toObject().value("Keys").toArray())
    if (k.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The guard's state: one guard at a time, before any thread of Qt's exists.
struct Held {
  QtMessageHandler previous = nullptr;
  const char* program = "tessal";
  QtPlatform platform = QtPlatform::Xcb;
  struct Message {
    QtMsgType type;
    QString text;
  };
  std::vector<Message> messages;
};
Held* g_held = nullptr;

void HoldingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    g_held->messages.push_back({type, message});
    return;
  }
  (void)context;
  std::string first = message.section('\n', 0, 0).toStdString();
  for (char& ch : first)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  std::fprintf(stderr, "%s: Qt's %s platform cannot start: %s\n", g_held->program,
               QtPlatformName(g_held->platform), first.c_str());
  std::fflush(stderr);
  // Qt aborts when a fatal handler returns, so this one does not; _Exit runs no destructors or
  // exit handlers, and the held messages are dropped.
  std::_Exit(1);
}

}  // namespace

const char* QtPlatformName(QtPlatform platform) {
  return platform == QtPlatform::Wayland ? "wayland" : "xcb";
}

std::string QtPlatformProblem(QtPlatform platform) {
  const QString key = QtPlatformName(platform);
  QString failure;
  bool found = false;
  for (const QString& folder : PlatformFolders()) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList({"*.so"}, QDir::Files)) {
      QPluginLoader loader(dir.filePath(file));
      if (!HasKey(loader, key)) continue;
      found = true;
      // A plugin whose libraries are missing is there but cannot be used.
      if (loader.load()) return {};
      // With several candidates that fail, the last one's error is reported.
      failure = loader.errorString();
    }
  }
  std::string problem = "Qt's \"" + key.toStdString() + "\" platform plugin ";
  if (!found)
    return problem + "is not installed (Debian package " + PackageOf(platform) + ")";
  std::string why = failure.section('\n', 0, 0).toStdString();
  for (char& ch : why)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  return problem + "cannot be loaded (" + why + ")";
}

QtPlatformArguments::QtPlatformArguments(char* program, QtPlatform platform) {
  // name_ starts as zeros and the copy stops one byte short, so the text stays terminated. argv_
  // points into this object, which must therefore stay in place while the application object uses
  // it.
  std::strncpy(name_, QtPlatformName(platform), sizeof name_ - 1);
  argv_[0] = program;
  argv_[1] = platformOption_;
  argv_[2] = name_;
  argv_[3] = nullptr;
}

QtPlatformStartGuard::QtPlatformStartGuard(const char* program, QtPlatform platform) {
  g_held = new Held;
  g_held->program = program;
  g_held->platform = platform;
  // Installed last, since the handler reads g_held from the first message on.
  g_held->previous = qInstallMessageHandler(&HoldingHandler);
}

QtPlatformStartGuard::~QtPlatformStartGuard() {
  // The old handler returns before the replay; otherwise the replayed messages would come back to
  // HoldingHandler, with g_held already null.
  qInstallMessageHandler(g_held->previous);
  Held* held = g_held;
  g_held = nullptr;
  for (const auto& m : held->messages) {
    if (held->previous)
      held->previous(m.type, QMessageLogContext(), m.text);
    else
      qt_message_output(m.type, QMessageLogContext(), m.text);
  }
  delete held;
}

}  // namespace tessal
