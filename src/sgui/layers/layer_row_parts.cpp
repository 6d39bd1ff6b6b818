/*
 * Paints the parts of a layer row and turns mouse input on them into changes of the picture. The
 * parts store no layer: each asks its row at the moment of use, so they stay correct when the list
 * gives the row another layer. Presses that edit layers or the selection do so under a
 * c_pic_set_cmd, while choosing the current or sub-current layer and opening a folder call the
 * picture directly. Dragging involves two titles, the source holding the dragged flag and the one
 * under the pointer holding the insertion mark.
 */
#include "sgui/layers/layer_row_parts.h"

#include "base/dib/dib.h"
#include "base/dib/dib_draw.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "base/settings/ui_config.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/core/key_state.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/layers/layer_ctrl.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/sgui_host.h"
#include "tools/key_state.h"

namespace sgui {

namespace {

// Whether a double click on a title opens the layer's properties.
constexpr int kParamTitleDoubleClick = 30543;

constexpr TColor kCurrent = 0xBE8282;    // RGB(130, 130, 190)

// GetKeyState reports a held key in the top bit of a signed 16-bit value, so the result is
// negative while the key is down.
bool key_down(int vk) { return GetKeyState(vk) < 0; }

paint::c_sgui_host* host() { return paint::get_sgui_host(); }

}  // namespace

// --- TLayerRowPart ----------------------------------------------------------------

paint::Layer* TLayerRowPart::GetLayer() const { return row ? row->GetLayer() : nullptr; }

paint::Pic* TLayerRowPart::GetPicture() const { return row ? row->GetPicture() : nullptr; }

// --- TVisibleButton ---------------------------------------------------------------

TVisibleButton::TVisibleButton(TComponent* owner) : TLayerRowPart(owner) {}

void TVisibleButton::Draw() { DrawTo(Canvas(), 0, 0); }

void TVisibleButton::DrawTo(TCanvas* canvas, int x, int y) {
  paint::Layer* layer = GetLayer();
  if (!layer) return;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(RECT{x, y, x + Width(), y + Height()});
  // Icon 1 stands for visible and 0 for hidden; without a host or an icon the text fallback is
  // drawn.
  paint::c_dib24* icon = host() ? host()->icon_dib(layer->visible ? 1 : 0) : nullptr;
  if (icon) {
    paint::blit_dib(paint::get_canvas_dc(canvas), icon, x + (Width() - icon->width) / 2,
                    y + (Height() - icon->height) / 2);
  } else {
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(x, y, layer->visible ? "○" : "_");
  }
}

void TVisibleButton::LButtonDown(int, int, int) {
  paint::Layer* layer = GetLayer();
  paint::Pic* pic = GetPicture();
  if (!layer || !pic) return;
  // The command object is made before the edit and lives until the method returns, so the change
  // happens within its lifetime.
  paint::c_pic_set_cmd command(pic, paint::cmd::layer_toggle_visible);
  pic->layer_edit.set_visible(layer, layer->visible ? 0 : 1);
}

// --- TLayerThumbnail --------------------------------------------------------------

TLayerThumbnail::TLayerThumbnail(TComponent* owner) : TLayerRowPart(owner) {}

void TLayerThumbnail::DrawTo(TCanvas* canvas, int x, int y) {
  paint::Layer* layer = GetLayer();
  paint::c_dib24* preview = paint::CLayer::get_thumbnail(layer);
  const RECT r{x, y, x + Width(), y + Height()};
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clGray);
  if (preview && GetPicture()) {
    canvas->FrameRect(r);
    // One pixel on each side is left for the frame. The list sized the control 2 pixels larger
    // than the aspect-correct box, so a 42 by 32 control shows the preview at 40 by 30,
    // undistorted.
    paint::stretch_dib(paint::get_canvas_dc(canvas), x + 1, y + 1, Width() - 2, Height() - 2, 0, 0, preview->width,
                       preview->height, preview);
  } else {
    canvas->FillRect(r);
  }
}

