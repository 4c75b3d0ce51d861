/*
 * Turns a command string into a verb, a device and the remaining words. A single scan collects the
 * words and stops at the first quoting error, so such an error is reported ahead of an unknown
 * verb or a missing device. Only the verb is lowered; the other words keep their case for
 * SameWord.
 */
#include "media/mci_parser.h"

#include "media/mci_errors.h"

namespace tessal::mci {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool SameWord(std::string_view a, std::string_view b) {
  // Lower keeps the length, so unequal sizes settle it without making copies.
  if (a.size() != b.size()) return false;
  return Lower(a) == Lower(b);
}

std::variant<Command, uint32_t> ParseCommand(std::string_view text) {
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    Word w;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return kNoClosingQuote;
      if (close + 1 < text.size() && !IsBlank(text[close + 1])) return kExtraCharacters;
      // For open "a b.mp3", i is 5 and close is 13, giving the 7 characters between; "" gives an
      // empty quoted word.
      w.text = std::string(text.substr(i + 1, close - i - 1));
      w.quoted = true;
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < text.size() && !IsBlank(text[i])) {
        if (text[i] == '"') return kExtraCharacters;
        ++i;
      }
      w.text = std::string(text.substr(start, i - start));
    }
    words.push_back(std::move(w));
  }
  if (words.empty()) return kMissingCommandString;
  if (words[0].quoted) return kUnrecognizedCommand;
  Command c;
  c.verb = Lower(words[0].text);
  static constexpr std::string_view kVerbs[] = {"open", "close", "play", "stop",
                                                "status", "set", "seek", "pause"};
  bool known = false;
  for (std::string_view v : kVerbs) known = known || v == c.verb;
  if (!known) return kUnrecognizedCommand;
  // An empty quoted word is still a word, so its text is checked too.
  if (words.size() < 2 || words[1].text.empty()) return kMissingDeviceName;
  c.device = std::move(words[1]);
  // The size check above keeps begin() + 2 in range; with exactly two words the list is empty.
  c.words.assign(std::make_move_iterator(words.begin() + 2), std::make_move_iterator(words.end()));
  return c;
}

}  // namespace tessal::mci
