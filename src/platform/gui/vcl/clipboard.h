// The clipboard in the window system's form. Data set is rendered at once.
//
// CF_DIB bytes go on a private type of ours and, as PNG, for other programs;
// a foreign image arrives as a 32-bit bottom-up BI_RGB DIB with alpha. CF_TEXT
// is UTF-8 plain text. The owner is the window given to the OpenClipboard
// that emptied the clipboard, for as long as the clipboard's content is ours.
#pragma once

#include "platform/gui/gdi.h"

enum : UINT { CF_TEXT = 1, CF_DIB = 8 };

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes the memory block (GlobalAlloc); it belongs to the clipboard afterwards.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A block owned by the clipboard, valid until the clipboard is closed.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
