#pragma once
// Text of the user's (an argument, a path) echoed in a message on standard error: each
// control character becomes '?', so the message stays one line and no escape sequence
// reaches the terminal.

#include <string>
#include <string_view>

namespace tessal {

std::string PrintableText(std::string_view text);

}  // namespace tessal
