#include "ui/qt_messages.h"

#include <QtCore/QtGlobal>
#include <QtCore/QString>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace tessal {

namespace {
const char* g_program = "tessal";
std::mutex g_mutex;
std::set<std::string>* g_seen = nullptr;

void Handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  std::string text = message.toStdString();
  // One line each, whatever the message holds.
  for (char& ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  }
  {
    std::lock_guard lock(g_mutex);
    if (!g_seen->insert(text).second) return;
    // A message of its own for each distinct warning, but never an unbounded set.
    if (g_seen->size() > 1000) g_seen->clear();
  }
  std::fprintf(stderr, "%s: %s\n", g_program, text.c_str());
}
}  // namespace

void InstallQtMessageOnce(const char* program) {
  g_program = program;
  if (g_seen == nullptr) g_seen = new std::set<std::string>;  // lives as long as the process
  qInstallMessageHandler(&Handler);
}

}  // namespace tessal
