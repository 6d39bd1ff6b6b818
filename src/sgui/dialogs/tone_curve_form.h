// The tone curve dialog: curves that rewrite a colour filter's tables while
// the filter previews them on the layer. Every change of a curve writes every
// table again and restarts the preview; the caller commits the filter on 1
// and reverts it otherwise.
//
// A curve's value at input i: a curve in table mode gives its table entry
// (the index held to the table); any other curve of n points gives
// (n − 1) × f(i / (n − 1)) of its spline f, held to 0 … n − 1 and truncated.
#pragma once

#include "sgui/dialogs/gene_form.h"

namespace paint {
class Filter;
class c_filter_hsv;
class c_tone_curve;
}  // namespace paint

namespace sgui {

// The curve's value at input i, as above.
int tone_curve_value(const paint::c_tone_curve& curve, int i);

class c_tone_curve_form : public c_gene_form {
public:
  // The grey edition edits only the K (master) and opacity curves.
  explicit c_tone_curve_form(bool grey_edition = false)
      : c_gene_form("tone_curve_dialog"), grey_edition_(grey_edition) {}

  // Composite, red, green, blue and opacity curves over the filter's master,
  // red, green, blue and opacity tables; opacity 0 always stays 0, so fully
  // transparent pixels stay transparent. 2 without a filter.
  int run(paint::Filter* filter);
  // Hue (a table of 360 entries, with hue scales beside the plot),
  // saturation and value curves over the filter's HSV tables. 2 without a
  // filter.
  int run_hsv(paint::c_filter_hsv* filter);

private:
  bool grey_edition_;
};

}  // namespace sgui
