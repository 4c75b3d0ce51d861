/*
 * Turns the interpreter's result codes into fixed English sentences through one switch, without
 * state of its own; mciGetErrorStringA copies the text into its caller's buffer.
 */
#include "media/mci_errors.h"

namespace tessal::mci {

// The views point at string literals, so they stay valid for the whole run and nobody frees them.
// Success has a text too: 0 is described like a failure, and only an unlisted code comes back
// empty.
std::string_view ErrorText(uint32_t code) {
  switch (code) {
    case kOk: return "The command was carried out.";
    case kInvalidDeviceId: return "No device is open under this name. Open it first.";
    case kUnrecognizedKeyword: return "The command holds a word this device does not know.";
    case kUnrecognizedCommand: return "Unknown command.";
    case kHardware: return "The device could not read or play the media.";
    case kInvalidDeviceName: return "Unknown device or device type.";
    case kDeviceOpen: return "The device is already open.";
    case kCannotLoadDriver: return "The audio output could not be opened.";
    case kMissingCommandString: return "No command was given.";
    case kBadInteger: return "A number in the command is not valid.";
    case kMissingParameter: return "The command lacks a value it needs.";
    case kUnsupportedFunction: return "The device cannot carry out this command.";
    case kFileNotFound: return "The file was not found.";
    case kDeviceNotReady: return "The device is not ready: no disc, or no audio on the disc.";
    case kOutOfRange: return "The track or position lies outside the media.";
    case kDuplicateAlias: return "The alias is already in use.";
    case kMissingDeviceName: return "The command names no device.";
    case kBadTimeFormat: return "Unknown time format.";
    case kNoClosingQuote: return "A quoted text lacks its closing quotation mark.";
    case kDuplicateFlags: return "A keyword is given twice.";
    case kInvalidFile: return "The file is not a sound file this device can play.";
    case kExtraCharacters: return "A quotation mark may only enclose a whole word.";
    case kDeviceNotInstalled: return "No CD drive was found.";
    // mciGetErrorStringA takes the empty view as failure and leaves the buffer untouched, so a new
    // code needs a case here before its text can reach a caller.
    default: return {};
  }
}

}  // namespace tessal::mci
