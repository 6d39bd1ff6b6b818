#include "sgui/dialogs/custom_grid_form.h"

#include <memory>
#include <string>

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "tools/grid.h"

namespace sgui {

namespace {

// The field's text as shown: the memo's lines end with a line break each,
// and the last one is not part of what the user typed.
std::string field_text(TMemo* memo) {
  std::string t = memo->Text();
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  return t;
}

}  // namespace

int c_custom_grid_form::run() {
  auto b = std::make_unique<TCustomGridFormObject>();
  b->pattern1_memo->SetText(paint::division_pattern_1);
  b->pattern2_memo->SetText(paint::division_pattern_2);
  const int result = show_modal(b->form);
  if (result == 1) {
    paint::division_pattern_1 = field_text(b->pattern1_memo);
    paint::division_pattern_2 = field_text(b->pattern2_memo);
  }
  return result;
}

}  // namespace sgui
