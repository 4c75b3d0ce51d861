#pragma once
// ShellExecuteA: opening an address with the desktop's handler.

#include <cstdint>
#include <string_view>

namespace tessal {

inline constexpr int SW_SHOWNORMAL = 1;

// ShellExecuteA: hands a document or address to the desktop's handler for it. The
// owner is the identity of the calling window (its widget). Like the Windows call, the
// result is above 32 on success and an error number of 32 or less otherwise.
class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  virtual intptr_t ShellExecuteA(const void* owner, std::string_view operation,
                                 std::string_view file, std::string_view parameters,
                                 std::string_view directory, int showCmd) = 0;
};

}  // namespace tessal
