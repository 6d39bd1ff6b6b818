// The base of every modal dialog: a name key, and showing a form modally where
// the dialog stood when it was last closed.
//
// Positions live in the layout settings under the name key followed by
// ".form_left" and ".form_top"; 2147483647 (the default) means never stored,
// and the form opens centred on the screen. The form's final place is written
// back whatever the result, so a cancelled dialog keeps its place too. Without
// a layout settings store the form opens centred and nothing is written.
//
// A stored place is held on the virtual screen: after a monitor went away a
// modal form off-screen would look like a hung program. A store holding only
// the left key opens centred.
//
// A dialog's run operation follows one order: check its target (2 and nothing
// shown when it is missing), build the form, fill it, show_modal, read the
// controls back on 1, free the form.
#pragma once

#include <string>

class TForm;

namespace sgui {

class c_gene_form {
public:
  explicit c_gene_form(std::string name) : name_(std::move(name)) {}
  virtual ~c_gene_form() = default;
  c_gene_form(const c_gene_form&) = delete;
  c_gene_form& operator=(const c_gene_form&) = delete;

  const std::string& name() const { return name_; }

  // Shows the form modally at the remembered place; the form's modal result
  // (1 OK, 2 Cancel). A null form gives 2 and shows and writes nothing.
  int show_modal(TForm* form);

private:
  const std::string name_;
};

// The "never stored" marker of a dialog position.
inline constexpr int kNoStoredPosition = 2147483647;

}  // namespace sgui
