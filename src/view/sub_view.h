// Views that live in a panel and follow a canvas view.
//
// c_sub_view is the base: a picture view with the canvas view it follows
// (the source) and four refresh hooks that the hosting control calls after a
// change of view; they do nothing here.
//
// c_layer_view shows the picture's work surface (the current layer as it is
// drawn, without the rest of the stack) and keeps the source's zoom, angle
// and centre adapted to its own size: each idle step, when the source's
// transform moved since last seen, the scale becomes
// sqrt(own area / source area) × the source's scale. A change of the current
// layer redraws it whole, and the layer-view mirror setting (30581) mirrors it.
#pragma once

#include "view/pic_view.h"

namespace paint {

class c_sub_view : public PicView {
public:
  c_sub_view(TControl* control, TCanvas* canvas, CPicture* picture);
  ~c_sub_view() override;

  // The source's transform changed.
  virtual void source_changed() {}
  virtual void hook_2() {}
  virtual void hook_3() {}
  virtual void hook_4() {}

  PicView* source_view = nullptr;  // not owned; null follows nobody
};

class c_layer_view : public c_sub_view {
public:
  c_layer_view(TControl* control, TCanvas* canvas, CPicture* picture);
  ~c_layer_view() override;

  void idle(int* budget, bool* done) override;

  const void* last_layer = nullptr;  // compared only
  double stored_scale = 0, stored_angle = 0, stored_center_x = 0, stored_center_y = 0;
};

}  // namespace paint
