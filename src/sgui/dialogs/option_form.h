// The preferences dialog: the undo limit, the file history length, the brush
// count and maximum brush size, the tablet, cache and memory-packing switches,
// the navigator and main-window options, and the auto-fold flag of every
// panel window.
//
// The values go straight to their homes on OK: the live undo limit, the tool
// parameters, the main settings' "r010253" (the recent files kept) and the
// windows' flags. The maximum brush size slider is bound to its parameter and
// writes every move at once, so it takes effect even when the dialog is then
// cancelled; nothing else changes on Cancel. The sliders offer the dialog's
// own ranges (undo 5 to 100) beside the parameters' registered limits.
#pragma once

#include <memory>

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class TKVCheckBox;
class TOptionFormObject;

class c_option_form : public c_gene_form {
public:
  // Builds the form once for every showing: the fold group grows by two
  // boxes for panel windows 1 and 2.
  c_option_form();
  ~c_option_form() override;

  // Every control from the current settings; the caller runs it once before
  // run. The layer, colour, brush, navigator and panel windows are made first
  // when they do not exist; the custom windows' boxes are set only for those
  // that exist.
  void load_settings();
  // Shows the dialog; on 1 applies every value.
  int run();

  std::unique_ptr<TOptionFormObject> builder;
  TKVCheckBox* fold_panel1_check = nullptr;
  TKVCheckBox* fold_panel2_check = nullptr;
};

}  // namespace sgui
