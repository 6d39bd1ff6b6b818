// Windows and messages: window classes and procedures, the window tree, its
// rectangles and visibility, sending and posting, painting, capture and focus.
//
// A window is an opaque id. Its procedure is replaceable (SetWindowLongPtrA with
// GWLP_WNDPROC returns the previous one, which the new one chains to with
// CallWindowProcA), so a class library can subclass any window: our procedure ->
// the class library's -> DefWindowProcA.
//
// Each window owns a retained surface the size of its client area. Drawing on a
// window DC writes that surface and flushes the changed rectangle to the screen,
// at any time, not only while painting. WM_PAINT is sent only for regions made
// invalid by the program (InvalidateRect) or by the window system's own changes
// (resizing, showing, a child moving away), never for exposes.
//
// GUI thread only, except PostMessageA, which any thread may call.
#pragma once

#include <string>

#include "platform/gui/gui_types.h"

struct WNDCLASSA {
  UINT style;  // CS_DBLCLKS: second presses within the double-click time come as DBLCLK
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  HCURSOR hCursor;        // the window's cursor until SetWindowCursor changes it
  HBRUSH hbrBackground;   // DefWindowProcA's WM_ERASEBKGND fills with it when set
  const char* lpszMenuName;
  const char* lpszClassName;
};

// Classes are process-wide, matched by name (case-insensitive); registering a
// name again fails (returns 0).
WORD RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(const char* name, HINSTANCE instance);

// Creates a window of a registered class. A null parent makes a top-level
// window; WS_CHILD with a parent makes a child. WM_CREATE is sent before it
// returns (a result of -1 destroys the window and gives null). Coordinates of
// a top-level window are its client area on the screen. CW_USEDEFAULT is 0.
HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* caption, DWORD style, int x, int y, int w,
                     int h, HWND parent, void* menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY to the window and then to its children, removes them all.
BOOL DestroyWindow(HWND h);
BOOL IsWindow(HWND h);

// The system's default handling; among it, a composition result
// (WM_IME_COMPOSITION with GCS_RESULTSTR) becomes one posted WM_CHAR per byte,
// and the keys of the menu bar become WM_SYSCOMMAND SC_KEYMENU to the
// top-level window: an access key with Alt (WM_SYSCHAR) with its character,
// and Alt pressed alone or F10 with 0 once let go, when the default handling
// saw the press and no other key came between.
LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l);
LONG_PTR GetWindowLongPtrA(HWND h, int index);
LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value);

// Synchronous: calls the window procedure now. 0 for a dead handle.
LRESULT SendMessageA(HWND h, UINT msg, WPARAM w, LPARAM l);
// Thread-safe FIFO post; the message is dispatched by the loop. A null window
// posts to the queue itself (seen by the message hook only). FALSE for a handle
// that never existed or is destroyed; a window destroyed while its messages
// wait simply does not receive them.
BOOL PostMessageA(HWND h, UINT msg, WPARAM w, LPARAM l);

// Tree, texts, class.
HWND GetParent(HWND h);
HWND SetParent(HWND h, HWND parent);
// GA_PARENT: the parent of a child window; GA_ROOT: the top-level window of h
// (h itself when it is top-level).
enum : UINT { GA_PARENT = 1, GA_ROOT = 2 };
HWND GetAncestor(HWND h, UINT flags);
int GetWindowTextA(HWND h, char* buf, int size);  // cut at a character boundary
int GetWindowTextLengthA(HWND h);
BOOL SetWindowTextA(HWND h, const char* text);
int GetClassNameA(HWND h, char* buf, int size);

// Geometry. Window rectangles of children are relative to the parent's client
// area in SetWindowPos and MoveWindow, and in screen pixels from GetWindowRect.
// Zero-size and off-screen children are legal.
BOOL GetClientRect(HWND h, RECT* r);
BOOL GetWindowRect(HWND h, RECT* r);
// The frame round a top-level window: a window here is its client area, and
// the window system's frame lies outside it, a border of the same width on
// every side of a window that is neither a child nor WS_POPUP, whatever its
// other styles. Grows r, a client rectangle, to the outer rectangle a window
// of these styles has round it. The flag for a menu adds nothing: a form's
// menu bar lies inside its window.
BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL menu, DWORD ex_style);
BOOL ClientToScreen(HWND h, POINT* p);
BOOL ScreenToClient(HWND h, POINT* p);
// Sends WM_WINDOWPOSCHANGED synchronously, and only when position, size or
// visibility changed. The uncovered part of the parent is invalidated (erase),
// and a resized window keeps its surface's top-left content and is invalidated
// whole.
BOOL SetWindowPos(HWND h, HWND insert_after, int x, int y, int w, int hgt, UINT flags);
BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint);
// A top-level window that comes up, unless shown with SW_SHOWNA or
// SW_SHOWNOACTIVATE, minimized or of WS_EX_NOACTIVATE, is activated too.
BOOL ShowWindow(HWND h, int cmd);
// Visible when the window and all its ancestors are shown.
BOOL IsWindowVisible(HWND h);
BOOL IsIconic(HWND h);
BOOL EnableWindow(HWND h, BOOL enable);
BOOL IsWindowEnabled(HWND h);
BOOL BringWindowToTop(HWND h);

// Painting.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when WM_ERASEBKGND did not erase
  RECT rcPaint;
};
BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase);  // null rect: the whole client
BOOL ValidateRect(HWND h, const RECT* r);
BOOL GetUpdateRect(HWND h, RECT* r, BOOL erase);
// Sends WM_ERASEBKGND when an erase is pending; the DC is clipped to the update
// region, which becomes empty.
HDC BeginPaint(HWND h, PAINTSTRUCT* ps);
BOOL EndPaint(HWND h, const PAINTSTRUCT* ps);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND h);
// One lock at a time: while h is locked, its tree is not flushed to the screen;
// LockWindowUpdate(0) unlocks and flushes everything.
BOOL LockWindowUpdate(HWND h);

// Capture: every mouse message goes to the capture window until ReleaseCapture,
// even after the button is up and without a press, with coordinates relative to
// it (negative outside). ReleaseCapture also ends the window system's implicit
// grab of a held button.
HWND SetCapture(HWND h);
BOOL ReleaseCapture();
HWND GetCapture();

// Focus: WM_KILLFOCUS to the old window (wParam = new) before WM_SETFOCUS to the
// new one (wParam = old); 0 stands for no window.
HWND SetFocus(HWND h);
HWND GetFocus();
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND h);

// Top-level windows: EnumWindows walks them front to back.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM l);
// Finds a top-level window by caption (class null) or by class and caption.
HWND FindWindowA(const char* class_name, const char* caption);
