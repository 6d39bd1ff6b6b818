#include "sgui/dialogs/gene_form.h"

#include <algorithm>

#include "base/settings/layout_config.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/placement.h"

namespace sgui {

namespace {

// Moves a stored place so that the whole form (or its top-left part, when it
// is larger than the desktop) lies on the virtual desktop, and onto a screen
// where the desktop has holes between its screens. No display leaves the
// place as stored.
void hold_on_screen(int& left, int& top, int width, int height) {
  const RECT desk = paint::virtual_desktop();
  if (desk.right <= desk.left || desk.bottom <= desk.top) return;
  left = int(std::max<long long>(desk.left, std::min<long long>(left, (long long)desk.right - width)));
  top = int(std::max<long long>(desk.top, std::min<long long>(top, (long long)desk.bottom - height)));
  // The size is the dialog's own, not the store's.
  fit_window_bounds(left, top, width, height, SIZE{width, height});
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
