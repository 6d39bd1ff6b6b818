// The two canvas dialogs: the new canvas dialog (name, width, height,
// resolution, preset sizes) and the canvas size dialog (pixels to add on each
// side). The application owns both and applies their results.
#pragma once

#include <string>

#include "sgui/dialogs/gene_form.h"

namespace sgui {

class TNewFormObject;

// Width and height of a new picture: 1 to 30000; resolution 1 to 2400.
inline constexpr int kMaxCanvasSide = 30000;
inline constexpr double kMaxResolution = 2400;

class c_new_form : public c_gene_form {
public:
  // The grey edition keeps its resolution in parameter 20004, the colour
  // editions in 20003.
  explicit c_new_form(bool grey_edition = false) : c_gene_form("new_dialog"), grey_edition_(grey_edition) {}

  // Offers the stored name and parameters 20001, 20002 and the edition's
  // resolution, and the preset sizes of "config/preset_sizes.txt" under the
  // program folder (written with "640 x 480" and "800 x 600" when missing).
  // On 1 the name is stored here and the three numbers in the parameters. A
  // field that is no number, or a size outside 1 to 30000 or a resolution
  // outside 1 to 2400, raises EConvertError with nothing written but the name;
  // its message tells the user what the fields take.
  int run();
  // The preset list's change handler: the first two digit runs of the chosen
  // line become width and height when both are above 0. A line with fewer
  // than two runs raises the conversion error and changes nothing.
  void PresetChosen();

  int resolution_param() const { return grey_edition_ ? 20004 : 20003; }

  std::string name;                     // offered again at the next showing
  TNewFormObject* builder = nullptr;    // while run runs

private:
  bool grey_edition_;
};

// The preset file's path.
std::string preset_sizes_path();

class c_canvas_size_form : public c_gene_form {
public:
  c_canvas_size_form() : c_gene_form("canvas_size_dialog") {}
  // Four fields at "0"; on 1 the counts are stored here (negative counts
  // remove pixels). A field that is no whole number raises EConvertError
  // asking for one in that field (number_field.h).
  int run();

  int top = 0, bottom = 0, left = 0, right = 0;
};

}  // namespace sgui
