// The GUI session, the message loop, the idle step and timers.
//
// The loop is ours, around the window system's event processing: input is
// turned into messages as it arrives and queued with posted messages in one
// FIFO. A message is taken in this order: queued (posted and input, in arrival
// order), then WM_PAINT for a window with a non-empty update region, then
// WM_TIMER for a timer that has fired (at most one pending per timer). While a
// modal box or dialog is up, queued drops wait their turn (modal.h).
//
// The application's message hook sees every queued message before dispatch and
// may mark it handled. The idle hook runs each time the queue is found empty,
// including after every single handled message; it runs again at once while it
// leaves done false, otherwise the loop waits for the next event. Modal forms run
// the same loop with idle; system-style modal loops (menus, message boxes, file
// dialogs) run it without idle, while timers and paints still go on. Never use
// the window system's own exec() loops for these.
#pragma once

#include <functional>

#include "platform/gui/gui_types.h"

// Starts the window system (once per process): device pixel ratio 1, the font
// substitutions for the program's face names. Tests run it under the offscreen
// platform. The session ends with gui_shutdown or at exit.
void gui_init(int& argc, char** argv);
void gui_init();  // no arguments
bool gui_is_running();
void gui_shutdown();

// Win32 queue functions.
BOOL PeekMessageA(MSG* m, HWND filter, UINT min, UINT max, UINT remove);
BOOL GetMessageA(MSG* m, HWND filter, UINT min, UINT max);  // FALSE for WM_QUIT
BOOL TranslateMessage(const MSG* m);  // characters are queued with their key already
LRESULT DispatchMessageA(const MSG* m);
BOOL WaitMessage();
void PostQuitMessage(int code);
// The clock (timeGetTime) reading taken when the last retrieved message was
// received or posted.
DWORD GetMessageTime();
DWORD GetMessagePos();  // screen point of the last retrieved message, packed x | y << 16

// Timers. With a window, (window, id) names the timer and setting it again
// restarts it; without one, a fresh id is returned and the caller's is ignored.
// WM_TIMER carries the id in wParam and the callback in lParam; DispatchMessageA
// calls the callback (hwnd, WM_TIMER, id, time) when there is one.
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND h, UINT_PTR id);

namespace paint {

// The application's hooks (Application.OnMessage and OnIdle).
using message_hook = std::function<void(MSG& msg, bool& handled)>;
using idle_hook = std::function<void(bool& done)>;
void set_message_hook(message_hook hook);
void set_idle_hook(idle_hook hook);
// The application became active (another application gave it the focus) or
// inactive (Application.OnActivate and OnDeactivate).
using activation_hook = std::function<void(bool active)>;
void set_activation_hook(activation_hook hook);
bool application_active();

// Takes one queued message, gives it to the message hook and, unless handled,
// dispatches it. False when nothing was waiting. WM_QUIT is returned in
// quit_code (when given) and not dispatched.
bool process_message(bool* quit = nullptr, int* quit_code = nullptr);
// One turn of the application loop: a message, or else the idle step (when
// run_idle) and, once idle is done, a wait for the next event.
void handle_message(bool run_idle = true, bool* quit = nullptr, int* quit_code = nullptr);
// Runs turns until keep_going() is false or WM_QUIT arrives (then true, and the
// quit is posted again so that the outer loop sees it too).
bool run_message_loop(const std::function<bool()>& keep_going, bool run_idle = true);
// Runs the idle hook once (done as it left it).
bool run_idle_step();

// Handles everything that is waiting without idle and without blocking; for
// tests and for code that must let the screen catch up.
void pump_messages();

}  // namespace paint
