#pragma once
// SettingsRecord: the settings the modules share, as LoadSettings leaves them.
#include <cstdint>
#include <string>

namespace tessal {

// What BgmKind asks for. The record keeps the number the settings file holds, whatever it
// is (a kind of none of these plays nothing and is written back as it was read).
enum class MusicKind : int16_t { None = 0, Cd = 1, File = 2 };
inline constexpr int kMusicKinds = 3;  // the kinds above; the dialog has a mark for each

// Where the record lives in the settings file: its section and one key per setting, read
// by LoadSettings and written by the dialog's save (UTF-8; the profile layer writes them
// as code page 932).
inline constexpr const char* kSection = "Section";
inline constexpr const char* kKeyMaxSwell = "最大のうねり";
inline constexpr const char* kKeyBgmKind = "BGM区分";
inline constexpr const char* kKeyBgmRepeat = "BGMﾘﾋﾟｰﾄ";
inline constexpr const char* kKeyBgmFile = "BGMﾌｧｲﾙ";

// The user's settings and the two fixed wave values, zero and empty at process start,
// filled once by LoadSettings. MaxSwell, PhaseStep and SwellHold belong to the main
// module; BgmKind, BgmRepeat and BgmFile to the music module. Text is UTF-8.
struct SettingsRecord {
  int16_t MaxSwell = 0;
  int16_t PhaseStep = 0;
  int16_t SwellHold = 0;
  int16_t BgmKind = 0;
  int16_t BgmRepeat = 0;
  std::string BgmFile;

  MusicKind Music() const { return static_cast<MusicKind>(BgmKind); }
  void SetMusic(MusicKind kind) { BgmKind = static_cast<int16_t>(kind); }
};

}  // namespace tessal
