/*
 * Steps a brush size to its neighbour in a list kept as text. Both directions hand find_step a
 * test that asks for more than the tolerance of difference; the calls without a list pass the
 * application's own, or null without an application.
 */
#include "app/services/brush_size_steps.h"


#include "app/paint_app.h"
#include "app/services/step_list.h"

namespace paint {

namespace {

constexpr double kTolerance = 0.001;
// The sizes a brush can take at all: the smallest, and the largest the
// preferences allow as the maximum.
constexpr double kBrushStepMin = 0.1, kBrushStepMax = 800;

const c_string_list* app_brush_sizes() {
  c_paint_app* app = get_app();
  return app ? app->brush_sizes.get() : nullptr;
}

}  // namespace

std::unique_ptr<c_string_list> load_brush_size_list() {
  return load_step_list("brush_size.txt",
                        {"1.0",  "2.0",  "3.0",  "4.0",  "5.0",  "6.0",   "8.0",   "10.0",  "12.0",  "15.0",
                         "20.0", "25.0", "30.0", "35.0", "40.0", "45.0",  "50.0",  "60.0",  "70.0",  "80.0",
                         "90.0", "100.0", "120.0", "150.0", "200.0", "250.0", "300.0", "350.0"},
                        kBrushStepMin, kBrushStepMax);
}

// The tolerance keeps a size from stepping to itself: with the built-in list, 10.0005 counts as
// 10.0 and steps down to 8.0.
double smaller_brush_size(const c_string_list* list, double x) {
  return find_step(list, true, x, [&](double v) { return x - kTolerance > v; });
}

// Likewise 9.9995 steps up to 12.0, not to 10.0.
double larger_brush_size(const c_string_list* list, double x) {
  return find_step(list, false, x, [&](double v) { return v > x + kTolerance; });
}

double get_smaller_brush_size(double x) { return smaller_brush_size(app_brush_sizes(), x); }
double get_larger_brush_size(double x) { return larger_brush_size(app_brush_sizes(), x); }

}  // namespace paint
