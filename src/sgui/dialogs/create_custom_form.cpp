/*
 * Lets the user tick what a custom panel holds and turns the ticks into a text of keywords. A
 * single table pairs each box with its keyword and English caption, and serves both directions:
 * check_contents looks the keywords up in a text, run writes them out. The form object is made in
 * the constructor and kept as a member, so the ticks and the list can be reached by the change
 * handler while the dialog is open.
 */
#include "sgui/dialogs/create_custom_form.h"

#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"

namespace sgui {

namespace {

// The boxes in the order their keywords are written.
struct keyword_box {
  TKVCheckBox* TCreateCustomFormObjectBase::*box;
  const char* keyword;
  const char* english;
};

// No keyword may be part of another, since check_contents searches the text for each anywhere:
// "text" without its underscore would also be found in "texture_bitmap". Changing a keyword
// changes what existing contents tick.
constexpr keyword_box kBoxes[] = {
    {&TCreateCustomFormObjectBase::layer_check, "layer", "layer"},
    {&TCreateCustomFormObjectBase::channel_check, "channel", "channel"},
    {&TCreateCustomFormObjectBase::brush_check, "brush1", "brush"},
    {&TCreateCustomFormObjectBase::brush_set_check, "brush_set", "brush set"},
    {&TCreateCustomFormObjectBase::color_check, "color", "color"},
    {&TCreateCustomFormObjectBase::navi_check, "navi", "navigator"},
    {&TCreateCustomFormObjectBase::tool_option_check, "tool_option", "tool option"},
    {&TCreateCustomFormObjectBase::brush_bitmap_check, "brush_bitmap", "brush image"},
    {&TCreateCustomFormObjectBase::texture_check, "texture_bitmap", "texture"},
    {&TCreateCustomFormObjectBase::keys_check, "keys", "key"},
    {&TCreateCustomFormObjectBase::text_check, "text_", "text"},
    {&TCreateCustomFormObjectBase::ruler_check, "ruler", "ruler"},
    {&TCreateCustomFormObjectBase::page_check, "page", "page"},
};

}  // namespace

c_create_custom_form::c_create_custom_form(bool notebook_edition)
    : c_gene_form("custom_form"), builder(std::make_unique<TCreateCustomFormObject>()) {
  builder->ruler_check->SetVisible(true);
  // A hidden page box still takes part in the loops over the table, so "page" in a panel's
  // contents ticks it and is written out again.
  builder->page_check->SetVisible(notebook_edition);
  if (paint::ui_language_english())
    for (const keyword_box& k : kBoxes) ((*builder).*k.box)->SetCaption(k.english);
}

// Defined here, where the form object's type is complete, because the header only declares it and
// the unique_ptr must delete it.
c_create_custom_form::~c_create_custom_form() = default;

int c_create_custom_form::run() {
  TMenuList* list = builder->panel_list;
  for (int i = 1; i <= 4; ++i) list->AddItem("custom" + std::to_string(i), i);
  list->OnChange = [this](TObject*) { PanelChosen(); };
  list->SelectText("custom1");
  // Ticks the boxes for custom1 directly, so the start does not depend on SelectText calling the
  // handler.
  check_contents(panel_exists[0] ? panel_contents[0] : std::string());
  const int result = show_modal(builder->form);
  if (result != 1) return result;
  for (const keyword_box& k : kBoxes)
    if (((*builder).*k.box)->checked) contents += std::string(k.keyword) + " ";
  chosen_panel = list->selected_caption;
  return 1;
}

void c_create_custom_form::check_contents(const std::string& text) {
  for (const keyword_box& k : kBoxes) ((*builder).*k.box)->SetChecked(text.find(k.keyword) != std::string::npos);
}

void c_create_custom_form::PanelChosen() {
  // The tags given in run are 1 to 4 and the arrays start at 0, so custom3 reads element 2. A tag
  // outside that range clears the boxes.
  const int n = builder->panel_list->selected_tag;
  const bool exists = n >= 1 && n <= 4 && panel_exists[n - 1];
  check_contents(exists ? panel_contents[n - 1] : std::string());
}

}  // namespace sgui
