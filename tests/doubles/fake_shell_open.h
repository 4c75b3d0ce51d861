/*
 * Replaces opening a file through the shell: nothing is launched, and each call is flattened into
 * one string that a test can compare.
 */
#pragma once
// FakeShell: ShellOpen that keeps every call and the cursor shown during it.

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell_open.h"

namespace tessal::test {

class FakeShell : public ShellOpen {
 public:
  intptr_t ShellExecuteA(const void* owner, std::string_view op, std::string_view file,
                         std::string_view params, std::string_view dir, int show) override {
    // Without an override cursor Qt returns null, which is recorded as the plain arrow.
    const QCursor* c = QGuiApplication::overrideCursor();
    cursorDuringCall = c ? c->shape() : Qt::ArrowCursor;
    // Opening a.txt with empty params and dir, show 1 and no owner gives "open|a.txt|||1|none".
    calls.push_back(std::string(op) + "|" + std::string(file) + "|" + std::string(params) + "|" +
                    std::string(dir) + "|" + std::to_string(show) + (owner ? "|owner" : "|none"));
    // ShellExecute signals success with values above 32.
    return 42;
  }
  std::vector<std::string> calls;
  Qt::CursorShape cursorDuringCall = Qt::ArrowCursor;
};

}  // namespace tessal::test
