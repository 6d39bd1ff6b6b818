/*
 * Turns pressure-curve text into a table of 4097 values, copied from a cache or evaluated anew.
 * The cache list is kept in order of use: a hit in find moves to the end, so the entry recycle
 * takes from the front is the one unused longest.
 */
#include "brush/engine/pressure_tables.h"

#include <algorithm>
#include <memory>

#include "base/math/spline.h"

namespace paint {

// ---- pressure-table caches -------------------------------------------------

c_prs_table_cache_list::c_prs_table_cache_list() {
  // All entries exist from the start, so recycle can take list[0] without checking for an empty
  // list.
  for (int i = 0; i < entries; ++i) list.push_back(new c_prs_table_cache);
}

c_prs_table_cache_list::~c_prs_table_cache_list() {
  for (int i = 0; i < list.size(); ++i) delete list[i];
}

c_prs_table_cache* c_prs_table_cache_list::find(const std::string& text) {
  for (int i = list.size() - 1; i >= 0; --i) {
    c_prs_table_cache* e = list[i];
    if (e->text != text) continue;
    list.remove(e);
    list.push_back(e);
    return e;
  }
  return nullptr;
}

c_prs_table_cache* c_prs_table_cache_list::recycle(const std::string& text) {
  c_prs_table_cache* e = list[0];
  list.remove(e);
  list.push_back(e);
  e->text = text;
  return e;
}

bool load_pressure_table(uint16_t* table, const std::string& text, c_prs_table_cache_list& cache) {
  // The placeholder "." names entries never built; it is evaluated like any
  // other text rather than handing out an unbuilt table.
  if (text != ".")
    if (c_prs_table_cache* hit = cache.find(text)) {
      std::copy(hit->table.begin(), hit->table.end(), table);
      return false;
    }
  c_prs_table_cache* e = cache.recycle(text);
  std::unique_ptr<c_spline> curve(spline_from_text(text));
  for (int i = 0; i <= 4096; ++i) {
    // A curve may leave the range 0 to 1; clamped, 1.2 is stored as 4096, while 0.5 gives 2048.
    const double v = std::clamp(curve->eval(i / 4096.0), 0.0, 1.0);
    e->table[i] = table[i] = uint16_t(v * 4096);
  }
  return true;
}

}  // namespace paint
