// The application's follower of colour and picture changes: the brush engine
// paints with the current colour, and the views' cursor follows the current
// layer (a hidden layer may refuse the tool). Every picture the application
// makes or opens registers the picture part with its listeners.
#pragma once

#include "app/services/color_mgr.h"
#include "picture/ports/pic_listener.h"

namespace paint {

class c_app0;

class c_app_impl : public PicListener, public ColorListener {
public:
  // Follows the application's colour manager while it exists.
  explicit c_app_impl(c_app0* app);
  ~c_app_impl();
  c_app_impl(const c_app_impl&) = delete;
  c_app_impl& operator=(const c_app_impl&) = delete;

  // A colour slot changed or was selected: the brush engine takes the colour
  // when it is the current slot's; the other slot leaves it alone.
  void color_changed(RgbHsv color, int slot) override;
  void current_layer_changed(Layer* layer, Layer* previous) override;
  // Only a visibility change (layer_change_visible) updates the cursor.
  void layer_changed(Layer* layer, int code) override;

private:
  c_app0* app_;
};

// The picture listener of the application's follower; null for null.
PicListener* app_impl_pic_listener(c_app_impl* impl);

}  // namespace paint
