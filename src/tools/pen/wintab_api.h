// The six functions of the tablet library, bound at run time by ordinal.
//
// The library is not linked: the first call of any function loads it (with
// the error boxes of a failed load switched off) and resolves that function by
// its ordinal. A function that cannot be resolved returns 0 without calling
// anything and is tried again on its next call, so a machine without the
// library keeps working with the mouse.
#pragma once

#include <string>

#include "platform/core/library.h"
#include "platform/core/wintab.h"

namespace paint {

// The binding of one function. Resolved records are linked in the order they
// were resolved.
struct c_wintab_binding {
  const char* name;
  int ordinal;
  FARPROC address = nullptr;
  c_wintab_binding* next = nullptr;
};

class c_wintab_api {
public:
  explicit c_wintab_api(std::string library = "Wintab32.dll");
  // Frees the library if it was loaded.
  ~c_wintab_api();
  c_wintab_api(const c_wintab_api&) = delete;
  c_wintab_api& operator=(const c_wintab_api&) = delete;

  UINT WTInfoA(UINT category, UINT index, void* out);
  HCTX WTOpenA(HWND window, LOGCONTEXTA* context, BOOL enable);
  BOOL WTClose(HCTX context);
  int WTPacketsGet(HCTX context, int n, void* buffer);
  BOOL WTOverlap(HCTX context, BOOL to_top);
  BOOL WTQueueSizeSet(HCTX context, int n);

  bool loaded() const { return module_ != nullptr; }
  // The first resolved record; the others follow through next.
  const c_wintab_binding* resolved() const { return resolved_; }

private:
  // The function's address, loading the library and resolving it if need be;
  // null when either fails.
  template <class F>
  F bind(c_wintab_binding& b);

  std::string library_;
  HMODULE module_ = nullptr;
  c_wintab_binding info_{"WTInfoA", kOrdinalWTInfoA};
  c_wintab_binding open_{"WTOpenA", kOrdinalWTOpenA};
  c_wintab_binding close_{"WTClose", kOrdinalWTClose};
  c_wintab_binding packets_get_{"WTPacketsGet", kOrdinalWTPacketsGet};
  c_wintab_binding overlap_{"WTOverlap", kOrdinalWTOverlap};
  c_wintab_binding queue_size_set_{"WTQueueSizeSet", kOrdinalWTQueueSizeSet};
  c_wintab_binding* resolved_ = nullptr;
};

// The process's binding of "Wintab32.dll"; the library stays loaded once it is.
c_wintab_api& wintab_api();

}  // namespace paint
