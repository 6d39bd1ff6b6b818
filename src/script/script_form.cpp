#include "script/script_form.h"

#include "app/services/message_box.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint::kas {

TScriptForm::TScriptForm(TComponent* owner, n_angel_script& host) : TForm(owner), host_(host) {
  SetCaption("Script");
  SetWidth(800);
  SetHeight(600);
  top_panel = new TPanel(this);
  top_panel->SetParent(this);
  top_panel->SetHeight(20);
  top_panel->SetAlign(alTop);
  run_button = new TButton(top_panel);
  run_button->SetParent(top_panel);
  run_button->SetBounds(0, 0, 75, 20);
  run_button->SetCaption("実行");
  run_button->OnClick = [this](TObject* sender) { RunClick(sender); };
  help_label = new TLabel(top_panel);
  help_label->SetParent(top_panel);
  help_label->SetBounds(85, 3, 400, 14);
  help_label->SetCaption(help_text);
  output_memo = new TMemo(this);
  output_memo->SetParent(this);
  output_memo->SetHeight(150);
  output_memo->SetAlign(alBottom);
  output_memo->ReadOnly = false;
  script_memo = new TMemo(this);
  script_memo->SetParent(this);
  script_memo->SetAlign(alClient);
  script_memo->WantTabs = true;
  OnClose = [](TObject*, TCloseAction& action) { action = caHide; };
}

void TScriptForm::add_line(const std::string& text) { output_memo->Lines()->Add(text); }

void TScriptForm::RunClick(TObject*) {
  std::string text = script_memo->Text();
  // The memo's text ends with a line break; the wrapped line keeps the user's
  // first line as row 1 either way.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A program exception inside a script function ends the run; it is
  // reported as a command's would be.
  try {
    host_.run_console(text);
  } catch (...) {
    message_box("Unknown Error", MB_OK);
  }
}

namespace {

class c_form_console : public c_script_console {
public:
  explicit c_form_console(n_angel_script& host) : form_(std::make_unique<TScriptForm>(nullptr, host)) {}
  void add_line(const std::string& text) override { form_->add_line(text); }
  void show() override {
    form_->Show();
    form_->BringToFront();
  }

private:
  std::unique_ptr<TScriptForm> form_;
};

}  // namespace

std::unique_ptr<c_script_console> make_script_form(n_angel_script& host) {
  return std::make_unique<c_form_console>(host);
}

}  // namespace paint::kas
