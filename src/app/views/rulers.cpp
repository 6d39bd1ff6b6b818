#include "app/views/rulers.h"

#include <vector>

#include "app/paint_app.h"
#include "base/settings/param_registry.h"
#include "base/math/truncate.h"
#include "brush/ports/app_listener.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/cpicture.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/debug.h"
#include "platform/core/numtext.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// A ruler's point can come from the settings file with any value: a tenth
// beyond the 32-bit range is held at its end, never left to an undefined cast.
std::string tenths(double v) { return std::string(",").append(std::to_string(trunc_to_int(v * 10))); }

std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

int field_int(const std::string& field) {
  int v = 0;
  return TryStrToInt(field, v) ? v : 0;
}

// The coordinates of a ruler text are integers; anything else ("nan", "1e999",
// an empty field) makes the text unusable rather than a point at 0.
bool coordinate_fields_valid(const std::vector<std::string>& fields, size_t count) {
  int v = 0;
  for (size_t i = 1; i < count; ++i)
    if (!TryStrToInt(fields[i], v)) return false;
  return true;
}

}  // namespace

int current_ruler_kind() { return get_param_int(30501); }

void toggle_rulers(CPicture* picture) {
  if (!picture) return;
  // The ruler shapes appear or vanish with the switch.
  if (Pic* p = dynamic_cast<Pic*>(picture)) p->path_changed(p->work_path, picture->rulers_shown ? -2 : 2, 1);
  picture->rulers_shown = picture->rulers_shown ? 0 : 1;
  if (CBrushEngine* engine = get_cbrush_engine()) engine->ruler_mode = current_ruler_kind();
  const std::string text = picture->rulers_shown ? "ruler_on" : "ruler_off";
  std::vector<PicListener*> listeners;
  for (int i = 0; i < picture->get_listener_count(); ++i) listeners.push_back(picture->get_listener(i));
  for (PicListener* l : listeners)
    if (l) l->message(text);
  if (c_app_listeners* l = get_app_listeners()) l->ruler_changed();
}

std::string ruler_to_text(PicView* view) {
  auto* canvas = dynamic_cast<CanvasView*>(view);
  if (!canvas) return {};
  const int kind = current_ruler_kind();
  const c_dpoint a = canvas->ruler_a, b = canvas->ruler_b;
  switch (kind) {
    case 1:
    case 2: return std::to_string(kind) + tenths(a.x) + tenths(a.y) + tenths(b.x) + tenths(b.y);
    case 3:
    case 9: return std::to_string(kind) + tenths(a.x) + tenths(a.y);
    default: return {};
  }
}

void apply_ruler_text(PicView* view, const std::string& text) {
  if (!view || !view->pic || text.empty()) return;
  const std::vector<std::string> fields = split_fields(text);
  const int kind = field_int(fields[0]);
  if (!view->pic->rulers_shown) toggle_rulers(view->pic);
  if (kind != current_ruler_kind()) set_ruler_enabled(kind);
  auto* canvas = dynamic_cast<CanvasView*>(view);
  if (canvas) canvas->remove_ruler_shape();
  const size_t needed = kind == 1 || kind == 2 ? 5 : kind == 3 || kind == 9 ? 3 : 1;
  const bool usable = fields.size() >= needed && coordinate_fields_valid(fields, needed);
  // The last ruler's line leaves the screen at once, whatever takes its
  // place (the new line, shown below; a preview at the next hover; nothing,
  // for no ruler): left there, only the tiles a stroke redraws would clear it.
  if (canvas && !(usable && needed == 5)) canvas->present_all();
  if (!usable) {
    OutputDebugString("error");
    return;
  }
  CBrushEngine* engine = get_cbrush_engine();
  if (needed >= 3) {
    const c_dpoint a(field_int(fields[1]) / 10.0, field_int(fields[2]) / 10.0);
    if (canvas) canvas->ruler_a = a;
    if (engine) {
      engine->ruler_x1 = a.x;
      engine->ruler_y1 = a.y;
    }
  }
  if (needed == 5) {
    const c_dpoint b(field_int(fields[3]) / 10.0, field_int(fields[4]) / 10.0);
    if (engine) {
      engine->ruler_x2 = b.x;
      engine->ruler_y2 = b.y;
      engine->ruler_mode = 1;
    }
    // The line shows at once, as one defined on the canvas does; a parallel
    // ruler's hover then moves it under the pointer.
    if (canvas) {
      canvas->ruler_b = b;
      canvas->show_ruler_line();
    }
  }
  for (const std::string& f : fields) OutputDebugString(f);
}

}  // namespace paint
