// Cursors. Each window has its own cursor, shown while the pointer is over it;
// an override cursor (the class library's Screen cursor) wins over every window.
#pragma once

#include <cstddef>

#include "platform/gui/gui_types.h"

// Standard cursors for LoadCursorA(0, IDC_...).
#define IDC_ARROW (reinterpret_cast<const char*>(32512))
#define IDC_IBEAM (reinterpret_cast<const char*>(32513))
#define IDC_WAIT (reinterpret_cast<const char*>(32514))
#define IDC_CROSS (reinterpret_cast<const char*>(32515))
#define IDC_SIZEALL (reinterpret_cast<const char*>(32646))
#define IDC_NO (reinterpret_cast<const char*>(32648))
#define IDC_HAND (reinterpret_cast<const char*>(32649))
#define IDC_SIZEWE (reinterpret_cast<const char*>(32644))
#define IDC_SIZENS (reinterpret_cast<const char*>(32645))

// A standard cursor (instance 0 and an IDC_ value), or one of the program's own
// drawn cursors by name, case-insensitive: "lasso_plus_cursor",
// "lasso_minus_cursor", "lasso_fill_plus_cursor", "lasso_fill_minus_cursor".
// Null when unknown.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// A .cur file: the first image, with its hotspot; the image a DIB with an AND
// mask, or a PNG. Null when the file is missing or malformed.
HCURSOR LoadCursorFromFileA(const char* path);
BOOL DestroyCursor(HCURSOR c);

namespace paint {

// The window's cursor (null: the arrow).
void SetWindowCursor(HWND h, HCURSOR c);
HCURSOR GetWindowCursor(HWND h);
// The override cursor over every window; null removes it.
void SetOverrideCursor(HCURSOR c);

// Parses .cur file bytes; exposed for tests. Null when malformed.
HCURSOR cursor_from_cur_bytes(const unsigned char* data, std::size_t size);
// Hotspot and size of a cursor, for tests.
bool cursor_info(HCURSOR c, int* hot_x, int* hot_y, int* w, int* h);

}  // namespace paint
