// The progress window of the document readers and writers, on a small
// progress interface so that files can be read with no GUI at all.
//
// PsdForm keeps the caption, label, range and position itself and shows them
// through a c_progress_view when the process has a c_progress_ui service (the
// GUI adds one that makes a 330 × 100 tool form with a label and a bar; tests
// add a recording one). Without that service nothing is shown.
//
// A reader's window also has a Cancel button: the reader asks now and then
// (check_cancel) and, once the user pressed it, closes the window at once
// and stops with c_open_cancelled, letting go of everything it had read.
// Reading runs on the GUI thread, so asking is also when the window handles
// its input and paints; the program's other windows take no input meanwhile.
//
// Filled in the program by c_app_progress_ui and c_progress_window
// (app/windows/progress_window.cpp); publish_app (app/paint_app.cpp) adds the first.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace paint {

// The user stopped the reading of a file at its progress window. The reader
// has deleted what it read; opening ends without a picture and without a
// message.
class c_open_cancelled : public std::exception {
public:
  const char* what() const noexcept override { return "cancelled"; }
};

class c_progress_view {
public:
  virtual ~c_progress_view() = default;
  virtual void set_caption(const std::string& text) = 0;
  virtual void set_label(const std::string& text) = 0;
  virtual void set_range(int min, int max) = 0;
  virtual void set_position(int position) = 0;
  // part: 0 the whole form, 1 the label, 2 the bar.
  virtual void repaint(int part) = 0;
  // Lets the window handle the input waiting for it; true once the user asked
  // to stop (its Cancel button, Esc, its close box). A writer's window has no
  // Cancel and answers false.
  virtual bool cancel_requested() = 0;
};

// What the readers need of the user interface; a process service.
class c_progress_ui {
public:
  virtual ~c_progress_ui() = default;
  // A new progress window, shown from now until it is destroyed; a reader's
  // has a Cancel button and keeps the other windows from input meanwhile.
  virtual std::unique_ptr<c_progress_view> create_progress_view(bool reading) = 0;
  // A modal message with one OK button.
  virtual void message_box(const std::string& text, const std::string& caption) = 0;
};

class PsdForm {
public:
  // A writer's window: shown at once, without Cancel.
  PsdForm();
  // A reader's window, with Cancel: shown at once, or (show_after_ms > 0)
  // only by a check_cancel once that many milliseconds have passed, so that
  // a file read in less shows no window at all.
  struct reading_t {};
  static constexpr reading_t reading{};
  explicit PsdForm(reading_t, int show_after_ms = 0);
  PsdForm(const PsdForm&) = delete;
  PsdForm& operator=(const PsdForm&) = delete;
  ~PsdForm();

  void set_caption(const std::string& text);
  void set_label(const std::string& text);
  const std::string& get_label() const { return label_; }
  void set_min(int value);
  void set_max(int value);
  void set_position(int value);
  int get_position() const { return position_; }
  void repaint();
  void repaint_label();
  void repaint_bar();
  // A reader's: at most every few dozen milliseconds, shows the window once
  // it is due and lets it handle its input; once the user asked to stop,
  // closes the window and throws c_open_cancelled. Nothing for a writer's
  // window or without a GUI.
  void check_cancel();
  // The same whatever the time since the last ask: the last one before what
  // was read is shown, so that a Cancel pressed up to then is answered.
  void check_cancel_now();
  // Whether the window is on screen (a late one shows at a check).
  bool shown() const { return view_ != nullptr; }

private:
  void show();

  std::unique_ptr<c_progress_view> view_;  // null without a GUI, and until a late window shows
  bool reading_ = false;
  bool pending_ = false;  // a late window not shown yet
  uint32_t started_ = 0, show_after_ = 0, last_check_ = 0;
  std::string caption_;
  std::string label_;
  int min_ = 0, max_ = 100, position_ = 0;
};

// Shows a message through the process's progress UI; without one it goes to
// the debug log.
void show_file_message(const std::string& text, const std::string& caption);

}  // namespace paint
