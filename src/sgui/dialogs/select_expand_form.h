// The selection expand and contract dialog: one pixel amount. The expand and
// contract commands share one dialog object, and so one remembered place.
#pragma once

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class c_select_expand_form : public c_gene_form {
public:
  c_select_expand_form() : c_gene_form("select_expand_dialog") {}

  // Each returns the modal result; on 1 the amount field's number is in
  // amount (a field that is no whole number raises EConvertError asking for
  // one, number_field.h).
  int run_expand();
  int run_contract();

  int amount = 0;

private:
  int run(const char* title, const char* label);
};

}  // namespace sgui
