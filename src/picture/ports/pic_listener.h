// The interface through which whatever shows or mirrors a picture (views,
// layer and channel panels, the plug-in host, the application) learns that
// the picture changed. A picture holds its listeners without owning them and
// tells them in registration order (Pic::for_each_listener); every
// notification does nothing unless overridden. A listener unregisters itself
// before it is destroyed.
// Filled in the program by PicView (view/pic_view.h), c_app_impl (app/app_impl.h),
// the layer and channel panels (panels/layer/layer_ctrl1_object.h,
// panels/channel/channel_ctrl1_object.h), the layer rows (sgui/layers/layer_ctrls.h)
// and NPlugin (plugin_host/plugin.h); each registers with its picture.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace paint {

class AlphaChannel;
class CPicture;
class Layer;
class Path;
class SubPath;
class c_path_item;

// What changed in a layer, told to listeners (PicListener::layer_changed) and
// plug-ins: one code a notice. The plug-in interface repeats the values.
enum : int {
  layer_change_visible = 1,
  layer_change_opacity = 2,
  layer_change_blend_mode = 4,
  layer_change_clipping = 8,
  layer_change_name = 16,
  layer_change_preserve_transparency = 32,
};

class PicListener {
public:
  explicit PicListener(std::string name) : name(std::move(name)) {}
  PicListener(const PicListener&) = delete;
  PicListener& operator=(const PicListener&) = delete;
  virtual ~PicListener() { alive = 0; }

  // Before a pushed record is added (and the stack trimmed).
  virtual void undo_pushed() {}
  // After every tile the picture marked for its own passes was recomposed.
  virtual void picture_invalidated() {}
  // The new grids are ready but not yet in place.
  virtual void canvas_resizing(CPicture* /*picture*/, int /*width*/, int /*height*/) {}
  // The new size is in place; tables, tree and marks follow.
  virtual void canvas_resized(CPicture* /*picture*/) {}
  virtual void reserved_5() {}  // sent by nothing
  virtual void path_segment_changed(c_path_item* /*a*/, c_path_item* /*b*/, int /*change*/,
                                    uint8_t /*flag*/) {}
  virtual void sub_path_changed(SubPath* /*sub_path*/, int /*change*/, uint8_t /*flag*/) {}
  // code: one of the layer_change_ codes above.
  virtual void layer_changed(Layer* /*layer*/, int /*code*/) {}
  virtual void reserved_9() {}  // sent by nothing
  // A folder was opened or closed.
  virtual void item_value_changed(Layer* /*layer*/) {}
  virtual void layer_added(Layer* /*layer*/) {}
  virtual void layer_removed(Layer* /*layer*/) {}
  virtual void layer_moved(Layer* /*layer*/) {}
  virtual void layer_image_updated(Layer* /*layer*/) {}
  virtual void mask_image_updated(Layer* /*layer*/) {}
  virtual void sub_current_layer_changed(Layer* /*layer*/, Layer* /*previous*/) {}
  virtual void current_layer_changed(Layer* /*layer*/, Layer* /*previous*/) {}
  virtual void current_channel_changed(AlphaChannel* /*channel*/, AlphaChannel* /*previous*/) {}
  virtual void channel_added(AlphaChannel* /*channel*/) {}
  virtual void channel_removed(AlphaChannel* /*channel*/) {}
  virtual void channel_renamed(AlphaChannel* /*channel*/) {}
  virtual void path_added(Path* /*path*/) {}
  virtual void reserved_23() {}  // sent by nothing
  virtual void current_path_changed(Path* /*path*/, Path* /*previous*/) {}
  // "ruler_on" or "ruler_off" from the canvas view.
  virtual void message(std::string /*text*/) {}

  uint8_t alive = 1;  // 0 once the destructor has run
  std::string name;   // a label; the picture never reads it
};

}  // namespace paint
