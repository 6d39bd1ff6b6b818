// The letter brush (type id 4): every dab is the next character of a text,
// drawn with the brush text font and stamped as the dab's tip.
#pragma once

#include <memory>
#include <string>

#include "brush/record/brush_text.h"
#include "brush/types/brush_type.h"

namespace paint {

class BrushBitmap;
class c_dib24;
class c_font_raster;

class c_bt_letter : public c_brush_type {
public:
  c_bt_letter();
  ~c_bt_letter() override;

  // Renders the next character black on white into an image of 4 r + 1 pixels
  // (at most the maximum brush size), hands it to the engine as the tip of the
  // next dab and draws the dab. Past the end of the text nothing is drawn.
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  // Starts the text again; with a brush text list, takes its next line (the
  // default text for an empty list).
  void begin_paint() override;

  // The text drawn when the brush text list is empty.
  static const char* const default_text;

  std::unique_ptr<c_dib24> image;  // the current character, black on white
  std::unique_ptr<BrushBitmap> tip;
  std::string text;
  int position = 0;    // byte index of the next character
  int line_index = 0;  // the brush text line the next paint operation takes

private:
  // The font of the brush text settings, made again when they change.
  c_font_raster& font_for(const c_brush_text_font& f);
  std::unique_ptr<c_font_raster> font_;
  c_brush_text_font font_key_;
};

}  // namespace paint
