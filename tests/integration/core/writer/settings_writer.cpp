// A process that saves the four settings as the dialog does, on the real file: once, or
// over and over through the given states, to be killed half-way by the crash tests.
// Usage: settings_writer INI once|loop SWELL KIND REPEAT FILE [SWELL KIND REPEAT FILE]...
// Exits 0, or 1 with the reason on standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/ini_profile.h"
#include "posix/posix_file_store.h"

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 3) % 4 != 0) {
    std::fputs("usage: settings_writer INI once|loop SWELL KIND REPEAT FILE...\n", stderr);
    return 2;
  }
  const std::string ini = argv[1];
  const bool loop = std::string(argv[2]) == "loop";
  // The four keys in code page 932, as the dialog writes them.
  const char* const keys[] = {"\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8",
                              "BGM\x8B\xE6\x95\xAA", "BGM\xD8\xCB\xDF\xB0\xC4",
                              "BGM\xCC\xA7\xB2\xD9"};
  std::vector<std::vector<tessal::Profile::Entry>> states;
  for (int i = 3; i + 3 < argc; i += 4) {
    states.emplace_back();
    for (int k = 0; k < 4; ++k) states.back().push_back({keys[k], argv[i + k]});
  }
  for (size_t n = 0;; ++n) {
    tessal::PosixFileStore files;
    tessal::IniProfile profile(files);
    errno = 0;
    if (!profile.WritePrivateProfileStringsA("Section", states[n % states.size()], ini)) {
      std::fprintf(stderr, "settings_writer: %d %s\n", errno, std::strerror(errno));
      return 1;
    }
    if (!loop) return 0;
  }
}
