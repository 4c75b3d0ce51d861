// The end-to-end tests' child process: what it reports is the process's real state, read
// without an event loop (as the tests read it), not what the process object last saw.
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "support/e2e.h"

namespace tessal::e2e {
namespace {

// The kernel's word on a process: ended (a zombie not yet reaped, or gone).
bool Ended(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) == "Z";
}

TEST(Child, AnAbortSeenOnlyByTheKernelIsNotRunningAndItsMessageIsRead) {
  Child child("sh", {"-c", "echo 'about to abort' >&2; kill -ABRT $$"});
  ASSERT_TRUE(WaitUntil([&] { return Ended(child.Pid()); }, 20000));
  EXPECT_FALSE(child.Running());
  EXPECT_TRUE(child.Crashed());
  EXPECT_EQ(child.ExitCode(), 128 + 6);
  EXPECT_EQ(child.StdErr(), "about to abort\n");
}

TEST(Child, StillRunningAfterSaysSoOnlyForALiveProcess) {
  Child sleeper("sleep", {"30"});
  EXPECT_TRUE(sleeper.StillRunningAfter(200));
  EXPECT_EQ(sleeper.ExitCode(), -1);
  Child quick("sh", {"-c", "exit 3"});
  EXPECT_FALSE(quick.StillRunningAfter(20000));
  EXPECT_EQ(quick.ExitCode(), 3);
}

TEST(Child, WaitForStdErrReturnsOnceTheTextCame) {
  Child child("sh", {"-c", "echo ready >&2; exec sleep 30"});
  EXPECT_TRUE(child.WaitForStdErr("ready", 20000).contains("ready"));
  EXPECT_TRUE(child.Running());
}

}  // namespace
}  // namespace tessal::e2e
