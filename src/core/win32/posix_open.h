#pragma once
// Forced into core/settings/settings_file.cpp on Windows (src/core/CMakeLists.txt): its one file
// test opens the path with POSIX open(), which the C runtime of Windows reads in the
// locale's code page and without O_NONBLOCK or O_CLOEXEC. Here open() takes the
// program's UTF-8 path, and the two flags mean nothing (no FIFO, no exec on Windows).

#define O_NONBLOCK 0
#define O_CLOEXEC 0
#define open tessal_open_utf8

extern "C" int tessal_open_utf8(const char* path, int flags, ...);
