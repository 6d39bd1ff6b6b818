// The script console: a window where the user types statements and runs them
// with "実行"; compiler messages and puts output land in its lower memo. A
// line beside the button tells that Escape stops a script that runs on.
#pragma once

#include <memory>

#include "platform/gui/vcl/forms.h"
#include "script/script_host.h"

class TButton;
class TLabel;
class TMemo;
class TPanel;

namespace paint::kas {

class TScriptForm : public TForm {
public:
  TScriptForm(TComponent* owner, n_angel_script& host);

  // Appends a line to the output memo.
  void add_line(const std::string& text);
  // The help line beside the button.
  static constexpr const char* help_text = "Esc キー: 実行中のスクリプトを中断";
  // The "実行" button: runs the script memo's text as a new console module.
  void RunClick(TObject* sender);

  TPanel* top_panel = nullptr;
  TButton* run_button = nullptr;
  TLabel* help_label = nullptr;
  TMemo* script_memo = nullptr;
  TMemo* output_memo = nullptr;

private:
  n_angel_script& host_;
};

// The console window as the host's console (closing it only hides it).
std::unique_ptr<c_script_console> make_script_form(n_angel_script& host);

}  // namespace paint::kas
