#pragma once
// A FUSE file system of one file whose chosen call never answers until Release()
// (tests/e2e/media/hanging_fs.py): a share whose server has gone.

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace tessal::e2e {

class HangingMount {
 public:
  // CONTENT's bytes shown as NAME; `hang` is "stat", "open", "read", "later" or "none".
  HangingMount(const QString& content, const QString& name, const QString& hang);
  ~HangingMount();
  bool Mounted() const { return mounted_; }
  QString Path() const { return path_; }
  // Some call on the file has reached the hang.
  bool Reached() const;
  void Release();

 private:
  QTemporaryDir dir_;
  QProcess p_;
  QString mount_, release_, path_;
  bool mounted_ = false;
};

// Whether this machine can mount one (/dev/fuse, python3-fusepy).
bool FuseUsable();

}  // namespace tessal::e2e
