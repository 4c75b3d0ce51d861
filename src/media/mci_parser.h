#pragma once
// The lexical rules of media command strings: words separated by blanks, a word in
// double quotes may hold blanks. A quote may only enclose a whole word, so a quoted
// path that holds a quote of its own cannot split into further command words.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessal::mci {

struct Word {
  std::string text;    // without the quotes
  bool quoted = false;
};

struct Command {
  std::string verb;          // lower case
  Word device;               // device name, alias or file element
  std::vector<Word> words;   // the rest, in order
};

// Splits a command; an error code when the text is not a well-formed command. The
// text ends at its first NUL, as a C string does.
std::variant<Command, uint32_t> ParseCommand(std::string_view text);

// ASCII lower case (command words and names are compared without letter case).
std::string Lower(std::string_view text);
bool SameWord(std::string_view a, std::string_view b);

}  // namespace tessal::mci
