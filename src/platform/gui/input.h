// Keyboard and mouse input as the program sees it: the application-wide key
// state, the pointer position and the input-method result string. Keys come
// with the virtual-key codes of virtual_key.h.
//
// Key state: one table for the whole process, fed as input arrives (keys and
// mouse buttons) and reconciled with the window system's modifier and button
// state when the application or the focus changes. GetKeyState answers with
// the high bit (a negative SHORT) while a key is down and the low bit as its
// toggle; GetAsyncKeyState reads the same table (platform/core/key_state.h,
// where code without a GUI reads it too).
#pragma once

#include <cstddef>

#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"

BOOL GetCursorPos(POINT* p);

// Input-method result strings: WM_IME_COMPOSITION with GCS_RESULTSTR carries a
// committed text, read with ImmGetCompositionStringA as UTF-8 cut at a character
// boundary (a null buffer or size 0 asks for the full length).
HIMC ImmGetContext(HWND h);
BOOL ImmReleaseContext(HWND h, HIMC imc);
LONG ImmGetCompositionStringA(HIMC imc, DWORD index, void* buf, DWORD size);
