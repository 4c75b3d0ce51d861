#pragma once
// FakeFiles: a FileChooser that keeps every request and answers with a set path.

#include <string>
#include <vector>

#include "platform/file_chooser.h"

namespace tessal::test {

class FakeFiles : public FileChooser {
 public:
  int GetOpenFileNameA(const OpenFileRequest& r, std::string& path) override {
    requests.push_back(r);
    if (answer.empty()) return 0;
    path = answer;
    return 1;
  }
  std::string answer;
  std::vector<OpenFileRequest> requests;
};

}  // namespace tessal::test
