#pragma once
// Text handed to the code page 932 side (the settings file, the media command strings)
// so that it comes back exactly. What code page 932 holds exactly goes as its bytes, as
// before; anything else (a "Café", a "〜", bytes that are no UTF-8 at all) goes as the
// marker "<utf-8>" followed by its bytes, where every byte outside the printable ASCII
// letters, digits and marks is written %XX. '<' and '>' are not allowed in a Windows
// path, so a reader that knows no marker finds no such file and falls back; this
// program turns it back into the very bytes.

#include <string>
#include <string_view>

namespace tessal {

inline constexpr std::string_view kExactMarker = "<utf-8>";

enum class ExactUse {
  kText,  // kept as it stands (number texts keep their leading blank)
  kPath,  // must also survive the profile reader's trimming of blanks and quotes
};

// Code page 932 bytes when they convert back to exactly `text`, else the marked form.
// A text that itself starts with the marker is always marked, so reading is never
// ambiguous.
std::string ToExactAnsi(std::string_view text, ExactUse use = ExactUse::kText);

// The text back: the bytes of a marked form, else the code page 932 bytes as UTF-8.
std::string FromExactAnsi(std::string_view ansi);

// The marked form of these bytes; whether a text is in the marked form.
std::string MarkBytes(std::string_view bytes);
bool IsMarked(std::string_view ansi);

bool IsValidUtf8(std::string_view s);

// Whether a profile value keeps these bytes: no control character, no blank at either
// end, not wrapped in a pair of quotes.
bool SurvivesProfile(std::string_view value);

}  // namespace tessal