void TLayerThumbnail::LButtonDown(int, int, int) {
  paint::Layer* layer = GetLayer();
  paint::Pic* pic = GetPicture();
  if (!layer || !pic) return;
  paint::c_pic_set_cmd command(pic, paint::cmd::select_layer_thumbnail);
  const bool alt = paint::key_state.alt, ctrl = paint::key_state.ctrl;
  // Both keys together are tested first, since the single-key test below would also match them.
  if (alt && ctrl)
    pic->subtract_clayer_from_selection(layer);
  else if (alt || ctrl)
    pic->select_from_clayer(layer, paint::key_state.shift);
}

// --- TLayerFolderButton -----------------------------------------------------------

TLayerFolderButton::TLayerFolderButton(TComponent* owner) : TLayerRowPart(owner) {
  const int side = paint::get_ui_config_int("layer_folder_button_size", 20);
  // Arrange reads this button's size but never sets it, so it has to be fixed here.
  SetBounds(Left(), Top(), side, side);
}

void TLayerFolderButton::DrawTo(TCanvas* canvas, int x, int y) {
  paint::Layer* layer = GetLayer();
  if (!layer || !layer->is_folder() || !host()) return;
  TBitmap* bitmap = host()->folder_bitmap(layer->is_open_folder());
  if (!bitmap) return;
  canvas->Draw(x + (Width() - bitmap->Width()) / 2, y + (Height() - bitmap->Height()) / 2, bitmap);
}

void TLayerFolderButton::LButtonDown(int, int, int) {
  paint::Layer* layer = GetLayer();
  paint::Pic* pic = GetPicture();
  if (!layer || !pic) return;
  // Layers of any other kind match neither test and keep their value.
  if (layer->kind == paint::layer_kind_closed_folder)
    pic->set_item_value(layer, paint::layer_kind_open_folder);
  else if (layer->kind == paint::layer_kind_open_folder)
    pic->set_item_value(layer, paint::layer_kind_closed_folder);
}

// --- TLayerTitle ------------------------------------------------------------------

TLayerTitle::TLayerTitle(TComponent* owner) : TLayerRowPart(owner) {
  font_name = paint::get_ui_config_string("layer_name_font_name", "MSゴシック");
  font_size = paint::get_ui_config_int("layer_name_font_size", 9);
  // Automatic mode lets a left press begin a drag without a call from LButtonDown. The handlers
  // below are set on every title, as each can be source or target.
  DragMode = dmAutomatic;
  OnStartDrag = [this](TObject*) { dragged = true; };
  OnDragOver = [this](TObject*, TObject* source, int, int y, TDragState state, bool& accept) {
    DragOver(source, y, state, accept);
  };
  OnDragDrop = [this](TObject*, TObject* source, int, int y) { DragDrop(source, y); };
}

// Each prefix goes in front of those already added, so an 8-bit vector layer named Ink with a mask
// reads "v: 8: Ink [LM]".
std::string TLayerTitle::TitleText() const {
  paint::Layer* layer = GetLayer();
  std::string text = paint::get_layer_name(layer);
  if (!layer) return text;
  if (paint::is_1bit_layer(layer)) text = "1: " + text;
  if (paint::is_8bit_layer(layer)) text = "8: " + text;
  if (layer->vector_layer) text = "v: " + text;
  if (layer->has_mask()) text += " [LM]";
  return text;
}

void TLayerTitle::DrawTo(TCanvas* canvas, int x, int y) {
  paint::Layer* layer = GetLayer();
  paint::Pic* pic = GetPicture();
  if (!layer) return;
  const int w = Width(), h = Height();
  RECT back{x, y, x + w, y + h};
  canvas->Brush()->SetStyle(bsSolid);
  // The whole title is filled red and the second fill is inset by 2 pixels, which leaves the
  // border. A layer that is both current and sub-current shows the red border around the
  // blue-grey.
  if (pic && pic->get_sub_current_layer() == layer) {
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(back);
    back = RECT{x + 2, y + 2, x + w - 2, y + h - 2};
  }
  canvas->Brush()->SetColor(pic && pic->get_current_layer() == layer ? kCurrent : clWhite);
  canvas->FillRect(back);

  canvas->Font()->SetName(font_name);
  canvas->Font()->SetSize(font_size);
  canvas->Font()->SetColor(clBlack);
  // A clear brush keeps the text from painting a box over the background; the mark below needs the
  // solid style back.
  canvas->Brush()->SetStyle(bsClear);
  const std::string text = TitleText();
  canvas->TextOut(x + 3, y + (h - canvas->TextHeight(text)) / 2, text);

  // The title being dragged shows no mark on itself, even while the pointer is over it.
  if (dragged || insertion_mark == 0) return;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clRed);
  // Both marks are 2 pixels high. In a title 32 high the upper one covers rows 0 and 1, the lower
  // one rows 29 and 30.
  if (insertion_mark < 0)
    canvas->FillRect(RECT{x, y, x + w, y + 2});
  else
    canvas->FillRect(RECT{x, y + h - 3, x + w, y + h - 1});
}

