#include "media/quiet_libraries.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <cstdarg>
#include <mutex>

namespace tessal {

namespace {
void NoSdlLog(void*, int, SDL_LogPriority, const char*) {}

// ALSA's error handler type: (file, line, function, err, fmt, ...).
void NoAlsaError(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
}  // namespace

void QuietAudioLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_LogSetOutputFunction(&NoSdlLog, nullptr);
    // SDL's own SIGINT and SIGTERM handlers only queue a quit event that nothing here
    // reads: with them a running program could no longer be ended by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // ALSA comes in through SDL and the mixer's decoders; it is set up in this process
    // only if one of them has loaded it.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
      if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&NoAlsaError);
      dlclose(alsa);
    }
  });
}

}  // namespace tessal

// Every mpg123 decoder the mixer makes is told to keep quiet: the library's notes on
// damaged frames go straight to standard error otherwise. This definition stands in
// front of the library's own and hands on to it.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using New = mpg123_handle* (*)(const char*, int*);
  static const auto real = reinterpret_cast<New>(dlsym(RTLD_NEXT, "mpg123_new"));
  if (real == nullptr) {
    if (error) *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* h = real(decoder, error);
  if (h != nullptr) mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  return h;
}
