/*
 * Widens a label's box to its measured text, for the layout builders.
 */
#include "sgui/dialogs/build_control.h"

#include <algorithm>

#include "platform/gui/vcl/graphics.h"

namespace sgui {

RECT label_bounds_for_text(TLabel* label, int left, int top, int width, int height) {
  RECT r{left, top, left + width, top + height};
  if (!label->AutoSize() || label->Caption().empty()) return r;
  TBitmap measure;
  TCanvas* c = measure.Canvas();
  c->Font()->Assign(*label->Font());
  const SIZE text = c->TextExtent(label->Caption());
  if (text.cx <= width) return r;
  // The right edge stays unless the left would pass 0: left 80, width 40, text 60 gives 60 to 120,
  // but left 10 gives 0 to 60.
  r.left = std::max(0, r.right - int(text.cx));
  r.right = r.left + text.cx;
  r.bottom = std::max(r.bottom, top + int(text.cy));
  return r;
}

}  // namespace sgui
