#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/wave/frame_stats.h"

namespace tessal {
namespace {

std::map<std::string, double> ReadFigures(const std::filesystem::path& path) {
  std::map<std::string, double> figures;
  std::ifstream in(path);
  std::string name;
  double value;
  while (in >> name >> value) figures[name] = value;
  return figures;
}

// The figures are wall-clock seconds, their intervals the time that passed; off, nothing is
// written; a run without a photograph or frames says 0 for those.
TEST(FrameStats, WritesWallClockTimesWithTrueIntervals) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tessal_frame_stats_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "stats";

  const double before = static_cast<double>(std::time(nullptr));
  FrameStats stats(path.string());
  ASSERT_TRUE(stats.On());
  stats.PhotographShown();
  stats.FramePresented();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stats.FramePresented();
  stats.PhotographShown();  // only the first one counts
  ASSERT_TRUE(stats.Write());
  auto f = ReadFigures(path);
  EXPECT_EQ(f["frames"], 2);
  EXPECT_GE(f["photograph_shown"], before - 1);
  EXPECT_LE(f["photograph_shown"], f["first_frame"]);
  EXPECT_GE(f["last_frame"] - f["first_frame"], 0.045);
  EXPECT_LT(f["last_frame"] - f["first_frame"], 5.0);
  EXPECT_LE(f["cpu_at_first_frame"], f["cpu_at_last_frame"]);
  // Every frame's own time, for a script counting the frames of its own span.
  std::ifstream in(path);
  std::vector<double> at;
  std::string name;
  double value;
  while (in >> name >> value)
    if (name == "frame_at") at.push_back(value);
  in.close();  // Windows neither replaces nor removes a file that is still open
  ASSERT_EQ(at.size(), 2u);
  EXPECT_DOUBLE_EQ(at[0], f["first_frame"]);
  EXPECT_DOUBLE_EQ(at[1], f["last_frame"]);

  FrameStats idle(path.string());
  ASSERT_TRUE(idle.Write());
  f = ReadFigures(path);
  EXPECT_EQ(f["frames"], 0);
  EXPECT_EQ(f["photograph_shown"], 0);
  EXPECT_EQ(f["first_frame"], 0);

  std::filesystem::remove(path);
  FrameStats off;
  EXPECT_FALSE(off.On());
  off.FramePresented();
  EXPECT_FALSE(off.Write());
  EXPECT_EQ(off.Frames(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessal
