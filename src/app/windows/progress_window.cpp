#include "app/windows/progress_window.h"

#include <vector>

#include "base/edition.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"
#include "platform/gui/modal.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "app/windows/tool_form.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/window.h"

namespace paint {

namespace {

class c_progress_window : public c_progress_view {
public:
  explicit c_progress_window(bool reading) : form_(new_tool_form()) {
    form_->SetToolWindowBorder();
    form_->Position = poScreenCenter;
    label_ = new TLabel(form_.get());
    label_->SetParent(form_.get());
    label_->SetBounds(16, 20, 298, 16);
    bar_ = new TProgressBar(form_.get());
    bar_->SetParent(form_.get());
    bar_->SetBounds(16, 52, 298, 20);
    if (reading) {
      cancel_ = new TButton(form_.get());
      cancel_->SetParent(form_.get());
      cancel_->SetCaption("Cancel");
      cancel_->SetBounds(239, 88, 75, 25);
      cancel_->Cancel = true;  // Esc
      cancel_->OnClick = [this](TObject*) { asked_ = true; };
      // Closing the window asks to stop too; it goes with the reader.
      form_->OnClose = [this](TObject*, TCloseAction& action) {
        asked_ = true;
        action = caNone;
      };
      // As a modal window: the reader handles messages while it asks for
      // Cancel, and nothing else may start meanwhile (no command, no other
      // open, no closing of a window).
      for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (f != form_.get() && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
          disabled_.push_back(f->Handle());
          EnableWindow(f->Handle(), FALSE);
        }
      }
      // Nor from its own keys: a panel window hands its key presses to the
      // program's, whose commands would run inside the reader. Esc still
      // reaches Cancel; releases still go on, so that keys held as the read
      // began are let go.
      form_->OnKeyDown = nullptr;
    }
    form_->Show();
    // The frame is known once the window shows.
    form_->SetClientWidth(330);
    form_->SetClientHeight(reading ? 124 : 100);
    if (cancel_) cancel_->SetFocus();
  }
  ~c_progress_window() override {
    for (HWND h : disabled_)
      if (IsWindow(h)) EnableWindow(h, TRUE);
  }
  void set_caption(const std::string& text) override { form_->SetCaption(text); }
  void set_label(const std::string& text) override { label_->SetCaption(text); }
  void set_range(int min, int max) override {
    bar_->SetMin(min);
    bar_->SetMax(max);
  }
  void set_position(int position) override { bar_->SetPosition(position); }
  void repaint(int part) override {
    if (part == 2)
      bar_->Repaint();
    else if (part == 1)
      label_->Repaint();
    else
      form_->Repaint();
  }
  bool cancel_requested() override {
    if (!cancel_) return false;
    Application->ProcessMessages();
    return asked_;
  }

private:
  // The reader handles messages while the window is up: a file dropped
  // meanwhile waits for the window to go, as for any modal window.
  modal_scope modal_;
  // Reading runs on the GUI thread; the window goes with the reader, never
  // through a deferred close.
  std::unique_ptr<TToolForm> form_;
  TLabel* label_;
  TProgressBar* bar_;
  TButton* cancel_ = nullptr;  // a reader's
  bool asked_ = false;
  std::vector<HWND> disabled_;
};

class c_app_progress_ui : public c_progress_ui {
public:
  std::unique_ptr<c_progress_view> create_progress_view(bool reading) override {
    return std::make_unique<c_progress_window>(reading);
  }
  void message_box(const std::string& text, const std::string& caption) override {
    c_modal_topmost modal;
    Application->MessageBox(text, caption.empty() ? std::string(edition().english_title) : caption, MB_OK);
  }
};

}  // namespace

std::unique_ptr<c_progress_ui> make_progress_ui() { return std::make_unique<c_app_progress_ui>(); }

}  // namespace paint
