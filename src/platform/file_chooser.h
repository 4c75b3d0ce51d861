#pragma once
// GetOpenFileNameA: the open-file dialog the settings dialog asks for a music file.

#include <cstddef>
#include <string>

namespace tessal {

// What GetOpenFileNameA is given: one filter entry, the file buffer's size and the title.
// Texts are UTF-8 here; the buffer size counts code page 932 bytes with the NUL, as the
// A function's buffer does.
struct OpenFileRequest {
  const void* owner = nullptr;     // identity of the owner window (its widget)
  std::string filterDescription;   // "BGMﾌｧｲﾙ (MP3 WAV)"
  std::string filterPatterns;      // "*.MP3;*.WAV"
  size_t fileBufferSize = 0;
  std::string title;
  // The folder the dialog opens in; empty (or gone) leaves the choice to the dialog.
  std::string initialDir;
};

// GetOpenFileNameA: the open-file dialog. Returns non-zero with the full path when the
// user chose a file; 0 when the user cancelled or the dialog failed.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual int GetOpenFileNameA(const OpenFileRequest& request, std::string& path) = 0;
};

}  // namespace tessal
