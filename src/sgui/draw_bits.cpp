/*
 * Sets one canvas pixel for each recognised cell of a text row, over whatever is already drawn;
 * the plain form is the stateful one with enabled true.
 */
#include "sgui/draw_bits.h"

#include "platform/gui/vcl/graphics.h"

namespace sgui {

void draw_bit_row_state(TCanvas* canvas, int x, int y, std::string_view row, bool enabled) {
  // Disabling changes the "1" cells alone; "2" cells stay white.
  const TColor ink = enabled ? clBlack : TColor(0x808080);
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '1')
      canvas->SetPixel(x + int(i), y, ink);
    else if (row[i] == '2')
      canvas->SetPixel(x + int(i), y, clWhite);
  }
}

void draw_bit_row(TCanvas* canvas, int x, int y, std::string_view row) { draw_bit_row_state(canvas, x, y, row, true); }

}  // namespace sgui
