/*
 * Builds one layer row, places its parts and paints them onto a canvas supplied by the caller. The
 * constructor links each part back to the row, which is how the parts reach the layer. Arrange
 * derives their positions from the item size, the layer and the parts' own sizes, so it has to run
 * again when one of these changes; DrawTo paints with the positions it left.
 */
#include "sgui/layers/layer_ctrl.h"

#include "base/settings/ui_config.h"
#include "picture/layer.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/layers/layer_row_parts.h"

namespace sgui {

namespace {


}  // namespace

TLayerCtrl::TLayerCtrl(TComponent* owner) : TWinControl2(owner) {
  erase_background = false;
  focus_on_click = false;
  mouse_input = false;
  title = new TLayerTitle(this);
  visible_button = new TVisibleButton(this);
  thumbnail = new TLayerThumbnail(this);
  folder_button = new TLayerFolderButton(this);
  for (TLayerRowPart* part : {static_cast<TLayerRowPart*>(title), static_cast<TLayerRowPart*>(visible_button),
                              static_cast<TLayerRowPart*>(thumbnail), static_cast<TLayerRowPart*>(folder_button)}) {
    part->SetParent(this);
    part->row = this;
  }
  const int side = paint::get_ui_config_int("layer_visible_button_size", 16);
  visible_button->SetBounds(0, 0, side, side);
  Arrange();
}

paint::Pic* TLayerCtrl::GetPicture() const { return layer ? layer->picture : nullptr; }

// Works from left to right. For a 200 by 44 item, an unclipped layer, a 16-pixel button and a
// 42-pixel thumbnail, the button sits at (1, 14), the thumbnail starts at 17 and the title at 59,
// 141 wide.
void TLayerCtrl::Arrange() {
  const int w = item_width, h = item_height;
  const int x0 = layer && layer->group_prev ? 7 : 1;
  const int side = visible_button->Width();
  visible_button->SetBounds(x0, (h - side) / 2, side, side);
  int x = x0 + side;
  const bool folder = layer && layer->is_folder();
  folder_button->SetVisible(folder);
  thumbnail->SetVisible(!folder);
  TControl* shown = folder ? static_cast<TControl*>(folder_button) : static_cast<TControl*>(thumbnail);
  shown->SetBounds(x, (h - shown->Height()) / 2, shown->Width(), shown->Height());
  x += shown->Width();
  title->SetBounds(x, 1, w - x, h - 2);
}

void TLayerCtrl::Draw() {}

void TLayerCtrl::DrawTo(TCanvas* canvas, int x, int y) {
  const int w = Width(), h = Height();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(RECT{x, y, x + w, y + h});
  if (layer && layer->group_prev) {
    // The strip ends at the button's left edge, 7 for a clipped layer once Arrange has run.
    canvas->Brush()->SetColor(clGray);
    canvas->FillRect(RECT{x, y, x + visible_button->Left(), y + h});
  }
  paint::draw_sunken_frame(canvas, x, y, x + w, y + h);
  thumbnail->DrawAtOffset(canvas, x, y);
  folder_button->DrawAtOffset(canvas, x, y);
  title->DrawAtOffset(canvas, x, y);
  visible_button->DrawAtOffset(canvas, x, y);
}

}  // namespace sgui
