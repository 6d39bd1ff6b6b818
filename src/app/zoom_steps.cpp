/*
 * Loads the list of zoom factors, kept as text lines, and finds the next step below or above a
 * given zoom and the two ends of the list. The searches take the first match from one end, so the
 * lines must ascend for the result to be the nearest step. Empty lines are skipped.
 */
#include "app/zoom_steps.h"

#include "app/paint_app.h"
#include "base/string_list.h"
#include "base/truncate.h"
#include "platform/core/files.h"
#include "platform/core/numtext.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

const char* const kDefaultSteps[] = {"0.125", "0.25", "0.3333", "0.5", "1", "2", "4", "8"};

// Zooms are compared in whole ten-thousandths: 1.00004 and 1 both give 10000, so stepping down
// from 1.00004 passes over 1 and returns 0.5.
int scaled(double v) { return trunc_to_int(v * 10000.0); }

const c_string_list* app_zoom_list() {
  c_paint_app* app = get_app();
  return app ? app->zoom_list.get() : nullptr;
}

}  // namespace

std::unique_ptr<c_string_list> load_zoom_list() {
  auto list = std::make_unique<c_string_list>();
  std::string path = get_kv_dir() + "/config/scale.txt";
  // A file replaces the default steps entirely; nothing is merged.
  if (FileExists(path))
    list->load_from_file(path);
  else
    for (const char* s : kDefaultSteps) list->add(s);
  return list;
}

double smaller_zoom(const c_string_list* list, double x) {
  if (!list) return x;
  for (int i = list->count() - 1; i >= 0; --i) {
    const std::string& line = list->get(i);
    if (line.empty()) continue;
    double v = StrToFloat(line);
    if (scaled(v) < scaled(x)) return v;
  }
  // No smaller step: x comes back unchanged, so a caller can step again at the end of the list.
  return x;
}

double larger_zoom(const c_string_list* list, double x) {
  if (!list) return x;
  for (int i = 0; i < list->count(); ++i) {
    const std::string& line = list->get(i);
    if (line.empty()) continue;
    double v = StrToFloat(line);
    if (scaled(v) > scaled(x)) return v;
  }
  return x;
}

double max_zoom(const c_string_list* list) {
  if (list)
    for (int i = list->count() - 1; i >= 0; --i)
      if (!list->get(i).empty()) return StrToFloat(list->get(i));
  return 8.0;
}

double min_zoom(const c_string_list* list) {
  if (list)
    for (int i = 0; i < list->count(); ++i)
      if (!list->get(i).empty()) return StrToFloat(list->get(i));
  // Reached only without a list or without a filled line; the default steps give 0.125.
  return 0.0625;
}

double get_smaller_zoom(double x) { return smaller_zoom(app_zoom_list(), x); }
double get_larger_zoom(double x) { return larger_zoom(app_zoom_list(), x); }
double get_max_zoom() { return max_zoom(app_zoom_list()); }
double get_min_zoom() { return min_zoom(app_zoom_list()); }

}  // namespace paint
