# Windows (i686) from Debian.
set(TESSAL_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Doubles on SSE2 as on x86_64 (the x87 unit's 80-bit intermediates round the wave's
# numbers differently), and a realigned stack: 32-bit Windows keeps only 4 bytes of
# alignment at a thread's start, and the vector variants spill 16- and 32-byte values.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
