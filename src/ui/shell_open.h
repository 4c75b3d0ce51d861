#pragma once
// DesktopShellOpen: ShellExecuteA on the desktop's URL handler.

#include <cstdint>
#include <string_view>

#include "platform/shell_open.h"

namespace tessal {

// The desktop's handler through QDesktopServices::openUrl. Only "open" of an absolute
// address is carried out; the parameters and folder are not used by a URL handler.
class DesktopShellOpen final : public ShellOpen {
 public:
  intptr_t ShellExecuteA(const void* owner, std::string_view operation, std::string_view file,
                         std::string_view parameters, std::string_view directory,
                         int showCmd) override;
};

}  // namespace tessal
