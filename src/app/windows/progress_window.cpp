#include "app/windows/progress_window.h"

#include "base/edition.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "app/windows/tool_form.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {

namespace {

class c_progress_window : public c_progress_view {
public:
  c_progress_window() : form_(new_tool_form()) {
    form_->SetToolWindowBorder();
    form_->Position = poScreenCenter;
    label_ = new TLabel(form_.get());
    label_->SetParent(form_.get());
    label_->SetBounds(16, 20, 298, 16);
    bar_ = new TProgressBar(form_.get());
    bar_->SetParent(form_.get());
    bar_->SetBounds(16, 52, 298, 20);
    form_->Show();
    // The frame is known once the window shows.
    form_->SetClientWidth(330);
    form_->SetClientHeight(100);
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

private:
  // Reading runs on the GUI thread with no messages handled; the window goes
  // with the reader, never through a deferred close.
  std::unique_ptr<TToolForm> form_;
  TLabel* label_;
  TProgressBar* bar_;
};

class c_app_progress_ui : public c_progress_ui {
public:
  std::unique_ptr<c_progress_view> create_progress_view() override {
    return std::make_unique<c_progress_window>();
  }
  void message_box(const std::string& text, const std::string& caption) override {
    c_modal_topmost modal;
    Application->MessageBox(text, caption.empty() ? std::string(edition().english_title) : caption, MB_OK);
  }
};

}  // namespace

std::unique_ptr<c_progress_ui> make_progress_ui() { return std::make_unique<c_app_progress_ui>(); }

}  // namespace paint
