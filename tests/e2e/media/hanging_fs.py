#!/usr/bin/python3
"""A file system of one file that stands in for a share whose server has gone.

Usage: hanging_fs.py MOUNTPOINT CONTENT NAME HANG RELEASE
The mount shows CONTENT's bytes as NAME. HANG is the call on that file that never
answers until the file RELEASE exists: "stat", "open", "read" (every read), "later"
(reads past the first 8 KiB, once a player has looked at the header) or "none". The
file RELEASE.reached is made when a call first hangs. Runs in the foreground until
unmounted.
"""
import errno
import os
import stat
import sys
import time

import fusepy


class Hanging(fusepy.Operations):
    def __init__(self, content, name, hang, release):
        with open(content, "rb") as f:
            self.data = f.read()
        self.name = "/" + name
        self.hang = hang
        self.release_path = release

    def wait(self, call):
        if call == self.hang:
            open(self.release_path + ".reached", "a").close()
            while not os.path.exists(self.release_path):
                time.sleep(0.05)

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_ctime=now, st_mtime=now,
                        st_atime=now)
        if path != self.name:
            raise fusepy.FuseOSError(errno.ENOENT)
        self.wait("stat")
        return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(self.data),
                    st_ctime=now, st_mtime=now, st_atime=now)

    def readdir(self, path, fh):
        return [".", "..", self.name[1:]]

    def open(self, path, flags):
        if path != self.name:
            raise fusepy.FuseOSError(errno.ENOENT)
        self.wait("open")
        return 0

    def read(self, path, size, offset, fh):
        self.wait("read")
        if offset + size > 8192:
            self.wait("later")
        return self.data[offset:offset + size]


if __name__ == "__main__":
    mount, content, name, hang, release = sys.argv[1:6]
    # No caching: every stat, open and read reaches this process.
    fusepy.FUSE(Hanging(content, name, hang, release), mount, foreground=True, nothreads=False,
                allow_other=True, direct_io=True, attr_timeout=0, entry_timeout=0)
