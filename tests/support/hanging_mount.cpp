/*
 * Runs a Python FUSE helper as a child process on a temporary folder and talks to it through
 * files: creating the release file lets the hung call go on, and a second file named with .reached
 * shows that the hang was hit. The destructor releases first, then unmounts, then ends the child.
 */
#include "support/hanging_mount.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "support/e2e.h"

namespace tessal::e2e {

HangingMount::HangingMount(const QString& content, const QString& name, const QString& hang) {
  mount_ = dir_.path() + "/mnt";
  release_ = dir_.path() + "/release";
  QDir().mkpath(mount_);
  p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p_.start("/usr/bin/python3", {SourcePath("tests/e2e/media/hanging_fs.py"), mount_, content,
                                name, hang, release_});
  p_.waitForStarted(5000);
  // Mounted once the kernel lists it (a stat of the file could be what hangs).
  mounted_ = WaitUntil([&] {
    QFile m("/proc/self/mounts");
    // The spaces bound the whole mount point field, so a mount at .../mnt2 does not match .../mnt.
    return m.open(QIODevice::ReadOnly) && m.readAll().contains(" " + mount_.toUtf8() + " fuse");
  }, 10000);
  path_ = mount_ + "/" + name;
}

HangingMount::~HangingMount() {
  Release();
  // The lazy unmount (-z) detaches the mount even while a file on it is still held open.
  Run("fusermount", {"-u", "-z", mount_}, 10000);
  p_.waitForFinished(5000);
  if (p_.state() != QProcess::NotRunning) p_.kill(), p_.waitForFinished(5000);
}

bool HangingMount::Reached() const { return QFileInfo::exists(release_ + ".reached"); }

void HangingMount::Release() {
  QFile f(release_);
  f.open(QIODevice::WriteOnly);
}

bool FuseUsable() {
  return QFileInfo::exists("/dev/fuse") && QFileInfo::exists("/usr/lib/python3/dist-packages/fusepy.py");
}

}  // namespace tessal::e2e
