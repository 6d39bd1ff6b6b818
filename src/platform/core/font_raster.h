// Text without a window system: one character at a time as 8-bit coverage,
// from the installed fonts.
//
// A face is asked for by family name. A face that is not installed (and so the
// Windows names "MSゴシック", "ＭＳ ゴシック", or an empty name) is drawn with the
// installed Japanese Gothic font (IPAGothic, else Noto Sans CJK). A character
// that the chosen font lacks is drawn with the Japanese font, else with any
// installed font that has it. Bold and italic come from the font's own styles
// when it has them, else they are synthesised (emboldened, slanted).
//
// The height is a cell height in pixels, ascent plus descent, as a positive
// Windows font height means; the character's cell is placed with its top-left
// corner at the point given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace paint {

// What draw_char did.
struct c_glyph_result {
  int bytes = 0;       // length of the character in the text; 0 for an empty text
  bool drawn = false;  // a font had the character and it was rendered
  std::string family;  // the family of the font that drew it
};

// An 8-bit coverage target: width × height bytes, rows stride bytes apart.
struct c_coverage_view {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class c_font_raster {
public:
  // Finds the fonts at once; a system without any font draws nothing.
  c_font_raster(std::string_view face, bool bold, bool italic);
  ~c_font_raster();
  c_font_raster(const c_font_raster&) = delete;
  c_font_raster& operator=(const c_font_raster&) = delete;

  // The family ordinary characters are drawn with; "" when no font was found.
  const std::string& family() const;

  // Draws the first UTF-8 character of text with a cell height of height
  // pixels and the cell's top-left corner at (x, y). Coverage is combined with
  // what the target holds by taking the larger value; nothing outside the
  // target is touched. Heights outside 1 … max_height draw nothing; a malformed
  // byte counts as a one-byte character and draws nothing.
  c_glyph_result draw_char(std::string_view text, int height, int x, int y, const c_coverage_view& target);

  static constexpr int max_height = 4096;

private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace paint