void TLayerTitle::LButtonDown(int, int, int) {
  paint::Layer* layer = GetLayer();
  paint::Pic* pic = GetPicture();
  if (!layer || !pic) return;
  // The dialog case returns early, so opening the properties this way does not change the current
  // layer.
  if ((key_down(VK_CONTROL) && key_down(VK_SHIFT)) || key_down(VK_MENU)) {
    if (host()) host()->show_layer_option_dialog(layer);
    return;
  }
  pic->set_current_clayer(layer);
}

void TLayerTitle::LButtonDblClk(int, int, int) {
  paint::Layer* layer = GetLayer();
  if (!layer || !GetPicture()) return;
  if (paint::get_param_bool(kParamTitleDoubleClick) && host()) host()->show_layer_option_dialog(layer);
}

void TLayerTitle::RButtonDown(int, int, int) {
  paint::Layer* layer = GetLayer();
  paint::Pic* pic = GetPicture();
  if (!layer || !pic) return;
  // With Ctrl held the press ends here even if the parameter is not found, so it never moves the
  // sub-current mark.
  if (key_down(VK_CONTROL)) {
    // The switch's own storage, as the settings keep it.
    if (paint::c_param_registry* r = paint::get_param_registry())
      if (paint::c_b_param* p = r->find_b_param(kParamTitleDoubleClick)) *p->target = !*p->target;
    return;
  }
  // A second right press on the same layer passes null, which clears the mark.
  pic->set_sub_current_clayer(pic->get_sub_current_layer() == layer ? nullptr : layer);
}

void TLayerTitle::DoEndDrag(TObject* target, int x, int y) {
  lbutton_down = false;
  // If this flag stayed set, DrawTo would go on hiding the insertion mark when another title is
  // dragged over this one.
  dragged = false;
  TLayerRowPart::DoEndDrag(target, x, y);
}

void TLayerTitle::DragOver(TObject* source, int y, TDragState state, bool& accept) {
  accept = dynamic_cast<TLayerTitle*>(source) != nullptr;
  if (!accept) return;
  // In a title 32 high, y = 15 gives -1 and y = 16 gives 1; leaving the title gives 0.
  const int mark = state == dsDragLeave ? 0 : (y < Height() / 2 ? -1 : 1);
  // Drag-over events repeat while the pointer moves, so the list is redrawn only when the mark
  // changes.
  if (mark == insertion_mark) return;
  insertion_mark = mark;
  if (row && row->list) row->list->RedrawBody();
}

void TLayerTitle::DragDrop(TObject* source, int y) {
  auto* from = dynamic_cast<TLayerTitle*>(source);
  if (!from) return;
  from->dragged = false;
  // The drop ends the drag here: no leave follows to clear the mark.
  if (insertion_mark != 0) {
    insertion_mark = 0;
    if (row && row->list) row->list->RedrawBody();
  }
  paint::Layer* moved = from->GetLayer();
  paint::Layer* target = GetLayer();
  // The drag state and the mark are already cleared by now, so returning here leaves no mark
  // behind.
  if (!moved || !target) return;
  paint::c_pic_set_cmd command(moved->picture, paint::cmd::layer_drop);
  // The list shows the last layer at the top, so after the target in picture order means above it
  // on screen. The halves are split as in DragOver, so the layer lands where the mark was shown.
  if (y < Height() / 2)
    moved->move_after(target);
  else
    moved->move_before(target);
}

}  // namespace sgui
