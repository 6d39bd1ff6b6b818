// The custom panel dialog: which controls one of the four custom panel
// windows holds, as a text of keywords each followed by a space ("layer
// channel color "). The caller gives the existing panels' contents and
// rebuilds the chosen panel from the result (or removes it when empty).
#pragma once

#include <memory>
#include <string>

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class TCreateCustomFormObject;

class c_create_custom_form : public c_gene_form {
public:
  // The page box shows only in the notebook edition.
  explicit c_create_custom_form(bool notebook_edition = false);
  ~c_create_custom_form() override;

  // Lists "custom1" to "custom4", starts on custom1; on 1 contents holds the
  // checked boxes' keywords in their fixed order and chosen_panel the chosen
  // list entry.
  int run();
  // Ticks each box whose keyword occurs anywhere in the text.
  void check_contents(const std::string& text);
  // The panel list's change handler: the chosen panel's contents when it
  // exists, else every box cleared.
  void PanelChosen();

  std::unique_ptr<TCreateCustomFormObject> builder;
  std::string contents;
  std::string chosen_panel;
  // Custom panels 1 to 4: whether each exists and what it holds.
  bool panel_exists[4] = {false, false, false, false};
  std::string panel_contents[4];
};

}  // namespace sgui
