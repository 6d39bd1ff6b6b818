// The brush set dialog (a set's name and tool) and the custom brush dialog (a
// registered brush's name, tool, source layer and colour). Both write the
// texts into their target on OK, unchecked: nothing here interprets them.
#pragma once

#include <string>

#include "sgui/dialogs/gene_form.h"

namespace paint {
class c_brush;
class c_brush_set;
}  // namespace paint

namespace sgui {

class c_brush_set_form : public c_gene_form {
public:
  c_brush_set_form() : c_gene_form("brush_set_dialog") {}
  // 2 without a set.
  int run(paint::c_brush_set* set);
};

class c_custom_brush_form : public c_gene_form {
public:
  c_custom_brush_form() : c_gene_form("custom_brush_dialog") {}
  // 2 without a brush. The name field offers default_name while the brush
  // has none; the layer choice lists the active picture's layers top down
  // (folder ends left out); the colour choice the current colour as "r,g,b".
  int run(paint::c_brush* brush, const std::string& default_name);
};

}  // namespace sgui
