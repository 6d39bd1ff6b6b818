// The save-for-web dialog: the output size of a flat export as three linked
// boxes, a scale in percent, a width and a height; editing one recomputes the
// other two from the picture's size.
#pragma once

#include "sgui/dialogs/gene_form.h"

class TObject;

namespace paint {
class CPicture;
}

namespace sgui {

class TSaveWebFormObject;

class c_save_web_form : public c_gene_form {
public:
  c_save_web_form() : c_gene_form("save_web_form") {}

  // Offers 100 % and the picture's size. Whatever the result, width and
  // height then hold the boxes' numbers, held to 1 to 30000 (a side of 0 or
  // below, or one larger than any picture, cannot be exported); a box that is
  // no number raises the conversion error. 2 without a picture.
  int run(paint::CPicture* picture);
  // The boxes' change handler: the box that changed sets the other two.
  void SizeChanged(TObject* sender);

  TSaveWebFormObject* builder = nullptr;  // while run runs
  paint::CPicture* picture = nullptr;
  int width = 1, height = 1;
};

}  // namespace sgui
