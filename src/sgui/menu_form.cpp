#include "sgui/menu_form.h"

#include "base/layout_config.h"
#include "sgui/main_menu_maker.h"
#include "sgui/placement.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

const char* const kPrefix = "main_form";

}  // namespace

TMenuForm::TMenuForm(TComponent* owner) : TForm(owner) {
  SetCaption("MenuForm");
  SetClientWidth(662);
  SetClientHeight(36);
  SetFormStyle(fsStayOnTop);
  paint::forward_window_keys(this);
}

void TMenuForm::CreateMenu() {
  if (paint::c_main_menu_maker* maker = paint::get_main_menu_maker()) maker->create_menu(this, 0);
}

void TMenuForm::RestorePlacement() { LoadPlacement(paint::get_layout_config_file()); }

void TMenuForm::StorePlacement() { SavePlacement(paint::get_layout_config_file()); }

void TMenuForm::SavePlacement(paint::c_config_file* settings) {
  if (settings) save_placement(*settings, this, kPrefix, ".form_left", ".form_top", ".form_width", ".form_height");
}

void TMenuForm::LoadPlacement(paint::c_config_file* settings) {
  if (settings) load_placement(*settings, this, kPrefix, ".form_left", ".form_top", ".form_width", ".form_height");
}

}  // namespace sgui
