// The slider with an exponential response: equal pointer steps multiply the
// value, so small values get fine control (brush size, zoom).
//
// Resized fills a table of count = 8 * (W' - 10) entries, one per eighth of a
// pixel along the track: table[i] = base^(100 * i / count) - 1, table end =
// table[count - 1], table start 0. Then
//   PosToValue(x) = min + (max - min) * t / (end - start), with t the entry at
//                   eighth-pixel (x - 5) * 8 (clamped to the table), clamped to
//                   [min, max]; the current value while the table is empty or
//                   end equals start;
//   ValueToPos(v) = 5 + i / 8 for the first entry i reaching the value's share
//                   of the range, or the track's end when none does.
#pragma once

#include <vector>

#include "sgui/widgets/slider.h"

namespace sgui {

class TKVSlider2 : public TKVSlider {
public:
  explicit TKVSlider2(TComponent* owner);

  double curve_base = 1.04;
  double table_start = 0;
  double table_end = 10;  // until the first resize
  std::vector<double> table;
  int table_count = 0;

  double PosToValue(double x) override;
  double ValueToPos(double v) override;
  void Resized() override;
};

}  // namespace sgui
