// The layer list of the layer panel: the layers of a picture as rows, top
// layer first, in a TKVScrollBox.
//
// Rows are made on demand and never destroyed while the list lives (the scroll
// body owns them); rows not needed lose their layer and are hidden. Each
// listed layer gets a row at x = folder depth * 10, rows of height
// max(20, thumbnail height + 4), where the thumbnail box keeps the picture's
// aspect within the size under the layout key prefix + ".layer_thumbnail_size"
// ("layer_thumbnail_size" for an empty prefix; default 40). Layers inside a
// closed folder and folder ends get no row.
//
// Two listeners keep the list in step: one on the shown picture (layer
// changes, moves, additions, current and sub-current layer) and one on the
// application (the active picture). Until the application names a picture,
// the first idle step with an active picture shows it.
#pragma once

#include <memory>
#include <string>

#include "brush/ports/app_listener.h"
#include "picture/ports/pic_listener.h"
#include "sgui/scroll/scroll_box.h"

namespace paint {
class CPicture;
class Layer;
class Pic;
}  // namespace paint

namespace sgui {

class TLayerCtrl;

class TLayerCtrls : public TKVScrollBox {
public:
  class c_layer_pic_ui : public paint::PicListener {
  public:
    explicit c_layer_pic_ui(TLayerCtrls* owner) : PicListener("layer_ctrls"), owner(owner) {}
    // Unregisters from its picture.
    ~c_layer_pic_ui() override;

    TLayerCtrls* owner;                      // forwards only while set
    paint::CPicture* picture = nullptr;      // registered with

    void layer_changed(paint::Layer* layer, int bits) override;
    void item_value_changed(paint::Layer* layer) override;
    void layer_added(paint::Layer* layer) override;
    void layer_removed(paint::Layer* layer) override;
    void layer_moved(paint::Layer* layer) override;
    void layer_image_updated(paint::Layer* layer) override;
    void sub_current_layer_changed(paint::Layer* layer, paint::Layer* previous) override;
    void current_layer_changed(paint::Layer* layer, paint::Layer* previous) override;
  };

  class c_layer_app_ui : public paint::AppListener {
  public:
    explicit c_layer_app_ui(TLayerCtrls* owner) : owner(owner) {}
    TLayerCtrls* owner;  // forwards only while set
    // Shows the picture and reveals its current layer.
    void current_picture_changed(paint::CPicture* picture) override;
  };

  // No picture, an empty prefix; registers with the application's listeners
  // and its idle controls.
  explicit TLayerCtrls(TComponent* owner);
  ~TLayerCtrls() override;

  paint::Pic* picture = nullptr;  // shown
  ptrvector<TLayerCtrl> rows;     // children of the body, which owns them
  std::string config_prefix;
  std::unique_ptr<c_layer_pic_ui> pic_listener;
  std::unique_ptr<c_layer_app_ui> app_listener;

  // Moves the picture listener to the picture, makes enough rows and lays
  // them out; without a picture every row is emptied and hidden.
  void SetPicture(paint::CPicture* picture);
  void LayoutRows();
  // SetPicture again with the shown picture, the bars, and the body drawn now.
  void Refresh();
  // Refresh, then scroll the layer's row into view.
  void RefreshAndReveal(paint::Layer* layer);
  TLayerCtrl* FindRow(paint::Layer* layer);
  // A layer attribute changed: 8 clipping (the row re-arranged), 16 name
  // (the body redrawn), 1 visibility (the row's own window repainted).
  void LayerChanged(paint::Layer* layer, int code);
  void RedrawBody();
  // Parents the row to the body and lists it among the box's items once.
  void AddRow(TLayerCtrl* row);
  // The least size that shows a whole row at the thumbnail size, the
  // thumbnail and beside it a name the program gives ("レイヤー10"), with the
  // list's frame and bars.
  SIZE NeededSize() const;

  void IdleUpdate() override;
};

// The layout key of a layer list's thumbnail size: the prefix, ".", and
// "layer_thumbnail_size"; the bare name with an empty prefix.
std::string layer_thumbnail_size_key(const std::string& prefix);
// The sizes the option dialog offers (default 40); a stored size is held to
// them, since the rows are laid out from it.
inline constexpr int kLayerThumbnailMin = 20, kLayerThumbnailMax = 100, kLayerThumbnailDefault = 40;
// The thumbnail size stored in the layout settings for the prefix, held.
int layer_thumbnail_size(const std::string& prefix);

}  // namespace sgui
