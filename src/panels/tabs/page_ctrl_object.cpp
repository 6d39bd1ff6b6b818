/*
 * Passes the page panel's buttons and notebook list on to the command UI as page turns and
 * notebook openings. The three controls share PageInput, while the export sliders are bound
 * straight to their parameters.
 */
#include "panels/tabs/page_ctrl_object.h"

#include <string>

#include "app/paint_app.h"
#include "base/text/string_list.h"
#include "commands/handlers/command_ui.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/param_binding.h"
#include "sgui/widgets/slider.h"

namespace paint {

TPageCtrlObject::TPageCtrlObject() {
  prev_button->SetCaption("<");
  next_button->SetCaption(">");
  prev_button->OnClick = [this](TObject* s) { PageInput(s); };
  next_button->OnClick = [this](TObject* s) { PageInput(s); };
  page_slider->SetVisible(false);
  bind_slider_to_param(html_scale_slider, 30409);
  bind_slider_to_param(html_width_slider, 30410);
  bind_slider_to_param(html_height_slider, 30411);
  const c_paint_app* app = get_app();
  // The book list is read only here, so names added to it later do not reach an existing panel.
  if (app && app->book_list) {
    for (int i = 0; i < app->book_list->count(); ++i) book_list->AddItem(app->book_list->get(i), 0);
  } else {
    for (int i = 1; i <= 8; ++i) book_list->AddItem((i < 10 ? "book0" : "book") + std::to_string(i), 0);
  }
  book_list->OnChange = [this](TObject* s) { PageInput(s); };
  // Comes after the items are added, since the open notebook is matched against their text.
  if (const std::string open = command_ui().notebook_name(); !open.empty()) book_list->SelectText(open);
}

void TPageCtrlObject::PageInput(TObject* sender) {
  // The sender's pointer decides the action. A notebook is opened by its caption, because the
  // items all carry tag 0.
  if (sender == next_button) command_ui().next_page();
  else if (sender == prev_button) command_ui().prev_page();
  else if (sender == book_list) command_ui().open_notebook(book_list->selected_caption, -1);
}

}  // namespace paint
