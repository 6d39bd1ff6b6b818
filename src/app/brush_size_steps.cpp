/*
 * Steps a brush size down or up through a list of sizes kept as text lines. The list comes from a
 * configuration file or the built-in table, and each step parses its lines again. Lines must be in
 * ascending order, because both searches stop at the first match.
 */
#include "app/brush_size_steps.h"

#include <string>

#include "app/paint_app.h"
#include "base/string_list.h"
#include "platform/core/files.h"
#include "platform/core/numtext.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

const char* const kDefaultSizes[] = {"1.0",  "2.0",  "3.0",  "4.0",   "5.0",   "6.0",   "8.0",
                                     "10.0", "12.0", "15.0", "20.0",  "25.0",  "30.0",  "35.0",
                                     "40.0", "45.0", "50.0", "60.0",  "70.0",  "80.0",  "90.0",
                                     "100.0", "120.0", "150.0", "200.0", "250.0", "300.0", "350.0"};

// Keeps a size from stepping to itself through rounding: from 4.9999 the next larger size is 6.0,
// not 5.0.
constexpr double kTolerance = 0.001;

const c_string_list* app_brush_sizes() {
  c_paint_app* app = get_app();
  return app ? app->brush_sizes.get() : nullptr;
}

}  // namespace

std::unique_ptr<c_string_list> load_brush_size_list() {
  auto list = std::make_unique<c_string_list>();
  const std::string path = get_kv_dir() + "/config/brush_size.txt";
  // An existing file replaces the built-in sizes entirely; if it is empty, both searches return x
  // unchanged.
  if (FileExists(path))
    list->load_from_file(path);
  else
    for (const char* s : kDefaultSizes) list->add(s);
  return list;
}

double smaller_brush_size(const c_string_list* list, double x) {
  if (!list) return x;
  // Walking from the end makes the first hit the nearest: with the built-in sizes 11 gives 10.0,
  // and 1.0 stays 1.0.
  for (int i = list->count() - 1; i >= 0; --i) {
    const std::string& line = list->get(i);
    if (line.empty()) continue;
    const double v = StrToFloat(line);
    if (x - kTolerance > v) return v;
  }
  return x;
}

double larger_brush_size(const c_string_list* list, double x) {
  if (!list) return x;
  for (int i = 0; i < list->count(); ++i) {
    const std::string& line = list->get(i);
    if (line.empty()) continue;
    const double v = StrToFloat(line);
    if (v > x + kTolerance) return v;
  }
  return x;
}

double get_smaller_brush_size(double x) { return smaller_brush_size(app_brush_sizes(), x); }
double get_larger_brush_size(double x) { return larger_brush_size(app_brush_sizes(), x); }

}  // namespace paint
