// Files dropped on a window.
//
// A top-level window that accepts files gets WM_DROPFILES posted for a drop of
// local files, with an HDROP in wParam; the names come in drop order.
#pragma once

#include "platform/gui/gui_types.h"

void DragAcceptFiles(HWND h, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the name's length in bytes
// (without the terminator) when buf is null, else the bytes copied, cut at a
// character boundary to fit size - 1.
UINT DragQueryFileA(HDROP drop, UINT index, char* buf, UINT size);
void DragFinish(HDROP drop);
