#pragma once
// Qt's platform plugin, chosen by the program (never by QT_QPA_PLATFORM: the windows speak
// X11 or Wayland of their own) and checked before the application object is made, since
// Qt ends a process it cannot give a platform with many lines and an abort.

#include <string>

namespace tessal {

enum class QtPlatform { Xcb, Wayland };

// The plugin's name as Qt knows it ("xcb", "wayland").
const char* QtPlatformName(QtPlatform platform);

// What keeps the platform's plugin from loading, as words for a message naming the
// missing part; empty when a plugin for it loads.
std::string QtPlatformProblem(QtPlatform platform);

// The arguments for the application object: the program name and the platform (which
// wins over QT_QPA_PLATFORM, while the environment children inherit stays the user's).
class QtPlatformArguments {
 public:
  QtPlatformArguments(char* program, QtPlatform platform);
  int& Argc() { return argc_; }
  char** Argv() { return argv_; }

 private:
  int argc_ = 3;
  char platformOption_[10] = "-platform";
  char name_[16] = {};
  char* argv_[4] = {};
};

// While it lives, a fatal message from Qt (a platform that loads but cannot start) ends
// the process with one line on standard error and status 1 instead of an abort; Qt's
// warnings meanwhile are held back and passed on when it ends without one.
class QtPlatformStartGuard {
 public:
  QtPlatformStartGuard(const char* program, QtPlatform platform);
  ~QtPlatformStartGuard();
  QtPlatformStartGuard(const QtPlatformStartGuard&) = delete;
  QtPlatformStartGuard& operator=(const QtPlatformStartGuard&) = delete;
};

}  // namespace tessal
