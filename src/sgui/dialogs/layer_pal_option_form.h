// The layer panel's option dialog: the thumbnail size of one panel, stored in
// the layout settings under the panel's prefix + ".layer_thumbnail_size" (the
// bare key with an empty prefix), which the layer rows read.
#pragma once

#include <string>

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class c_layer_pal_option_form : public c_gene_form {
public:
  c_layer_pal_option_form() : c_gene_form("layer_pal_option_dialog") {}
  // Shows the stored size (40 when none) on a 20 to 100 slider; on 1 writes
  // the slider's value back. Without a layout store nothing is written.
  int run(const std::string& prefix);
};

}  // namespace sgui
