/*
 * Runs text commands against one CD device and a list of opened music files, and plays single wave
 * sounds beside them. A command goes from mciSendStringA to Execute, which parses it and picks the
 * handler by device name: Open for a new device, RunCd or RunMusic for one already open. The
 * handlers take the remaining words from the front with Words and return a result code, with any
 * answer text in a string that mciSendStringA cuts to the caller's buffer. An open has to succeed
 * before other verbs find the device, and all devices share one audio output.
 */
#include "media/mci_interpreter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "core/text/cp932.h"
#include "core/text/exact_ansi.h"
#include "media/mci_errors.h"

namespace tessal {

using namespace mci;

namespace {

// The words after the device name, taken from the front.
class Words {
 public:
  // Keeps only a reference, so the vector must outlive this object; here it belongs to the Command
  // that Execute holds until the handler returns.
  explicit Words(const std::vector<Word>& w) : w_(w) {}
  bool AtEnd() const { return i_ >= w_.size(); }
  // The keywords `seq` in this order (unquoted, any letter case).
  bool Take(std::initializer_list<std::string_view> seq) {
    // Matching runs on a copy of the index, so a partial match consumes nothing: "time" without
    // "format" leaves "time" unread for the caller's error check.
    size_t j = i_;
    for (std::string_view k : seq) {
      // A quoted word never matches a keyword, but Next still hands it out as a value.
      if (j >= w_.size() || w_[j].quoted || !SameWord(w_[j].text, k)) return false;
      ++j;
    }
    i_ = j;
    return true;
  }
  std::optional<Word> Next() {
    if (AtEnd()) return std::nullopt;
    return w_[i_++];
  }

