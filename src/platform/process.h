#pragma once
// Process: the command line, the settings folder and ending the process.
#include <string>

namespace tessal {

// What the program knows of its own process.
class Process {
 public:
  virtual ~Process() = default;
  // The command line without the program's name: the arguments joined by one blank.
  virtual std::string ArgumentText() const = 0;
  // The folder that holds the settings file (posix/settings_place.h gives the rule on POSIX);
  // asking never creates it.
  virtual std::string ExecutableFolder() const = 0;
  // A read-only settings file read beneath the user's own for the keys that one lacks,
  // or empty.
  virtual std::string DefaultsFile() const { return {}; }
  // Creates the settings folder if missing, before a write; 0 or the errno.
  virtual int MakeSettingsFolder() const { return 0; }
  // The separator between a folder and a file name.
  virtual char PathSeparator() const { return '/'; }
  // Ends the process at once: flushes the X connection (so grabs and the cursor are
  // released) and exits without running further handlers. A test double throws.
  [[noreturn]] virtual void EndNow(int status) = 0;
};

}  // namespace tessal
