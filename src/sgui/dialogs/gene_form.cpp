#include "sgui/dialogs/gene_form.h"

#include <algorithm>

#include "base/layout_config.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/forms.h"

namespace sgui {

namespace {

// Moves a stored place so that the whole form (or its top-left part, when it
// is larger than the screen) lies on the virtual screen. An empty virtual
// screen (no display) leaves the place as stored.
void hold_on_screen(int& left, int& top, int width, int height) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (vw <= 0 || vh <= 0) return;
  left = std::max(vx, std::min(left, vx + vw - width));
  top = std::max(vy, std::min(top, vy + vh - height));
}

}  // namespace

int c_gene_form::show_modal(TForm* form) {
  if (!form) return 2;
  paint::c_layout_config* store = paint::get_layout_config_file();
  const std::string left_key = name_ + ".form_left", top_key = name_ + ".form_top";
  int left = kNoStoredPosition, top = kNoStoredPosition;
  if (store) {
    left = store->get_int(left_key, kNoStoredPosition);
    top = store->get_int(top_key, kNoStoredPosition);
  }
  if (left == kNoStoredPosition || top == kNoStoredPosition) {
    form->Position = poScreenCenter;
  } else {
    hold_on_screen(left, top, form->Width(), form->Height());
    form->Position = poDesigned;
    form->SetLeft(left);
    form->SetTop(top);
  }
  const int result = form->ShowModal();
  if (store) {
    store->set_int(left_key, form->Left());
    store->set_int(top_key, form->Top());
  }
  return result;
}

}  // namespace sgui
