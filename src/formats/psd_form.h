// The progress window of the document readers and writers, on a small
// progress interface so that files can be read with no GUI at all.
//
// PsdForm keeps the caption, label, range and position itself and shows them
// through a c_progress_view when the process has a c_progress_ui service (the
// GUI adds one that makes a 330 × 100 tool form with a label and a bar; tests
// add a recording one). Without that service nothing is shown.
//
// Filled in the program by c_app_progress_ui and c_progress_window
// (app/windows/progress_window.cpp); publish_app (app/paint_app.cpp) adds the first.
#pragma once

#include <memory>
#include <string>

namespace paint {

class c_progress_view {
public:
  virtual ~c_progress_view() = default;
  virtual void set_caption(const std::string& text) = 0;
  virtual void set_label(const std::string& text) = 0;
  virtual void set_range(int min, int max) = 0;
  virtual void set_position(int position) = 0;
  // part: 0 the whole form, 1 the label, 2 the bar.
  virtual void repaint(int part) = 0;
};

// What the readers need of the user interface; a process service.
class c_progress_ui {
public:
  virtual ~c_progress_ui() = default;
  // A new progress window, shown from now until it is destroyed.
  virtual std::unique_ptr<c_progress_view> create_progress_view() = 0;
  // A modal message with one OK button.
  virtual void message_box(const std::string& text, const std::string& caption) = 0;
};

class PsdForm {
public:
  PsdForm();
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

private:
  std::unique_ptr<c_progress_view> view_;  // null without a GUI
  std::string caption_;
  std::string label_;
  int min_ = 0, max_ = 100, position_ = 0;
};

// Shows a message through the process's progress UI; without one it goes to
// the debug log.
void show_file_message(const std::string& text, const std::string& caption);

}  // namespace paint
