#pragma once
// Where the settings file lives. Beside the executable, as on Windows, when this user
// can write the file there (or create one in that folder); otherwise in the user's
// configuration folder, and a Tessal.ini beside the executable that this user cannot
// write is read beneath the user's own file as the defaults.

#include <string>

namespace tessal {

struct SettingsPlace {
  std::string folder;    // holds the Tessal.ini that is read and written
  std::string defaults;  // a read-only Tessal.ini read for keys the first lacks, or empty
};

// $XDG_CONFIG_HOME/tessal when that is an absolute path, else $HOME/.config/tessal
// (the password entry's home when HOME is unset). Null values count as unset. Nothing
// is created: reading never makes a folder.
SettingsPlace SettingsPlaceFor(const std::string& executableFolder, const char* xdgConfigHome,
                               const char* home);

// mkdir -p, private to the user like other configuration folders; 0 or the errno.
int MakeFolders(const std::string& path);

}  // namespace tessal
