/*
 * Stamps a text along the stroke, one character per dab. begin_paint chooses the text and rewinds
 * position; each draw_dab renders the character found there, advances position by its byte length,
 * installs the image as the engine's tip and lets the base class draw the dab. The object owns the
 * tip the engine uses, so the tip has to live until another override replaces it.
 */
#include "brush/types/bt_letter.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/dib/dib.h"
#include "brush/ports/brush_env.h"
#include "brush/types/brush_host.h"
#include "brush/brush_settings.h"
#include "brush/tips/brush_tip.h"
#include "platform/core/font_raster.h"
#include "platform/core/text.h"

namespace paint {

const char* const c_bt_letter::default_text =
    "コルベルペイントコルベルペイントコルベルペイントコルベルペイントコルベルペイントコルベルペイント";

c_bt_letter::c_bt_letter() : c_brush_type(4), text(brush_ui_english() ? "korvel paint" : default_text) {}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
c_bt_letter::~c_bt_letter() = default;

c_font_raster& c_bt_letter::font_for(const c_brush_text_font& f) {
  // The raster is rebuilt only when face, bold or italic differs, which ends the life of any
  // reference returned earlier.
  if (!font_ || f.face != font_key_.face || f.bold != font_key_.bold || f.italic != font_key_.italic) {
    font_ = std::make_unique<c_font_raster>(f.face, f.bold, f.italic);
    font_key_ = f;
  }
  return *font_;
}

void c_bt_letter::begin_paint() {
  c_brush_type::begin_paint();
  position = 0;
  if (const std::vector<std::string>* lines = get_brush_text_lines()) {
    const int m = int(lines->size());
    // line_index may equal the line count after the last line, or exceed it when the list has
    // shrunk. Three lines are taken as 0, 1, 2, then 0 again. Without a list the current text
    // stays.
    if (line_index >= m) line_index = 0;
    if (m > 0)
      text = (*lines)[line_index++];
    else
      text = default_text;
  }
}

void c_bt_letter::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  if (position < 0 || position >= int(text.size())) return;
  const double side = std::min(get_max_brush_size(), 4 * r + 1);
  // r = 10 gives a 41-pixel square, and an italic height of 34.
  const int l = side >= 1 ? int(side) : 1;
  const c_brush_text_font& f = get_brush_text_font();
  const int height = f.italic ? int(0.85 * l) : l;
  const std::string_view rest(text.data() + position, text.size() - position);

  // One whole character, black on white: each channel 255 − its coverage.
  auto next = std::make_unique<c_dib24>();
  const bool made = next->create(l, l);
  int bytes = char_len(rest.data(), rest.size());
  if (made) {
    next->fill(255, 255, 255);
    std::vector<uint8_t> coverage(size_t(l) * l, 0);
    bytes = font_for(f).draw_char(rest, height, 0, 0, {coverage.data(), l, l, l}).bytes;
    for (int j = 0; j < l; ++j)
      for (int i = 0; i < l; ++i)
        if (uint8_t c = coverage[size_t(j) * l + i]) {
          unsigned char* p = next->get_ptr(i, j);
          p[0] = p[1] = p[2] = uint8_t(255 - c);
        }
  }
  // At least one byte, so the text moves on even if the length comes back as 0. This also runs
  // when the image could not be created, using char_len's result.
  position += std::max(1, bytes);
  // Without repeat, position stays at the end and later dabs return at the top until begin_paint
  // rewinds it.
  if (position >= int(text.size()) && get_letter_repeat()) position = 0;

  // The new tip is handed over before the old one goes, so the engine never
  // holds a deleted tip.
  if (made) {
    auto t = std::make_unique<BrushBitmap>(*next);
    engine->set_tip_override(t.get(), 1);
    tip = std::move(t);
    image = std::move(next);
  } else {
    // The override is cleared before the tip is deleted, for the same reason as above; the dab is
    // still drawn.
    engine->set_tip_override(nullptr, 0);
    tip.reset();
    image.reset();
  }
  c_brush_type::draw_dab(paper, x, y, r, color);
}

}  // namespace paint
