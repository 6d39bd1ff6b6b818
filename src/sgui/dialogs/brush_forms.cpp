/*
 * Shows two modal dialogs that edit a brush set or a brush in place. Each run builds a fresh form
 * object, copies the target's texts into its fields and waits in show_modal. The texts go back
 * into the target only when the result is 1, so any other result leaves the target as it was. The
 * form object belongs to run and goes when run returns, so the fields must be read before that.
 */
#include "sgui/dialogs/brush_forms.h"

#include <memory>

#include "brush/record/brush.h"
#include "brush/record/brush_set.h"
#include "brush/ports/color_mgr.h"
#include "picture/cpicture.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

void ok_and_cancel_keys(TButton* ok, TButton* cancel) {
  ok->Default = true;
  cancel->Cancel = true;
}

}  // namespace

int c_brush_set_form::run(paint::c_brush_set* set) {
  if (!set) return 2;
  auto b = std::make_unique<TBrushSetFormObject>();
  b->tool_combo->SetText(set->tool);
  b->name_edit->SetText(set->name);
  ok_and_cancel_keys(b->ok_button, b->cancel_button);
  b->form->SetActiveControl(b->name_edit);
  const int result = show_modal(b->form);
  if (result == 1) {
    set->name = b->name_edit->Text();
    set->tool = b->tool_combo->Text();
  }
  return result;
}

int c_custom_brush_form::run(paint::c_brush* brush, const std::string& default_name) {
  if (!brush) return 2;
  auto b = std::make_unique<TCustomBrushFormObject>();

  b->layer_combo->Items()->Clear();
  paint::c_sgui_host* host = paint::get_sgui_host();
  if (paint::CPicture* picture = host ? host->active_picture() : nullptr) {
    // Counts down from the highest index: three layers are listed as 2, 1, 0. Without a host or an
    // active picture the list stays empty.
    for (int i = picture->get_layer_count() - 1; i >= 0; --i) {
      paint::Layer* layer = picture->get_layer(i);
      if (layer && !layer->is_folder_end()) b->layer_combo->Items()->Add(paint::get_layer_name(layer));
    }
  }
  b->layer_combo->SetText(brush->layer);

  const Rgb c = paint::get_select_color();
  b->color_combo->Items()->Clear();
  b->color_combo->Items()->Add(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
  b->color_combo->SetText(brush->color);

  b->tool_combo->SetText(brush->tool);
  // The default name is only shown here; the brush takes it, or what the user made of it, when the
  // result is 1.
  b->name_edit->SetText(brush->name.empty() ? default_name : brush->name);
  ok_and_cancel_keys(b->ok_button, b->cancel_button);
  b->form->SetActiveControl(b->name_edit);

  const int result = show_modal(b->form);
  if (result == 1) {
    brush->name = b->name_edit->Text();
    brush->tool = b->tool_combo->Text();
    brush->layer = b->layer_combo->Text();
    brush->color = b->color_combo->Text();
  }
  return result;
}

}  // namespace sgui
