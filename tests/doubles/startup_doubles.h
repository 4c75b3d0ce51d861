#pragma once
// Platform doubles for the main module: each records its calls, in order, into one
// shared log, so a test can compare the whole sequence of a start.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "core/settings_file.h"

namespace tessal::testing {

using Log = std::vector<std::string>;

// EndNow of the double: unwinds to the test instead of ending the process.
struct Ended {
  int status;
};

class FakeWindows : public WindowFinder {
 public:
  explicit FakeWindows(Log& log) : log_(log) {}
  uint32_t FindWindowA(std::string_view caption) override {
    captions.emplace_back(caption);
    log_.push_back("find " + Cp932ToUtf8(caption));
    return open.count(std::string(caption)) ? 0x1234u : 0u;
  }
  std::set<std::string> open;  // captions (code page 932) of windows that exist
  std::vector<std::string> captions;

 private:
  Log& log_;
};

class FakeSystem : public SystemParameters {
 public:
  explicit FakeSystem(Log& log) : log_(log) {}
  bool SystemParametersInfoA(uint32_t action, int32_t uiParam, void* pvParam,
                             uint32_t fWinIni) override {
    log_.push_back("SPI " + std::to_string(action) + " " + std::to_string(uiParam) + " " +
                   (pvParam ? "ptr" : "null") + " " + std::to_string(fWinIni));
    return true;
  }
  bool SaverRunning() const override { return false; }
  void SaverWindowShown(uint32_t) override {}

 private:
  Log& log_;
};

class FakeCursor : public CursorControl {
 public:
  explicit FakeCursor(Log& log) : log_(log) {}
  int ShowCursor(bool show) override {
    log_.push_back(show ? "ShowCursor TRUE" : "ShowCursor FALSE");
    return show ? 0 : -1;
  }

 private:
  Log& log_;
};

// Values by (section, key), all code page 932 bytes; reads obey the buffer size.
class FakeProfile : public Profile {
 public:
  explicit FakeProfile(Log& log) : log_(log) {}
  std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                       std::string_view fallback, size_t size,
                                       std::string_view path) override {
    log_.push_back("read " + Cp932ToUtf8(key));
    paths.emplace_back(path);
    auto it = values.find({std::string(section), std::string(key)});
    std::string v = it == values.end() ? std::string(fallback) : it->second;
    if (v.size() > size - 1) v.resize(size - 1);
    return v;
  }
  bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view path) override {
    log_.push_back("write " + Cp932ToUtf8(key));
    writes.push_back({std::string(section), std::string(key), std::string(value), std::string(path)});
    return true;
  }
  // Sets a value given in UTF-8 under the UTF-8 key, stored as code page 932.
  void Set(const std::string& key, const std::string& value) {
    values[{Utf8ToCp932("Section"), Utf8ToCp932(key)}] = Utf8ToCp932(value);
  }

  std::map<std::pair<std::string, std::string>, std::string> values;
  struct Write {
    std::string section, key, value, path;
  };
  std::vector<Write> writes;
  std::vector<std::string> paths;

 private:
  Log& log_;
};

class FakeProcess : public Process {
 public:
  explicit FakeProcess(Log& log) : log_(log) {}
  std::string ArgumentText() const override { return arguments; }
  std::string ExecutableFolder() const override { return folder; }
  [[noreturn]] void EndNow(int status) override {
    log_.push_back("end " + std::to_string(status));
    throw Ended{status};
  }
  std::string arguments;
  std::string folder = "/opt/tessal";

 private:
  Log& log_;
};

class FakeModes : public ModeWindows {
 public:
  explicit FakeModes(Log& log) : log_(log) {}
  void RunPreview(std::string_view argumentText) override {
    log_.push_back("preview " + std::string(argumentText));
  }
  void ShowSettingsModal() override { log_.push_back("settings dialog"); }
  void LoadSaver() override { log_.push_back("saver window"); }

 private:
  Log& log_;
};

// A TessalB on doubles.
struct StartupFixture {
  Log log;
  FakeWindows windows{log};
  FakeSystem system{log};
  FakeCursor cursor{log};
  FakeProfile profile{log};
  FakeProcess process{log};
  FakeModes modes{log};
  TessalB b{{windows, system, cursor, profile, process}};

  // Runs Main; the exit status when it ended the process, -1 when it returned.
  int RunMain() {
    try {
      b.Main(modes);
      return -1;
    } catch (const Ended& e) {
      return e.status;
    }
  }
};

}  // namespace tessal::testing
