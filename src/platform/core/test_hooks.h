// One registry of the values a test injects into the platform layer.
//
// Set a slot before anything that reads it starts (threads, views, timers);
// scoped_test_hooks puts every slot back when a test ends. An empty slot means
// "ask the system". The program never sets any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/sysinfo.h"
#include "platform/core/win_types.h"

namespace paint {

class sound_output;

// The steps of writing a file that a test can make fail: a write into an open
// file, its sync to the disk, a hard link, a copy, and a rename over a target.
enum class file_step { write, sync, link, copy, rename };

// A message box as it was asked for.
struct message_box_call {
  std::string text;
  std::string caption;
  unsigned flags;
};

// An open (save false) or save dialog as it was asked for.
struct file_dialog_call {
  bool save;
  std::string title;
  std::string filter;
  int filter_index;
  std::string initial_dir;
  std::string default_ext;
  std::string file_name;
  unsigned options;
};

struct test_hooks_t {
  // --- core values -----------------------------------------------------------
  // Milliseconds for timeGetTime (and the GUI's message time, which uses the
  // same clock).
  std::function<std::uint32_t()> clock;
  // The answer of GlobalMemoryStatus.
  std::function<MEMORYSTATUS()> memory_status;
  // Processors to report; 0 asks the system.
  int processor_count = 0;
  // The program folder (get_kv_dir), without a trailing separator; "" asks the
  // system.
  std::string program_folder;
  // Seeds each thread's rand() and rand31() start from, until srand/srand31.
  std::uint32_t rand_seed = 1;
  std::uint32_t rand31_seed = 1;
  // Receives every OutputDebugString text instead of the default sink.
  std::function<void(std::string_view)> debug_sink;
  // Most bytes kv_alloc keeps live at once before it throws kv_bad_alloc;
  // 0 means no cap.
  std::size_t alloc_cap = 0;
  // Asked before each file step with the path it works on (the file written
  // or synced, the link's or copy's new name, the rename's source); true makes
  // the step fail as the system would (a short write, a failed sync, no link,
  // no copy, no rename).
  std::function<bool(file_step step, std::string_view path)> fail_file_step;

  // --- devices ---------------------------------------------------------------
  // Receives every PlaySound call (the path, "" for a stop; whether it was
  // synchronous) in place of playing anything.
  std::function<void(std::string_view path, bool sync)> sound_sink;
  // Makes the output each sound plays into, in place of the ALSA device.
  std::function<std::unique_ptr<sound_output>()> sound_device;
  // How long a synchronous sound may overrun its length before the caller
  // stops waiting; below 0 means the normal second.
  int sound_sync_margin_ms = -1;
  // (The tablet packet injector is in wintab.h: packets and proximity changes
  // go straight into the tablet contexts.)

  // --- GUI half --------------------------------------------------------------
  // (The key-state table is set directly: paint::set_key_down, key_state.h.)
  // Whether the keyboard itself has the key down (1 or 0; -1: it cannot be
  // asked), in place of asking the window system (the key watch of
  // platform/gui/key_watch.h asks it while the message loop does not turn).
  std::function<int(int vk)> keyboard_key_down;
  // GetCursorPos, in screen pixels.
  std::function<POINT()> cursor_pos;
  // The primary screen and the virtual screen (the union of all screens); with
  // them set, the primary screen is the only monitor.
  std::function<RECT()> primary_screen;
  std::function<RECT()> virtual_screen;
  // The screens of paint::screen_rects, primary first, in place of those two
  // (a desktop whose screens leave holes in their bounding rectangle).
  std::function<std::vector<RECT>()> screens;
  // One screen pixel as 0x00BBGGRR; false means "no pixel".
  std::function<bool(int x, int y, DWORD* colour)> screen_pixel;
  // Answers a message box in place of showing it (the IDOK, IDYES ... value).
  std::function<int(const message_box_call&)> message_box;
  // Answers an open or save dialog: sets the chosen name and the 1-based
  // filter index and returns what Execute returns.
  std::function<bool(const file_dialog_call&, std::string& file_name, int& filter_index)> file_dialog;
  // Without that answer: shows the toolkit's own open or save dialog, also on
  // a platform with no screen, and runs this once the dialog is open (it is
  // the active modal widget then; the test closes it).
  std::function<void()> file_dialog_open;
  // Receives ShellExecute's operation and file in place of the desktop.
  std::function<void(const std::string& operation, const std::string& file)> shell_execute;
  // The next N 2-D drawing frames (platform/gui/paint2d.h) report a failed
  // end, as a lost drawing device would.
  int failing_frames = 0;
  // What was asked, in order, whether or not a hook answered.
  std::vector<message_box_call> message_box_log;
  std::vector<file_dialog_call> file_dialog_log;
};

// The process-wide registry (one copy, in the shared core library).
test_hooks_t& test_hooks();

// Whether the test hooks make this file step fail.
bool file_step_fails(file_step step, std::string_view path);

// Saves the whole registry and restores it on destruction.
class scoped_test_hooks {
public:
  scoped_test_hooks() : saved_(test_hooks()) {}
  ~scoped_test_hooks() { test_hooks() = saved_; }
  scoped_test_hooks(const scoped_test_hooks&) = delete;
  scoped_test_hooks& operator=(const scoped_test_hooks&) = delete;

private:
  test_hooks_t saved_;
};

}  // namespace paint
