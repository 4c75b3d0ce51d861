/*
 * Plays the part of the media layer without touching a device. A test fills the script through Say
 * and Fail, the code under test sends commands, and the test then reads back what was recorded.
 * Commands are matched by their exact bytes.
 */
#pragma once
// ScriptedMedia: a MediaControl that records every call and answers from a script.

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/media_control.h"

namespace tessal::test {

struct SentCommand {
  std::string command;  // code page 932 bytes as sent
  bool hasReply;
  uint32_t replyLength;
  uintptr_t callback;
};

struct PlaySoundCall {
  // Empty optional for a null name, which stays distinct from an empty string.
  std::optional<std::string> name;
  uintptr_t module;
  uint32_t flags;
};

class ScriptedMedia : public MediaControl {
 public:
  struct Answer {
    uint32_t code = 0;
    std::string text;  // may hold a NUL and more behind it
  };
  std::map<std::string, Answer> script;       // by exact command
  std::map<uint32_t, std::string> errorTexts;  // codes the double can describe
  uint32_t devices = 1;
  std::vector<SentCommand> sent;
  std::vector<PlaySoundCall> sounds;
  std::vector<uint32_t> errorLengths;

  uint32_t mciSendStringA(std::string_view command, char* reply, uint32_t replyLength,
                          uintptr_t callback) override {
    sent.push_back({std::string(command), reply != nullptr, replyLength, callback});
    Answer a;
    // A command that is not in the script succeeds with code 0 and empty text.
    if (auto it = script.find(std::string(command)); it != script.end()) a = it->second;
    if (reply != nullptr && replyLength > 0) {
      // One byte is kept for the terminator: "playing" into a buffer of 5 arrives as "play" plus
      // NUL. Copying by size carries over any NUL inside the text.
      const size_t n = std::min<size_t>(a.text.size(), replyLength - 1);
      std::memcpy(reply, a.text.data(), n);
      reply[n] = '\0';
    }
    return a.code;
  }
  bool mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) override {
    errorLengths.push_back(length);
    auto it = errorTexts.find(code);
    // An unknown code leaves the buffer untouched, though its length has been recorded.
    if (it == errorTexts.end()) return false;
    const size_t n = std::min<size_t>(it->second.size(), length - 1);
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
    return true;
  }
  uint32_t waveOutGetNumDevs() override { return devices; }
  bool PlaySoundA(const char* name, uintptr_t module, uint32_t flags) override {
    sounds.push_back({name ? std::optional<std::string>(name) : std::nullopt, module, flags});
    return true;
  }

  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const SentCommand& s : sent) out.push_back(s.command);
    return out;
  }
  // Fail and Say each replace the whole answer for a command, so the later call wins.
  void Fail(const std::string& command, uint32_t code) { script[command] = {code, ""}; }
  void Say(const std::string& command, const std::string& text) { script[command] = {0, text}; }
};

}  // namespace tessal::test
