// Wiring of the real platform layer and the three mode windows; the logic lives in
// the libraries (startup/tessal_b.h and the mode windows).
#include <cstdio>

int main() {
  std::fputs("tessal: not built yet\n", stderr);
  return 1;
}
