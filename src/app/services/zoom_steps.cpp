/*
 * Answers zoom step questions by running find_step with different directions and tests. The
 * smaller step is sought from the end and the larger from the start, so the first match is the
 * nearest one only while the list ascends. The get_ forms do the same on the application's list.
 */
#include "app/services/zoom_steps.h"

#include "app/paint_app.h"
#include "app/services/step_list.h"
#include "base/math/truncate.h"
#include "view/pic_view.h"

namespace paint {

namespace {

// 0.50004 becomes 5000, the same as 0.5, so a view at that scale is not offered 0.5 as its next
// smaller step.
int scaled(double v) { return trunc_to_int(v * 10000.0); }

const c_string_list* app_zoom_list() {
  c_paint_app* app = get_app();
  return app ? app->zoom_list.get() : nullptr;
}

}  // namespace

std::unique_ptr<c_string_list> load_zoom_list() {
  return load_step_list("scale.txt", {"0.125", "0.25", "0.3333", "0.5", "1", "2", "4", "8"}, PicView::min_scale,
                        PicView::max_scale);
}

double smaller_zoom(const c_string_list* list, double x) {
  // With steps 0.5, 1, 2 and x = 1.5, the scan rejects 2 (20000 against 15000) and stops at 1.
  return find_step(list, true, x, [&](double v) { return scaled(v) < scaled(x); });
}

double larger_zoom(const c_string_list* list, double x) {
  return find_step(list, false, x, [&](double v) { return scaled(v) > scaled(x); });
}

double max_zoom(const c_string_list* list) {
  // The test accepts any value, so the last non-empty line wins, whatever its size.
  return find_step(list, true, 8.0, [](double) { return true; });
}

double min_zoom(const c_string_list* list) {
  return find_step(list, false, 0.0625, [](double) { return true; });
}

double get_smaller_zoom(double x) { return smaller_zoom(app_zoom_list(), x); }
double get_larger_zoom(double x) { return larger_zoom(app_zoom_list(), x); }
double get_max_zoom() { return max_zoom(app_zoom_list()); }
double get_min_zoom() { return min_zoom(app_zoom_list()); }

}  // namespace paint
