// The four small controls inside a layer row: visibility, thumbnail, folder
// and title. Each is painted by its row (DrawTo through the row's DrawTo) and
// takes its own clicks through the row's hit-testing. Each answers its row's
// layer and that layer's picture, both null without a row or a layer, and
// every click and drawing operation does nothing then.
//
// Clicks, each an undoable edit of the picture:
//   visibility  left press flips the layer's visibility (command
//               cmd::layer_toggle_visible);
//   thumbnail   left press with Alt and Ctrl subtracts the layer's opacity from
//               the selection; with one of them makes the selection from it,
//               adding while Shift is held (command cmd::select_layer_thumbnail);
//   folder      left press opens a closed folder or closes an open one;
//   title       left press makes the layer current, or with Ctrl+Shift or Alt
//               opens its properties dialog; a double click opens the dialog
//               while tool parameter 30543 is on; a right press with Ctrl
//               switches 30543, otherwise moves the sub-current mark to the
//               layer or clears it from the sub-current layer.
// Modifiers come from the tool state's key record, for the title from
// GetKeyState.
//
// A title is also a drag source and a drop target for other titles: a drop
// on the upper half moves the dragged layer directly above, on the lower half
// directly below (command cmd::layer_drop); a red insertion mark shows
// where.
#pragma once

#include <string>

#include "sgui/graphic_control2.h"

namespace paint {
class Layer;
class Pic;
}  // namespace paint

namespace sgui {

class TLayerCtrl;

// What the four parts share: their row.
class TLayerRowPart : public TGraphicControl2 {
public:
  explicit TLayerRowPart(TComponent* owner) : TGraphicControl2(owner) {}

  TLayerCtrl* row = nullptr;

  paint::Layer* GetLayer() const;
  paint::Pic* GetPicture() const;
};

class TVisibleButton : public TLayerRowPart {
public:
  explicit TVisibleButton(TComponent* owner);

  // Runs DrawTo on its own canvas at (0, 0).
  void Draw() override;
  // White, then the application's eye icon for the state centred, or "○" for
  // a visible layer and "_" for a hidden one when there is no icon.
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

class TLayerThumbnail : public TLayerRowPart {
public:
  explicit TLayerThumbnail(TComponent* owner);

  // The layer's preview stretched inside a grey frame, or grey without one.
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

class TLayerFolderButton : public TLayerRowPart {
public:
  // Square, of side "layer_folder_button_size" (default 20).
  explicit TLayerFolderButton(TComponent* owner);

  // The application's open-folder or closed-folder bitmap, centred.
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

class TLayerTitle : public TLayerRowPart {
public:
  explicit TLayerTitle(TComponent* owner);

  // Where a dragged title would go: -1 above this one, 0 nowhere, 1 below.
  int insertion_mark = 0;
  // Set while this title is the source of a drag.
  bool dragged = false;
  std::string font_name;  // "layer_name_font_name", default "MSゴシック"
  int font_size = 9;      // "layer_name_font_size"

  // The name with "v: ", "8: ", "1: " in front for a vector, 8-bit, 1-bit
  // layer and " [LM]" after it for a layer with a mask.
  std::string TitleText() const;
  // Blue-grey for the current layer, a 2-pixel red border for the sub-current
  // one, white otherwise; then the text and the insertion mark.
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDblClk(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;
  // The release that ends a drag goes to the drag, not here.
  void DoEndDrag(TObject* target, int x, int y) override;

private:
  void DragOver(TObject* source, int y, TDragState state, bool& accept);
  void DragDrop(TObject* source, int y);
};

}  // namespace sgui
