// Media command strings, one per line, run by the interpreter with no audio output
// and a small silent disc image (no drive): parsing, the cdaudio status paths and
// every refusal are reached; nothing plays.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "media/mci_interpreter.h"

namespace {

std::string& ImageDir() {
  static std::string dir;
  return dir;
}

void RemoveImage() {
  const std::string& base = ImageDir();
  std::remove((base + "/d.bin").c_str());
  std::remove((base + "/d.cue").c_str());
  rmdir(base.c_str());
}

std::string DiscImage() {
  static const std::string cue = [] {
    char dir[] = "/tmp/mci_fuzz_XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    const std::string base = dir;
    ImageDir() = base;
    std::atexit(RemoveImage);
    if (std::FILE* b = std::fopen((base + "/d.bin").c_str(), "wb")) {
      const std::string sector(2352, '\0');
      for (int i = 0; i < 30; ++i) std::fwrite(sector.data(), 1, sector.size(), b);
      std::fclose(b);
    }
    if (std::FILE* c = std::fopen((base + "/d.cue").c_str(), "wb")) {
      std::fputs("FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                 "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n  TRACK 03 AUDIO\n"
                 "    INDEX 01 00:00:20\n", c);
      std::fclose(c);
    }
    return base + "/d.cue";
  }();
  return cue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessal::MciInterpreter mci(tessal::MciOptions{DiscImage(), false});
  std::string_view input(reinterpret_cast<const char*>(data), size);
  char reply[40];
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    const uint32_t length = line.empty() ? 0 : static_cast<uint8_t>(line[0]) % sizeof reply;
    const uint32_t code = mci.mciSendStringA(line, length ? reply : nullptr, length, 0);
    char text[16];
    mci.mciGetErrorStringA(code, text, 1 + code % sizeof text);
    if (line.size() > 1 && line[0] == '!') mci.PlaySoundA(std::string(line.substr(1)).c_str(), 0, 9);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
