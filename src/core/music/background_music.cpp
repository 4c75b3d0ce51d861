/*
 * Plays background music by sending MCI command strings to the media interface for an audio CD or
 * an MP3 file, and by PlaySoundA for a wave file. Commands whose answer matters mostly go through
 * SendMciCommand, and GetMciReply folds a failure into a text that ReplyFailed recognises. The two
 * monitor methods are for repeated calls: each looks at the device mode and starts playback again
 * where needed, so the matching open must come first.
 */
#include "core/music/background_music.h"

#include <cstring>

#include "core/text/cp932.h"
#include "core/text/exact_ansi.h"
#include "core/text/numbers.h"

namespace tessal {

namespace {
constexpr char kNoCommand[] = "コマンド文字列が指定されていません";
constexpr char kNoErrorText[] = "Error (文字列が取れません)";
constexpr char kMp3Alias[] = "MP3Play";

// The text of a fixed buffer before its first NUL, back from code page 932.
std::string BufferText(const char* buffer, size_t size) {
  return Cp932ToUtf8(std::string_view(buffer, strnlen(buffer, size)));
}

// Compares exactly seven bytes, case included, so both arguments must have that many; "stopped"
// and "playing" fit.
bool StartsWith7(const char* buffer, const char* word) { return std::memcmp(buffer, word, 7) == 0; }

// The file's name as a command text that reaches the interpreter whole: itself when
// code page 932 holds it, else the marked form, which is plain ASCII.
std::string ExactName(const std::string& path) { return Cp932ToUtf8(ToExactAnsi(path)); }
}  // namespace

std::string FileKind(std::string_view bgmFile) {
  // Three characters, not bytes: step back over UTF-8 continuation bytes.
  size_t start = bgmFile.size();
  for (int n = 0; n < 3 && start > 0; ++n) {
    --start;
    while (start > 0 && (static_cast<unsigned char>(bgmFile[start]) & 0xC0) == 0x80) --start;
  }
  std::string kind(bgmFile.substr(start));
  for (char& c : kind) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return kind;
}

int32_t TessalBgm::SendMciCommand(const std::string& command, std::string& reply) {
  if (command.empty()) {
    reply = kNoCommand;
    return -1;
  }
  const auto code = static_cast<int32_t>(
      media_.mciSendStringA(Utf8ToCp932(command), ReplyBuffer, sizeof ReplyBuffer, 0));
  // Zero is success. Otherwise the reply becomes the error's text, and the code goes back to the
  // caller.
  if (code != 0) {
    if (!media_.mciGetErrorStringA(static_cast<uint32_t>(code), ErrorTextBuffer,
                                   sizeof ErrorTextBuffer)) {
      reply = kNoErrorText;
    } else {
      reply = BufferText(ErrorTextBuffer, sizeof ErrorTextBuffer);
    }
    return code;
  }
  reply = BufferText(ReplyBuffer, sizeof ReplyBuffer);
  return 0;
}

std::string TessalBgm::GetMciReply(const std::string& command) {
  const int32_t code = SendMciCommand(command, LastReply);
  // Code 263 gives "Error:263", which ReplyFailed catches; the error's own text stays in
  // LastReply.
  if (code != 0) return "Error:" + std::to_string(code);
  return LastReply;
}

int32_t TessalBgm::PlayMciRange(const std::string& device, const std::string& start,
                                const std::string& end) {
  std::string command = "play " + device;
  if (!start.empty()) command += " from " + start;
  if (!end.empty()) command += " to " + end;
  return SendMciCommand(command, LastReply);
}

bool TessalBgm::ReplyFailed(std::string_view reply) {
  std::string upper(reply);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // "ERR" counts anywhere in the reply, in either case, not just at its start.
  return upper.find("ERR") != std::string::npos;
}

uint32_t TessalBgm::DirectSend(const std::string& command) {
  // No reply buffer is passed, so ReplyBuffer and LastReply keep what the last channel command
  // left.
  return media_.mciSendStringA(Utf8ToCp932(command), nullptr, 0, 0);
}

void TessalBgm::CdOpen() {
  DirectSend("open cdaudio");
  // In this format a position begins with its track number, so a position reply can serve as the
  // "from" of a later play.
  DirectSend("set cdaudio time format tmsf");
}

void TessalBgm::CdMonitor() {
  // Stays -1 unless a query below fails; Timer2Tick reads 0 as the sign to stop watching.
  CdMonitorOn = -1;
  const std::string current = GetMciReply("status cdaudio current track");
  if (ReplyFailed(current)) {
    CdMonitorOn = 0;
    return;
  }
  if (ReplyFailed(GetMciReply("status cdaudio number of tracks"))) {
    CdMonitorOn = 0;
    return;
  }
  media_.mciSendStringA(Utf8ToCp932("status cdaudio mode"), CdModeBuffer, 255, 0);
  const bool stopped = StartsWith7(CdModeBuffer, "stopped");
  const int16_t repeat = settings_.BgmRepeat;
  if (repeat == 0) {
    if (stopped) PlayMciRange("cdaudio", "", "");
    return;
  }
  // The comparison converts the answer to a number; an answer that is none is a
  // failure of the whole call, even when the device is stopped.
  const std::optional<double> track = ParseDecimal(current);
  if (!track) {
    CdMonitorOn = 0;
    return;
  }
  // With repeat 3, a disc that has run on to track 4 or has stopped goes back to the start of
  // track 3; track 3 still playing is left alone.
  if (*track != repeat || stopped) {
    const std::string start = GetMciReply("status cdaudio position track " + std::to_string(repeat));
    PlayMciRange("cdaudio", start, "");
  }
}

void TessalBgm::CdPlayStep(int16_t step) {
  // Each step that fails is skipped; the values keep what they had (0 at first).
  int16_t current = 0;
  int16_t target = 0;
  // If the current track can't be read, the step counts from 0, so "next" asks for track 1.
  if (auto v = ToInteger(LeadingNumber(GetMciReply("status cdaudio current track")))) current = *v;
  if (auto v = Add16(current, step)) target = *v;
  const std::string start = GetMciReply("status cdaudio position track " + std::to_string(target));
  PlayMciRange("cdaudio", start, "");
}

void TessalBgm::CdStop() {
  DirectSend("stop cdaudio");
  DirectSend("close cdaudio");
}

void TessalBgm::Mp3Play() {
  const std::string open =
      "open \"" + ExactName(settings_.BgmFile) + "\" type MPEGVideo Alias " + kMp3Alias;
  // The alias exists only after a successful open, so play is not sent without it.
  if (DirectSend(open) != 0) return;
  DirectSend(std::string("play ") + kMp3Alias);
}

bool TessalBgm::Mp3IsPlaying() {
  media_.mciSendStringA(Utf8ToCp932(std::string("status ") + kMp3Alias + " mode"), Mp3ModeBuffer,
                        sizeof Mp3ModeBuffer, 0);
  return StartsWith7(Mp3ModeBuffer, "playing");
}

void TessalBgm::Mp3Monitor() {
  // Any mode but "playing" restarts the file from 0, which is what makes it loop.
  if (Mp3IsPlaying()) return;
  DirectSend(std::string("stop ") + kMp3Alias);
  DirectSend(std::string("play ") + kMp3Alias + " from 0");
}

void TessalBgm::Mp3Stop() {
  DirectSend(std::string("stop ") + kMp3Alias);
  // Closing frees the alias for the next Mp3Play.
  DirectSend(std::string("close ") + kMp3Alias);
}

void TessalBgm::WavPlay() {
  if (static_cast<int32_t>(media_.waveOutGetNumDevs()) <= 0) return;
  // The loop flag repeats the sound by itself, so wave files need no monitor call.
  media_.PlaySoundA(ToExactAnsi(settings_.BgmFile).c_str(), 0, kSndAsync | kSndLoop);
}

// A null name ends the sound that is playing.
void TessalBgm::WavStop() { media_.PlaySoundA(nullptr, 0, 0); }

}  // namespace tessal