 private:
  const std::vector<Word>& w_;
  size_t i_ = 0;
};

// At most three digits, so stol cannot overflow. "012" gives 12, while "1000" and "-1" give
// nothing. "0" passes here and is left to the track lookup.
std::optional<long> TrackNumberText(const Word& w) {
  if (w.text.empty() || w.text.size() > 3) return std::nullopt;
  for (char c : w.text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stol(w.text);
}

// Takes whole milliseconds and returns seconds: "1500" gives 1.5. Nine digits at most keep the
// value inside a 32-bit long.
std::optional<double> Milliseconds(const Word& w) {
  if (w.text.empty() || w.text.size() > 9) return std::nullopt;
  for (char c : w.text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return static_cast<double>(std::stol(w.text)) / 1000.0;
}

// Adding 0.5 before the cut rounds to the nearest millisecond: 1.2346 s becomes 1235.1 and prints
// as "1235". This holds for values of zero and up, which the music file's getters supply.
std::string MsText(double seconds) { return std::to_string(static_cast<long long>(seconds * 1000.0 + 0.5)); }

}  // namespace

MciInterpreter::MciInterpreter(MciOptions options, mci::SectorSourceWrap cdReader)
    : audio_(options.audio), cd_(std::move(options.cdSource), audio_, std::move(cdReader)), wave_(audio_) {}

MciInterpreter::~MciInterpreter() {
  // Sound ends here while audio_ still exists. Clearing the list runs each MusicFile's destructor,
  // which leaves the output's listeners and frees its music.
  wave_.Stop();
  music_.clear();
  cd_.Close();
}

uint32_t MciInterpreter::mciSendStringA(std::string_view commandCp932, char* reply,
                                        uint32_t replyLength, uintptr_t) {
  std::string answer;
  const uint32_t code = Execute(commandCp932, answer);
  if (reply != nullptr && replyLength > 0) {
    // A failed command gives an empty reply, even if a handler had already written part of an
    // answer.
    if (code != kOk) answer.clear();
    // One byte is kept for the closing zero: with a length of 4, "stopped" arrives as "sto". The
    // cut does not change the result code.
    const size_t n = std::min<size_t>(answer.size(), replyLength - 1);
    std::memcpy(reply, answer.data(), n);
    reply[n] = '\0';
  }
  return code;
}

bool MciInterpreter::mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) {
  const std::string_view text = ErrorText(code);
  // False means the buffer was not written at all, so its old contents remain.
  if (text.empty() || buffer == nullptr || length == 0) return false;
  const size_t n = std::min<size_t>(text.size(), length - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return true;
}

uint32_t MciInterpreter::waveOutGetNumDevs() {
  // A negative count is raised to 0 first, because the cast would turn -1 into 4294967295 devices.
  return static_cast<uint32_t>(std::max(0, audio_.OutputDeviceCount()));
}

bool MciInterpreter::PlaySoundA(const char* nameCp932, uintptr_t, uint32_t flags) {
  // A null name is the request to end the current sound, and it succeeds even when none plays.
  if (nameCp932 == nullptr) {
    wave_.Stop();
    return true;
  }
  if ((flags & kSndMemory) != 0) return false;  // names only
  const bool loop = (flags & kSndLoop) != 0;
  const bool async = (flags & kSndAsync) != 0;
  if (loop && !async) return false;  // a loop that never returns
  // Playing also counts a sound that still waits for the output to open, so such a sound is not
  // displaced either.
  if ((flags & kSndNoStop) != 0 && wave_.Playing()) return false;
  const std::string path = FromExactAnsi(nameCp932);
  // An empty path ends the current sound as a null name does, but reports failure.
  if (path.empty()) {
    wave_.Stop();
    return false;
  }
  // No default sound stands in for a name that cannot be played: it stays silent.
  return wave_.Play(path, loop, !async);
}

bool MciInterpreter::NameInUse(std::string_view name) const {
  // cdName_ keeps its last value after a close, so it counts only while the CD is open.
  if (cd_.IsOpen() && SameWord(name, cdName_)) return true;
  return std::any_of(music_.begin(), music_.end(),
                     [&](const Music& m) { return SameWord(m.name, name); });
}

uint32_t MciInterpreter::Execute(std::string_view commandCp932, std::string& answer) {
  answer.clear();
  auto parsed = ParseCommand(commandCp932);
  if (const uint32_t* code = std::get_if<uint32_t>(&parsed)) return *code;
  // c refers into parsed, which lives until the handler has returned.
  const Command& c = std::get<Command>(parsed);
  // Must come before the name lookups, since the device of an open is not yet in use under that
  // name.
  if (c.verb == "open") return Open(c);
  // Only the name given at the open counts: after "open cdaudio alias cd", the word "cdaudio" no
  // longer reaches the drive and ends below as an invalid device id.
  if (cd_.IsOpen() && SameWord(c.device.text, cdName_)) return RunCd(c, answer);
  for (Music& m : music_) {
    // RunMusic may erase m from the list on a close, so the loop has to end with this call.
    if (SameWord(m.name, c.device.text)) return RunMusic(c, m, answer);
  }
  if (SameWord(c.device.text, "cdaudio")) return kInvalidDeviceId;
  return kInvalidDeviceName;
}

// Reads all options, in any order, before it opens anything, so a bad or repeated word leaves the
// devices as they were.
uint32_t MciInterpreter::Open(const Command& c) {
  Words w(c.words);
  std::optional<std::string> type, alias;
  while (!w.AtEnd()) {
    if (w.Take({"type"})) {
      if (type) return kDuplicateFlags;
      auto v = w.Next();
      if (!v) return kMissingParameter;
      type = v->text;
    } else if (w.Take({"alias"})) {
      if (alias) return kDuplicateFlags;
      auto v = w.Next();
      // An empty alias is refused because the device could not be addressed by it.
      if (!v || v->text.empty()) return kMissingParameter;
      alias = v->text;
    } else if (w.Take({"shareable"}) || w.Take({"wait"}) || w.Take({"notify"})) {
      // open is synchronous and nothing is shared across processes here
    } else {
      return kUnrecognizedKeyword;
    }
  }
  // An explicit type decides alone, whatever the device word is. Without one, only the unquoted
  // word cdaudio means the CD; in quotes it is taken as a file name and fails for lack of a type.
  const bool cd = type ? SameWord(*type, "cdaudio") : (!c.device.quoted && SameWord(c.device.text, "cdaudio"));
  if (cd) {
    if (cd_.IsOpen()) return kDeviceOpen;
    const std::string name = alias ? *alias : "cdaudio";
    if (NameInUse(name)) return kDuplicateAlias;
    const uint32_t code = cd_.Open();
    // The name changes only once the open has succeeded.
    if (code == kOk) cdName_ = name;
    return code;
  }
  if (!type) return kInvalidDeviceName;
  if (!SameWord(*type, "mpegvideo")) return kInvalidDeviceName;
  // Without an alias the file name as typed becomes the device name; only the path handed to
  // MusicFile is converted.
  const std::string name = alias ? *alias : c.device.text;
  if (NameInUse(name)) return kDuplicateAlias;
  auto opened = MusicFile::Open(audio_, FromExactAnsi(c.device.text));
  if (const uint32_t* code = std::get_if<uint32_t>(&opened)) return *code;
  // The vector may move its entries as it grows, but each MusicFile stays at its own address,
  // which the output may hold as a listener.
  music_.push_back(Music{name, std::move(std::get<std::unique_ptr<MusicFile>>(opened))});
  return kOk;
}

// Each verb checks its words to the end before it closes, plays, stops, seeks or changes the
// format, so a command with a stray word has no such effect.
uint32_t MciInterpreter::RunCd(const Command& c, std::string& answer) {
  Words w(c.words);
  // Takes the next word as a position in the current time format. The code is written only on
  // failure, so callers read it only when no value comes back.
  auto position = [&](uint32_t& code) -> std::optional<int32_t> {
    auto v = w.Next();
    if (!v) {
      code = kMissingParameter;
      return std::nullopt;
    }
    auto p = cd_.ParsePosition(v->text);
    if (const uint32_t* e = std::get_if<uint32_t>(&p)) {
      code = *e;
      return std::nullopt;
    }
    return std::get<int32_t>(p);
  };
  const std::string& verb = c.verb;
  if (verb == "close") {
    w.Take({"wait"});
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    cd_.Close();
    return kOk;
  }
  if (verb == "play") {
    std::optional<int32_t> from, to;
    while (!w.AtEnd()) {
      uint32_t code = kOk;
      if (w.Take({"from"})) {
        if (from) return kDuplicateFlags;
        // Tests whether a position came back, not its value, so sector 0 is accepted.
        if (!(from = position(code))) return code;
      } else if (w.Take({"to"})) {
        if (to) return kDuplicateFlags;
        if (!(to = position(code))) return code;
      } else if (w.Take({"notify"})) {
      } else if (w.Take({"wait"})) {
        return kUnsupportedFunction;  // would hold the caller for the whole play
      } else {
        return kUnrecognizedKeyword;
      }
    }
    if (!cd_.HasDisc() || !cd_.HasAudio()) return kDeviceNotReady;
    // Without "from" it goes on at the current position; -1 stands for no "to" and plays to the
    // end of the audio.
    return cd_.Play(from ? *from : cd_.Position(), to ? *to : -1);
  }
  if (verb == "stop" || verb == "pause") {
    w.Take({"wait"});
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    if (!cd_.HasDisc() || !cd_.HasAudio()) return kDeviceNotReady;
    cd_.Stop(verb == "pause");
    return kOk;
  }
  if (verb == "seek") {
    if (!w.Take({"to"})) return kMissingParameter;
    // Comes before the start and end cases because front() and back() need a list that is not
    // empty.
    if (!cd_.HasDisc() || !cd_.HasAudio()) return kDeviceNotReady;
    int32_t target = 0;
    if (w.Take({"start"})) {
      target = cd_.Tracks().front().start;
    } else if (w.Take({"end"})) {
      target = cd_.Tracks().back().end;
    } else {
      uint32_t code = kOk;
      auto p = position(code);
      if (!p) return code;
      target = *p;
    }
    w.Take({"wait"});
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    return cd_.Seek(target);
  }
  if (verb == "set") {
    // No words left means a missing parameter; anything else, "time" alone included, is an unknown
    // keyword.
    if (!w.Take({"time", "format"})) return w.AtEnd() ? kMissingParameter : kUnrecognizedKeyword;
    TimeFormat f;
    if (w.Take({"tmsf"})) {
      f = TimeFormat::Tmsf;
    } else if (w.Take({"msf"})) {
      f = TimeFormat::Msf;
    } else if (w.Take({"milliseconds"}) || w.Take({"ms"})) {
      f = TimeFormat::Milliseconds;
    } else {
      return kBadTimeFormat;
    }
    w.Take({"wait"});
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    cd_.SetFormat(f);
    return kOk;
  }
  if (verb != "status") return kUnsupportedFunction;

  // status items
  enum class Item { Mode, CurrentTrack, Tracks, Position, PositionTrack, Length, LengthTrack,
                    MediaPresent, Ready, TimeFormat, TypeTrack };
  Item item;
  std::optional<long> track;
  if (w.Take({"mode"})) {
    item = Item::Mode;
  } else if (w.Take({"current", "track"})) {
    item = Item::CurrentTrack;
  } else if (w.Take({"number", "of", "tracks"})) {
    item = Item::Tracks;
  } else if (w.Take({"media", "present"})) {
    item = Item::MediaPresent;
  } else if (w.Take({"ready"})) {
    item = Item::Ready;
  } else if (w.Take({"time", "format"})) {
    item = Item::TimeFormat;
  } else if (w.Take({"type", "track"})) {
    item = Item::TypeTrack;
  } else if (w.Take({"position"})) {
    // "position" is consumed by now, so "track" behind it selects the start of one track instead
    // of the current position.
    item = w.Take({"track"}) ? Item::PositionTrack : Item::Position;
  } else if (w.Take({"length"})) {
    item = w.Take({"track"}) ? Item::LengthTrack : Item::Length;
  } else {
    return w.AtEnd() ? kMissingParameter : kUnrecognizedKeyword;
  }
  // These three items need a number, and track is set for them alone; the lookup further down
  // relies on that when it reads *track.
  if (item == Item::PositionTrack || item == Item::LengthTrack || item == Item::TypeTrack) {
    auto v = w.Next();
    if (!v) return kMissingParameter;
    track = TrackNumberText(*v);
    if (!track) return kBadInteger;
  }
  w.Take({"wait"});
  if (!w.AtEnd()) return kUnrecognizedKeyword;

  // A drive still spinning up after the open (the open does not wait for it): a disc
  // not yet read, whose play has not started. The watcher of the saver keeps asking
  // until the drive answers, as it would after an open that had waited.
  if (!cd_.Looked()) {
    switch (item) {
      case Item::Mode: answer = "not ready"; return kOk;
      case Item::MediaPresent:
      case Item::Ready: answer = "false"; return kOk;
      case Item::CurrentTrack: answer = '1'; return kOk;
      case Item::Tracks: answer = '0'; return kOk;
      // The format is held by the device object and needs no drive, so it is answered by the
      // switch below.
      case Item::TimeFormat: break;
      default: return kDeviceNotReady;
    }
  }
  switch (item) {
    case Item::Mode:
      switch (cd_.Mode()) {
        case CdMode::NotReady: answer = "not ready"; break;
        case CdMode::DoorOpen: answer = "open"; break;
        case CdMode::Stopped: answer = "stopped"; break;
        case CdMode::Playing: answer = "playing"; break;
        case CdMode::Paused: answer = "paused"; break;
      }
      return kOk;
    case Item::MediaPresent:
      answer = cd_.HasDisc() ? "true" : "false";
      return kOk;
    case Item::Ready:
      // The conjunction binds tighter than the conditional, so "true" needs both a disc and an
      // audio track.
      answer = cd_.HasDisc() && cd_.HasAudio() ? "true" : "false";
      return kOk;
    case Item::TimeFormat:
      answer = cd_.Format() == TimeFormat::Tmsf ? "tmsf"
               : cd_.Format() == TimeFormat::Msf ? "msf"
                                                 : "milliseconds";
      return kOk;
    default:
      break;
  }
  // What is left reads the table of contents, so it needs a disc.
  if (!cd_.HasDisc()) return kDeviceNotReady;
  // Answered before the audio check, so a disc with data tracks only still reports its track
  // count.
  if (item == Item::Tracks) {
    answer = std::to_string(cd_.Tracks().size());
    return kOk;
  }
  if (item == Item::TypeTrack || item == Item::LengthTrack || item == Item::PositionTrack) {
    const CdTrack* t = cd_.TrackNumber(*track);
    if (t == nullptr) return kOutOfRange;
    if (item == Item::TypeTrack) answer = t->audio ? "audio" : "other";
    if (item == Item::LengthTrack) answer = cd_.FormatLength(t->end - t->start);
    if (item == Item::PositionTrack) answer = cd_.FormatPosition(t->start);
    return kOk;
  }
  if (!cd_.HasAudio()) return kDeviceNotReady;
  if (item == Item::Length) {
    // Spans from the start of the first track to the end of the last, with data tracks and gaps
    // between them included.
    answer = cd_.FormatLength(cd_.Tracks().back().end - cd_.Tracks().front().start);
    return kOk;
  }
  const int32_t at = cd_.Position();
  if (item == Item::Position) {
    answer = cd_.FormatPosition(at);
    return kOk;
  }
  const CdTrack* t = cd_.TrackAt(at);
  // Where no track holds the position, the first track's number is the answer.
  answer = std::to_string(t != nullptr ? t->number : cd_.Tracks().front().number);
  return kOk;
}

uint32_t MciInterpreter::RunMusic(const Command& c, Music& m, std::string& answer) {
  Words w(c.words);
  const std::string& verb = c.verb;
  if (verb == "close") {
    w.Take({"wait"});
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    // Copied because m is itself an entry of the list and is overwritten or destroyed during the
    // erase. NameInUse keeps names unique, so one entry goes.
    const std::string name = m.name;
    music_.erase(std::remove_if(music_.begin(), music_.end(),
                                [&](const Music& x) { return x.name == name; }),
                 music_.end());
    return kOk;
  }
  if (verb == "play") {
    std::optional<double> from;
    while (!w.AtEnd()) {
      if (w.Take({"from"})) {
        if (from) return kDuplicateFlags;
        auto v = w.Next();
        if (!v) return kMissingParameter;
        from = Milliseconds(*v);
        if (!from) return kBadInteger;
        // The length is 0 while the output is still opening, and then the limit is not checked.
        // With a 60 s file, "from 90000" is 90 s and out of range.
        if (*from > m.file->LengthSeconds() && m.file->LengthSeconds() > 0) return kOutOfRange;
      } else if (w.Take({"notify"})) {
      } else if (w.Take({"to"}) || w.Take({"wait"})) {
        return kUnsupportedFunction;
      } else {
        return kUnrecognizedKeyword;
      }
    }
    // One music at a time: another file that plays is stopped where it is.
    for (Music& other : music_) {
      // Also cancels a file that waits for the output to open, so it will not start later beside
      // this one.
      if (&other != &m) other.file->Stop(false);
    }
    return m.file->Play(from);
  }
  if (verb == "stop" || verb == "pause") {
    w.Take({"wait"});
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    m.file->Stop(verb == "pause");
    return kOk;
  }
  if (verb == "seek") {
    if (!w.Take({"to"})) return kMissingParameter;
    double at = 0;
    if (w.Take({"start"})) {
      at = 0;
    } else if (w.Take({"end"})) {
      at = m.file->LengthSeconds();
    } else {
      auto v = w.Next();
      if (!v) return kMissingParameter;
      auto ms = Milliseconds(*v);
      if (!ms) return kBadInteger;
      at = *ms;
    }
    if (!w.AtEnd()) return kUnrecognizedKeyword;
    m.file->Seek(at);
    return kOk;
  }
  if (verb == "set") {
    if (!w.Take({"time", "format"})) return w.AtEnd() ? kMissingParameter : kUnrecognizedKeyword;
    // Milliseconds are the only format for files, so there is nothing to store.
    if (!(w.Take({"milliseconds"}) || w.Take({"ms"}))) return kBadTimeFormat;
    return w.AtEnd() ? kOk : kUnrecognizedKeyword;
  }
  if (verb != "status") return kUnsupportedFunction;
  if (w.Take({"mode"})) {
    answer = m.file->Mode();
  } else if (w.Take({"position"})) {
    answer = MsText(m.file->PositionSeconds());
  } else if (w.Take({"length"})) {
    answer = MsText(m.file->LengthSeconds());
  } else if (w.Take({"ready"})) {
    answer = "true";
  } else if (w.Take({"time", "format"})) {
    answer = "milliseconds";
  } else {
    return w.AtEnd() ? kMissingParameter : kUnrecognizedKeyword;
  }
  w.Take({"wait"});
  if (!w.AtEnd()) {
    // The answer was written before the trailing words were checked, and a caller of Execute would
    // otherwise see it beside an error.
    answer.clear();
    return kUnrecognizedKeyword;
  }
  return kOk;
}

}  // namespace tessal
