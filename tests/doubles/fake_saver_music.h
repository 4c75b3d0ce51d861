#pragma once
// FakeSaverMusic: SaverMusic that logs every call, takes the keys it is given and can be
// told to fail; FakeSaverHost: a SaverHost that logs its end and returns.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/saver/saver_session.h"
#include "doubles/log.h"

namespace tessal::test {

class FakeSaverMusic : public SaverMusic {
 public:
  FakeSaverMusic(Log& log, std::vector<int> taken) : log_(log), taken_(std::move(taken)) {}
  void MusicStart() override { log_.push_back("MusicStart"); }
  bool KeyRule(int vk) override {
    log_.push_back("KeyRule " + std::to_string(vk));
    if (failKeys) throw std::runtime_error("device gone");
    return std::find(taken_.begin(), taken_.end(), vk) != taken_.end();
  }
  void Timer1Tick() override { log_.push_back("Timer1Tick"); }
  void Timer2Tick() override { log_.push_back("Timer2Tick"); }
  void MusicStop() override {
    log_.push_back("MusicStop");
    if (failStop) throw std::runtime_error("device gone");
  }
  bool failKeys = false;
  bool failStop = false;

 private:
  Log& log_;
  std::vector<int> taken_;
};

class FakeSaverHost : public SaverHost {
 public:
  explicit FakeSaverHost(Log& log) : log_(log) {}
  void EndProcess(int status) override { log_.push_back("end " + std::to_string(status)); }

 private:
  Log& log_;
};

}  // namespace tessal::test
