#include "sgui/korvel_paint_form.h"

#include <string>

#include "base/layout_config.h"
#include "sgui/placement.h"

namespace sgui {

namespace {

std::string kvform_prefix(int n) { return "kvform[" + std::to_string(n) + "]"; }
std::string main_form_prefix(int n) { return "main_form[" + std::to_string(n) + "]"; }

}  // namespace

TKorvelPaintForm::TKorvelPaintForm(TComponent* owner) : TForm(owner) {
  SetCaption("KorvelPaintForm");
  SetClientWidth(648);
  SetClientHeight(428);
}

void TKorvelPaintForm::LoadLayout() {
  if (paint::c_config_file* layout = paint::get_layout_config_file())
    load_placement(*layout, this, kvform_prefix(window_index), ".left", ".top", ".width", ".height");
}

void TKorvelPaintForm::SaveLayout() {
  paint::c_config_file* layout = paint::get_layout_config_file();
  if (placement_enabled && layout)
    save_placement(*layout, this, kvform_prefix(window_index), ".left", ".top", ".width", ".height");
}

void TKorvelPaintForm::SavePlacement(paint::c_config_file* settings) {
  if (placement_enabled && settings)
    save_placement(*settings, this, main_form_prefix(window_index), ".form_left", ".form_top", ".form_width",
                   ".form_height");
}

void TKorvelPaintForm::LoadConfig(paint::c_config_file* settings) {
  if (settings)
    load_placement(*settings, this, main_form_prefix(window_index), ".form_left", ".form_top", ".form_width",
                   ".form_height");
}

}  // namespace sgui
