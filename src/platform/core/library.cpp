/*
 * Gives callers one kind of handle over two kinds of library: a shared object opened by dlopen, or
 * the address of an entry in a fixed table of built-in modules. Loading tries the table by name
 * first. Lookup and release then compare the handle's address with the same table to choose their
 * path.
 */
#include "platform/core/library.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/core/wintab.h"

namespace {

std::atomic<UINT> error_mode{0};

const paint::builtin_module* const builtin_modules[] = {&paint::wintab_module()};

const paint::builtin_module* find_builtin(const char* name) {
  for (const paint::builtin_module* m : builtin_modules)
    if (SameText(name, m->name)) return m;
  return nullptr;
}

const paint::builtin_module* as_builtin(HMODULE module) {
  for (const paint::builtin_module* m : builtin_modules)
    if (module == static_cast<const void*>(m)) return m;
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  if (const paint::builtin_module* m = find_builtin(path))
    return const_cast<paint::builtin_module*>(m);
  const std::string file = paint::resolve_path(path);
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror describes the latest failure and clears it, so it is read once, before any other dl
    // call.
    const char* reason = dlerror();
    paint::dputs(std::string("LoadLibrary: ") + (reason ? reason : file.c_str()));
  }
  return handle;
}

HMODULE LoadLibraryEx(const char* path, HANDLE file, DWORD flags) {
  if (file != nullptr || flags != 0) return nullptr;
  return LoadLibrary(path);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  if (const paint::builtin_module* m = as_builtin(module))
    return IS_INTRESOURCE(name) ? m->proc_by_ordinal(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)))
                                : nullptr;
  // An ordinal is a small number in a pointer's place, which dlsym would read as the address of a
  // string.
  if (IS_INTRESOURCE(name)) return nullptr;
  // POSIX guarantees that a data pointer from dlsym converts to a function.
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return FALSE;
  // A table entry never came from dlopen, so it must not reach dlclose.
  if (as_builtin(module) != nullptr) return TRUE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}

UINT SetErrorMode(UINT mode) { return error_mode.exchange(mode); }
