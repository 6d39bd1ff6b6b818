/*
 * Keeps a scrolling list of rows matched to the layers of one picture. Picture and application
 * events arrive through the two listeners and mostly end in Refresh, which runs SetPicture and so
 * LayoutRows, where layers are assigned to rows afresh. A row is therefore not tied to a layer:
 * the pairing holds only until the next layout, and FindRow looks it up each time. Changes that
 * affect only appearance skip the layout and just repaint.
 */
#include "sgui/layers/layer_ctrls.h"

#include <algorithm>

#include "base/settings/layout_config.h"
#include "base/settings/ui_config.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/graphics.h"
#include "sgui/layers/layer_ctrl.h"
#include "sgui/layers/layer_row_parts.h"
#include "sgui/layout.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

constexpr int kIndent = 10;  // pixels per folder level
constexpr int kMinRowHeight = 20;
// The box's frame and bar beside and below the body (TKVScrollBox::Arrange).
constexpr int kBoxChrome = 17;
// A look size beyond this is a damaged setting, not a size to make room for.
constexpr int kLookMax = 1000;

}  // namespace

// --- listeners --------------------------------------------------------------------

TLayerCtrls::c_layer_pic_ui::~c_layer_pic_ui() {
  // The picture is dereferenced here, so it must still exist; SetPicture is what moves the
  // listener off a picture.
  if (picture) picture->remove_listener(this);
}

void TLayerCtrls::c_layer_pic_ui::layer_changed(paint::Layer* layer, int bits) {
  if (owner) owner->LayerChanged(layer, bits);
}
void TLayerCtrls::c_layer_pic_ui::item_value_changed(paint::Layer*) {
  if (owner) owner->Refresh();
}
void TLayerCtrls::c_layer_pic_ui::layer_added(paint::Layer*) {
  if (owner) owner->Refresh();
}
void TLayerCtrls::c_layer_pic_ui::layer_removed(paint::Layer*) {
  if (owner) owner->Refresh();
}
void TLayerCtrls::c_layer_pic_ui::layer_moved(paint::Layer*) {
  if (owner) owner->Refresh();
}
void TLayerCtrls::c_layer_pic_ui::layer_image_updated(paint::Layer*) {
  if (owner) owner->RedrawBody();
}
void TLayerCtrls::c_layer_pic_ui::sub_current_layer_changed(paint::Layer*, paint::Layer*) {
  if (owner) owner->Refresh();
}
void TLayerCtrls::c_layer_pic_ui::current_layer_changed(paint::Layer* layer, paint::Layer*) {
  if (owner) owner->RefreshAndReveal(layer);
}

void TLayerCtrls::c_layer_app_ui::current_picture_changed(paint::CPicture* picture) {
  if (!owner) return;
  // SetPicture comes first because Refresh takes its picture from the listener, which would
  // otherwise still hold the previous one.
  owner->SetPicture(picture);
  auto* pic = dynamic_cast<paint::Pic*>(picture);
  owner->RefreshAndReveal(pic ? pic->get_current_layer() : nullptr);
}

// --- TLayerCtrls ------------------------------------------------------------------

TLayerCtrls::TLayerCtrls(TComponent* owner)
    : TKVScrollBox(owner),
      pic_listener(std::make_unique<c_layer_pic_ui>(this)),
      app_listener(std::make_unique<c_layer_app_ui>(this)) {
  erase_background = false;
  paint::add_app_listener(app_listener.get());
  paint::add_idle_control(this);
}

// Both registrations end before the listeners are destroyed. Their owner pointers are cleared
// first, so a callback during teardown finds no list to forward to; resetting pic_listener then
// takes it off its picture.
TLayerCtrls::~TLayerCtrls() {
  BeginDestroy();
  paint::remove_idle_control(this);
  paint::remove_app_listener(app_listener.get());
  pic_listener->owner = nullptr;
  app_listener->owner = nullptr;
  pic_listener.reset();
  app_listener.reset();
}

void TLayerCtrls::SetPicture(paint::CPicture* shown) {
  // Refresh passes the picture already shown, so the registration is touched only on a real change
  // and the listener is not added twice.
  if (pic_listener->picture != shown) {
    if (pic_listener->picture) pic_listener->picture->remove_listener(pic_listener.get());
    if (shown) shown->add_listener(pic_listener.get());
    pic_listener->picture = shown;
  }
  // The listener can stay on a picture that is not a Pic; the list is then empty while
  // pic_listener->picture is still set.
  picture = dynamic_cast<paint::Pic*>(shown);
  if (!picture) {
    for (int i = 0; i < rows.size(); ++i) {
      rows[i]->layer = nullptr;
      rows[i]->Hide();
    }
    return;
  }
  const int n = picture->get_layer_count();
  // One row per layer is enough even when every folder is open; LayoutRows itself makes none and
  // stops when the rows run out.
  while (rows.size() < n) {
    auto* row = new TLayerCtrl(body);
    AddRow(row);
    rows.push_back(row);
  }
  for (int i = n; i < rows.size(); ++i) {
    rows[i]->layer = nullptr;
    rows[i]->Hide();
  }
  LayoutRows();
}

void TLayerCtrls::AddRow(TLayerCtrl* row) {
  row->list = this;
  row->SetParent(body);
  if (items.index_of(row) < 0) items.push_back(row);
}

