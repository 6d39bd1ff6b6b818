/*
 * Keeps one window handle, shared by the functions here, while the attached state is passed on to
 * the brush side. Attaching searches at once; the painted hook checks the kept handle, searches
 * again if it has none, and then sends.
 */
#include "app/services/recorder_link.h"

#include <cstring>

#include "brush/ports/recorder_hook.h"
#include "platform/gui/window.h"

namespace paint {

namespace {

HWND recorder = nullptr;

bool has_recorder_title(HWND h) {
  char title[256] = {};
  // At most 255 characters are fetched; a window without a title leaves the buffer empty, which
  // never matches.
  GetWindowTextA(h, title, 256);
  return std::strcmp(title, kRecorderTitle) == 0;
}

// Always goes on, so the last matching window wins.
BOOL find_recorder_window(HWND h, LPARAM) {
  if (has_recorder_title(h)) recorder = h;
  return TRUE;
}

}  // namespace

HWND recorder_window() { return recorder; }

void forget_recorder_window() { recorder = nullptr; }

void attach_recorder() {
  set_recorder_attached(true);
  // The handle is not cleared first, so a search that finds nothing keeps the earlier one until
  // the next send checks it.
  EnumWindows(find_recorder_window, 0);
}

void detach_recorder() { set_recorder_attached(false); }

void send_recorder_painted() {
  if (recorder && (!IsWindow(recorder) || !has_recorder_title(recorder))) recorder = nullptr;
  if (!recorder) EnumWindows(find_recorder_window, 0);
  if (recorder) SendMessageA(recorder, kRecorderPainted, 0, 0);
}

void install_recorder_link() { set_recorder_painted_hook(send_recorder_painted); }

}  // namespace paint
