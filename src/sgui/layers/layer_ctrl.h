// One row of the layer list: visibility button, thumbnail or folder button,
// and title, side by side inside the row's item rectangle.
//
// The row paints nothing itself and takes no mouse input of its own: the
// scroll body paints it through DrawTo, and clicks reach its four graphic
// children through its hit-testing. A row is in use while it has a layer.
#pragma once

#include "sgui/win_control2.h"

namespace paint {
class Layer;
class Pic;
}  // namespace paint

namespace sgui {

class TLayerCtrls;
class TLayerFolderButton;
class TLayerThumbnail;
class TLayerTitle;
class TVisibleButton;

class TLayerCtrl : public TWinControl2 {
public:
  // Makes the four children (the visibility button square of side
  // "layer_visible_button_size", default 16), then Arrange.
  explicit TLayerCtrl(TComponent* owner);

  paint::Layer* layer = nullptr;
  TLayerTitle* title = nullptr;
  TVisibleButton* visible_button = nullptr;
  TLayerThumbnail* thumbnail = nullptr;
  TLayerCtrls* list = nullptr;  // the owning list
  TLayerFolderButton* folder_button = nullptr;

  paint::Layer* GetLayer() const { return layer; }
  // The layer's picture; null without a layer.
  paint::Pic* GetPicture() const;

  // Places the children inside the item rectangle: a layer clipped to the one
  // below shifts everything 6 pixels right; a folder shows its folder button,
  // any other layer its thumbnail; the title takes the rest.
  void Arrange();

  void Draw() override;
  // White, the grey strip of a clipped layer left of the visibility button, a
  // sunken frame, then thumbnail, folder button, title and visibility button.
  void DrawTo(TCanvas* canvas, int x, int y) override;
};

}  // namespace sgui
