#pragma once
// The one log the doubles record their calls in, in order, so a test can compare the whole
// sequence; and what EndNow of the process double throws.

#include <string>
#include <vector>

namespace tessal::test {

using Log = std::vector<std::string>;

// EndNow of the double: unwinds to the test instead of ending the process.
struct Ended {
  int status;
};

}  // namespace tessal::test
