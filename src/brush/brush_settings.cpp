/*
 * Reads brush settings through a replaceable object and limits the numeric ones before use. Each
 * getter asks brush_settings() again, so newly installed settings count from the next call.
 */
#include "brush/brush_settings.h"

#include <cmath>

#include "base/settings/param_registry.h"

namespace paint {

namespace {
const c_brush_settings default_settings;
// Not owned: it must stay alive until replaced or reset to null.
const c_brush_settings* installed_settings = nullptr;
}  // namespace

double c_brush_settings::max_brush_size() const { return get_param_double(30520); }

int c_brush_settings::brush_set_count() const { return get_param_int(30540); }

bool c_brush_settings::brush_sets_as_text() const { return get_param_bool(30640); }

bool c_brush_settings::letter_repeat() const { return get_param_bool(30510); }

void set_brush_settings(const c_brush_settings* settings) { installed_settings = settings; }

const c_brush_settings& brush_settings() {
  return installed_settings ? *installed_settings : default_settings;
}

double get_max_brush_size() {
  double m = brush_settings().max_brush_size();
  // The negated test catches NaN, for which every ordered comparison is false.
  if (!(m >= 400.0)) return 400.0;  // also NaN
  return m > 800.0 ? 800.0 : m;
}

int get_brush_set_count() {
  int n = brush_settings().brush_set_count();
  return n < 10 ? 10 : (n > 40 ? 40 : n);
}

bool get_brush_sets_as_text() { return brush_settings().brush_sets_as_text(); }

bool get_letter_repeat() { return brush_settings().letter_repeat(); }

// With a maximum of 400, 650 becomes 400, while -3 and NaN become 0.1.
double clamp_brush_size(double v) {
  double m = get_max_brush_size();
  if (!(v >= 0.1)) return 0.1;
  return v > m ? m : v;
}

}  // namespace paint
