// Media command strings, one per line, run by the interpreter with no audio output
// and a small silent disc image (no drive): parsing, the cdaudio status paths and
// every refusal are reached; nothing plays. Each line is also read as a cdaudio
// position text in every time format: one that reads as a sector must read back as the
// same sector once written out again (msf and tmsf; milliseconds round down).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <unistd.h>

#include "media/cd_time.h"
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

// Tracks with no gap between them, so every sector of the disc has a tmsf text.
const std::vector<tessal::mci::CdTrack> kTracks = {
    {1, 0, 4500, true}, {2, 4500, 9000, true}, {3, 9000, 300000, false}};

void CheckTimeText(const std::string& line) {
  using tessal::mci::TimeFormat;
  for (TimeFormat f : {TimeFormat::Msf, TimeFormat::Tmsf, TimeFormat::Milliseconds}) {
    const auto read = tessal::mci::ParsePosition(f, kTracks, line);
    const int32_t* sector = std::get_if<int32_t>(&read);
    if (sector == nullptr) continue;
    if (*sector < kTracks.front().start || *sector > kTracks.back().end) std::abort();
    const std::string text = tessal::mci::FormatPosition(f, kTracks, *sector);
    if (f != TimeFormat::Milliseconds && tessal::mci::ParsePosition(f, kTracks, text) != read)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessal::MciInterpreter mci(tessal::MciOptions{DiscImage(), false});
  std::string_view input(reinterpret_cast<const char*>(data), size);
  char reply[40];
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    CheckTimeText(std::string(line));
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
