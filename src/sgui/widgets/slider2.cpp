/*
 * Replaces the base slider's straight-line mapping with lookups in a table of powers that Resized
 * builds. Both directions read that table, and table_count tells them how much of it is valid. A
 * resize that leaves no track keeps the previous table.
 */
#include "sgui/widgets/slider2.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace sgui {

TKVSlider2::TKVSlider2(TComponent* owner) : TKVSlider(owner) {}

void TKVSlider2::Resized() {
  const int count = 8 * (TrackWidth() - 10);
  if (count <= 0) return;
  try {
    table.assign(std::size_t(count), 0.0);
  } catch (const std::bad_alloc&) {
    // Table and count are emptied together, so the mapping methods never index a table that failed
    // to grow.
    table.clear();
    table_count = 0;
    throw;
  }
  table_count = count;
  for (int i = 0; i < count; ++i) table[i] = std::pow(curve_base, 100.0 * i / count) - 1;
  table_end = table[count - 1];
}

double TKVSlider2::PosToValue(double x) {
  if (table_count <= 0) return value;
  const int i = int(std::clamp(std::trunc((x - 5) * 8), 0.0, double(table_count - 1)));
  const double t = table[i];
  const double span = table_end - table_start;
  const double v = span != 0 ? min + (max - min) * t / span : value;
  return std::max(min, std::min(max, v));
}

double TKVSlider2::ValueToPos(double v) {
  double d = v - min;
  // The distance from min is scaled into the table's units.
  if (max != min) d *= (table_end - table_start) / (max - min);
  for (int i = 0; i < table_count; ++i)
    if (d <= table[i]) return 5 + i / 8;
  return 5 + (table_count - 1) / 8;
}

}  // namespace sgui
