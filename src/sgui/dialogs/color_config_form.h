// The colour window settings dialog: the swatch grid (columns, rows, cell
// width and height) and the size of the HSV control, all tool parameters
// (30301 to 30305). The sliders offer their own ranges whatever is stored.
#pragma once

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class c_color_config_form : public c_gene_form {
public:
  c_color_config_form() : c_gene_form("color_preference_dialog") {}
  // On 1 the five parameters take the sliders' values.
  int run();
};

}  // namespace sgui