std::string layer_thumbnail_size_key(const std::string& prefix) {
  return prefix.empty() ? "layer_thumbnail_size" : prefix + ".layer_thumbnail_size";
}

int layer_thumbnail_size(const std::string& prefix) {
  return paint::config_get_int_in(paint::get_layout_config_file(), layer_thumbnail_size_key(prefix),
                                  kLayerThumbnailDefault, kLayerThumbnailMin, kLayerThumbnailMax);
}

// With a 40-pixel thumbnail, a 16-pixel button and a name 50 pixels wide, the row is 1 + 16 + 42 +
// 56 = 115 wide and 44 high, which gives 132 by 61 with the box's chrome.
SIZE TLayerCtrls::NeededSize() const {
  const int s = layer_thumbnail_size(config_prefix);
  const int button = std::clamp(paint::get_ui_config_int("layer_visible_button_size", 16), 0, kLookMax);
  TBitmap measure;
  TCanvas* c = measure.Canvas();
  c->Font()->SetName(paint::get_ui_config_string("layer_name_font_name", "MSゴシック"));
  c->Font()->SetSize(std::clamp(paint::get_ui_config_int("layer_name_font_size", 9), 1, kLookMax));
  const std::string name = std::string(paint::ui_language_english() ? "layer" : "レイヤー") + "10";
  // The title writes its text 3 pixels in; as much again on the right.
  const int title = std::min(c->TextWidth(name), kLookMax) + 6;
  // A row: its left edge, the visibility button, the framed thumbnail, the
  // title; at its tallest the thumbnail is square.
  const int row_width = 1 + button + (s + 2) + title, row_height = std::max(kMinRowHeight, s + 4);
  return SIZE{row_width + kBoxChrome, row_height + kBoxChrome};
}

void TLayerCtrls::LayoutRows() {
  if (!picture) return;
  picture->rebuild_layer_tree();
  const int n = picture->get_layer_count();

  const int s = layer_thumbnail_size(config_prefix);
  const int pw = picture->width, ph = picture->height;
  // The longer side of the picture gets the full size s. A 640 by 480 picture at s = 40 gives a 40
  // by 30 box, a thumbnail control of 42 by 32 with its frame, and rows 34 high.
  int box_w = s, box_h = s;
  if (ph < pw)
    box_h = int(double(s) / pw * ph);
  else
    box_w = int(double(s) / ph * pw);
  const int row_h = std::max(kMinRowHeight, box_h + 4);
  const int row_w = ClientWidth();

  int i = 0;
  // Layers are walked from the last index down, so the last one becomes the top row.
  for (int k = n - 1; k >= 0 && i < rows.size(); --k) {
    paint::Layer* layer = picture->get_layer(k);
    TLayerCtrl* row = rows[i];
    row->layer = layer;
    // A layer that is not shown does not advance i, so the same row goes to the next layer, or is
    // emptied by the loop below if none follows.
    if (!layer->shown) continue;
    set_scroll_item_rect(this, row, layer->level * kIndent, i * row_h, row_w, row_h);
    // The size is set before Arrange, which reads it to centre the thumbnail and to find where the
    // title starts.
    row->thumbnail->SetBounds(row->thumbnail->Left(), row->thumbnail->Top(), box_w + 2, box_h + 2);
    row->Arrange();
    row->Show();
    row->Repaint();
    ++i;
  }
  // Rows left over are not in use.
  for (; i < rows.size(); ++i) {
    rows[i]->layer = nullptr;
    rows[i]->Hide();
  }
  PlaceItems();
  UpdateScrollBars();
}

void TLayerCtrls::Refresh() {
  SetPicture(pic_listener->picture);
  UpdateScrollBars();
  RedrawBody();
}

void TLayerCtrls::RefreshAndReveal(paint::Layer* layer) {
  Refresh();
  // The lookup follows the refresh because rows may have changed layers. A layer without a row,
  // such as one in a closed folder, leaves the scroll position alone.
  if (TLayerCtrl* row = FindRow(layer)) ScrollIntoView(row);
}

TLayerCtrl* TLayerCtrls::FindRow(paint::Layer* layer) {
  // Unused rows hold a null layer, so without this check a null argument would match one of them.
  if (!layer) return nullptr;
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i]->layer == layer) return rows[i];
  return nullptr;
}

void TLayerCtrls::LayerChanged(paint::Layer* layer, int code) {
  switch (code) {
    case paint::layer_change_clipping:
      // Clipping changes the left offset of the parts, so they are placed again before the redraw;
      // a name change moves nothing.
      if (TLayerCtrl* row = FindRow(layer)) row->Arrange();
      RedrawBody();
      break;
    case paint::layer_change_name:
      RedrawBody();
      break;
    case paint::layer_change_visible:
      if (TLayerCtrl* row = FindRow(layer)) row->InvalidateNoErase();
      break;
    default:
      break;
  }
}

void TLayerCtrls::RedrawBody() {
  if (body->HandleAllocated()) body->Draw();
}

void TLayerCtrls::IdleUpdate() {
  // Once a Pic is shown this step does nothing, and later changes come through the application
  // listener.
  if (picture || !HandleAllocated()) return;
  paint::c_sgui_host* h = paint::get_sgui_host();
  if (paint::CPicture* active = h ? h->active_picture() : nullptr) SetPicture(active);
}

}  // namespace sgui
