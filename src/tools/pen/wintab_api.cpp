/*
 * Loads the tablet library on first use and forwards calls to its functions, which are looked up
 * by ordinal. The wrappers go through bind, which caches each address, and they return 0, null or
 * FALSE when the library or the function is unavailable.
 */
#include "tools/pen/wintab_api.h"

namespace paint {

c_wintab_api::c_wintab_api(std::string library) : library_(std::move(library)) {}

c_wintab_api::~c_wintab_api() {
  if (module_) FreeLibrary(module_);
}

template <class F>
F c_wintab_api::bind(c_wintab_binding& b) {
  // Only success is cached: after a failed load or lookup, the next call tries again.
  if (b.address == nullptr) {
    if (module_ == nullptr) {
      // The error mode belongs to the whole process, so it is silenced just for the load, to avoid
      // a system error box, and then restored.
      const UINT old_mode = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
      module_ = LoadLibrary(library_.c_str());
      SetErrorMode(old_mode);
      if (module_ == nullptr) return nullptr;
    }
    b.address = GetProcAddress(module_, MAKEINTRESOURCE(b.ordinal));
    if (b.address == nullptr) return nullptr;
    // A binding joins the list once, because its non-null address skips this block later.
    b.next = resolved_;
    resolved_ = &b;
  }
  return reinterpret_cast<F>(b.address);
}

UINT c_wintab_api::WTInfoA(UINT category, UINT index, void* out) {
  auto f = bind<WTInfoA_fn>(info_);
  return f ? f(category, index, out) : 0;
}

HCTX c_wintab_api::WTOpenA(HWND window, LOGCONTEXTA* context, BOOL enable) {
  auto f = bind<WTOpenA_fn>(open_);
  return f ? f(window, context, enable) : nullptr;
}

BOOL c_wintab_api::WTClose(HCTX context) {
  auto f = bind<WTClose_fn>(close_);
  return f ? f(context) : FALSE;
}

int c_wintab_api::WTPacketsGet(HCTX context, int n, void* buffer) {
  auto f = bind<WTPacketsGet_fn>(packets_get_);
  return f ? f(context, n, buffer) : 0;
}

BOOL c_wintab_api::WTOverlap(HCTX context, BOOL to_top) {
  auto f = bind<WTOverlap_fn>(overlap_);
  return f ? f(context, to_top) : FALSE;
}

BOOL c_wintab_api::WTQueueSizeSet(HCTX context, int n) {
  auto f = bind<WTQueueSizeSet_fn>(queue_size_set_);
  return f ? f(context, n) : FALSE;
}

c_wintab_api& wintab_api() {
  static c_wintab_api api;
  return api;
}

}  // namespace paint
