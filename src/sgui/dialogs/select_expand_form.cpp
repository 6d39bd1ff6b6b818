/*
 * Two public entries share one modal run that differs by title and label, with a fresh form for
 * each showing.
 */
#include "sgui/dialogs/select_expand_form.h"

#include <memory>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/dialogs/number_field.h"

namespace sgui {

int c_select_expand_form::run_expand() { return run("選択範囲を拡張", "拡張量"); }

int c_select_expand_form::run_contract() { return run("選択範囲を縮小", "縮小量"); }

int c_select_expand_form::run(const char* title, const char* label) {
  auto b = std::make_unique<TSelectExpandFormObject>();
  b->form->SetCaption(title);
  b->amount_label->SetCaption(label);
  const int result = show_modal(b->form);
  // The text is read just on 1, so cancelling over an unreadable field raises nothing and amount
  // keeps its earlier value.
  if (result == 1) amount = field_int(b->amount_edit->Text(), label);
  return result;
}

}  // namespace sgui
