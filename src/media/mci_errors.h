#pragma once
// Result codes of the media command interpreter. The numbers are those callers of the
// Windows media control interface know, so a caller that tests a code keeps working.

#include <cstdint>
#include <string_view>

namespace tessal::mci {

inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kInvalidDeviceId = 257;       // no device open under that name
inline constexpr uint32_t kUnrecognizedKeyword = 259;
inline constexpr uint32_t kUnrecognizedCommand = 261;
inline constexpr uint32_t kHardware = 262;              // reading the media failed
inline constexpr uint32_t kInvalidDeviceName = 263;     // unknown device or device type
inline constexpr uint32_t kDeviceOpen = 265;            // already open
inline constexpr uint32_t kCannotLoadDriver = 266;      // no audio output
inline constexpr uint32_t kMissingCommandString = 267;
inline constexpr uint32_t kBadInteger = 270;
inline constexpr uint32_t kMissingParameter = 273;
inline constexpr uint32_t kUnsupportedFunction = 274;
inline constexpr uint32_t kFileNotFound = 275;
inline constexpr uint32_t kDeviceNotReady = 276;        // no disc, or no audio on it
inline constexpr uint32_t kOutOfRange = 282;
inline constexpr uint32_t kDuplicateAlias = 289;
inline constexpr uint32_t kMissingDeviceName = 292;
inline constexpr uint32_t kBadTimeFormat = 293;
inline constexpr uint32_t kNoClosingQuote = 294;
inline constexpr uint32_t kDuplicateFlags = 295;
inline constexpr uint32_t kInvalidFile = 296;
inline constexpr uint32_t kExtraCharacters = 305;       // a quote inside or right after a word
inline constexpr uint32_t kDeviceNotInstalled = 306;    // no CD drive

// The description of a code; empty for a code the interpreter never returns.
std::string_view ErrorText(uint32_t code);

}  // namespace tessal::mci
