// The custom grid dialog: the two division patterns of the grid, relative cell
// sizes as numbers separated by blanks ("2 3 2" and "4 4 4 4" at start-up).
// The texts are stored as typed; the grid skips what it cannot divide by.
#pragma once

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class c_custom_grid_form : public c_gene_form {
public:
  c_custom_grid_form() : c_gene_form("custom_grid_form") {}
  // On 1 the two patterns take the two fields' texts; the ruler panel then
  // switches the custom grid on.
  int run();
};

}  // namespace sgui
