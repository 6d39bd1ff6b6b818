/*
 * Implements two panel views: the constructors hand control, canvas and picture on to PicView, and
 * the layer view's idle step brings dirty area, mirroring and transform up to date before PicView
 * does its own idle work.
 */
#include "view/sub_view.h"

#include <cmath>

#include "base/settings/param_registry.h"
#include "picture/cpicture.h"

namespace paint {

c_sub_view::c_sub_view(TControl* control, TCanvas* canvas, CPicture* picture) : PicView(control, canvas, picture) {}

c_sub_view::~c_sub_view() = default;

c_layer_view::c_layer_view(TControl* control, TCanvas* canvas, CPicture* picture)
    : c_sub_view(control, canvas, picture) {
  draw_from_work_surface = true;
}

c_layer_view::~c_layer_view() = default;

void c_layer_view::idle(int* budget, bool* done) {
  const void* layer = pic ? static_cast<const void*>(pic->get_current_clayer()) : nullptr;
  if (layer != last_layer) {
    mark_rect_dirty(0, 0, client_width, client_height);
    last_layer = layer;
  }
  const bool mirrored = get_param_bool(30581);
  if (mirrored != mirror_h) set_mirror_h(mirrored);
  if (source_view) {
    const double source_area = double(source_view->client_width) * source_view->client_height;
    const double own_area = double(client_width) * client_height;
    // An empty source would divide by zero below, and an empty panel would ask for scale 0.
    if (source_area > 0 && own_area > 0 &&
        (source_view->scale != stored_scale || source_view->angle != stored_angle ||
         source_view->center_x != stored_center_x || source_view->center_y != stored_center_y)) {
      // The root turns an area ratio into a length ratio: a 200 × 100 panel following an 800 × 400
      // view gets sqrt(1/16) = 1/4 of its scale.
      const double s = std::sqrt(own_area / source_area) * source_view->scale;
      stored_scale = s;
      stored_angle = source_view->angle;
      stored_center_x = source_view->center_x;
      stored_center_y = source_view->center_y;
      set_view(stored_center_x, stored_center_y, s, stored_angle);
    }
  }
  PicView::idle(budget, done);
}

}  // namespace paint
