#pragma once
// A COM interface pointer released when it goes out of scope (the imaging component's
// objects in core/win32 and win32/).

namespace tessal {

template <typename T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

}  // namespace tessal
