/*
 * Paints list rows and applies the entry of the one clicked. Each Draw goes through DrawTo, which
 * takes the canvas and origin as arguments, so the same painting can serve the row's own window or
 * another canvas. Clicks act on the brush or on the colour manager and leave the row's own look
 * alone; a colour row finds out on a later idle step whether its colour is the current one.
 */
#include "panels/widgets/brush_list_rows.h"

#include "app/services/color_mgr.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_settings_text.h"
#include "brush/record/brush_text.h"
#include "panels/panel_terms.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/graphics.h"
#include "sgui/sgui_host.h"
#include "tools/key_state.h"

namespace paint {

using namespace panel_terms;

namespace {

void setup_row(sgui::TWinControl2* row) {
  row->SetHeight(18);
  row->erase_background = false;
  row->focus_on_click = false;
}

constexpr TColor kRowColor = 0xFFFFFF;
constexpr TColor kHighlightColor = 0xFAC8C8;  // (200, 200, 250) as B, G, R

// The row's background and its text at x = h, y = 1.
void draw_row(sgui::TWinControl2* row, TCanvas* canvas, int x, int y, TColor fill, const std::string& text) {
  const int w = row->Width(), h = row->Height();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fill);
  canvas->FillRect(RECT{x, y, x + w, y + h});
  // A clear brush lets the text go over the fill without a box of its own. The style goes back to
  // solid afterwards because the colour row fills its square right after this call.
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(x + h, y + 1, text);
  canvas->Brush()->SetStyle(bsSolid);
}

bool can_draw(sgui::TWinControl2* row) { return row->HandleAllocated(); }

}  // namespace

// --- sample brush -------------------------------------------------------------------

TBrushSampleItem::TBrushSampleItem(TComponent* owner) : TWinControl2(owner) { setup_row(this); }

void TBrushSampleItem::Draw() {
  if (can_draw(this)) DrawTo(Canvas(), 0, 0);
}

void TBrushSampleItem::DrawTo(TCanvas* canvas, int x, int y) { draw_row(this, canvas, x, y, kRowColor, caption); }

void TBrushSampleItem::LButtonDown(int, int, int) {
  // The preset's own text takes priority; the caption serves as a file name only when there is
  // none.
  if (!brush_text.empty()) {
    brush_from_text(brush_text);
    return;
  }
  c_brush_mgr* mgr = get_brush_mgr();
  if (mgr && !mgr->load_sample_brush(caption))
    dputs("sample brush not found: " + get_kv_dir() + "/sample_brush/" + caption + ".kvb");
}

// --- brush text -----------------------------------------------------------------------

TBrushTextItem::TBrushTextItem(TComponent* owner) : TWinControl2(owner) { setup_row(this); }

void TBrushTextItem::Draw() {
  if (can_draw(this)) DrawTo(Canvas(), 0, 0);
}

void TBrushTextItem::DrawTo(TCanvas* canvas, int x, int y) { draw_row(this, canvas, x, y, kRowColor, text); }

void TBrushTextItem::LButtonDown(int, int, int) { choose_brush_text(text); }

// --- named colour ---------------------------------------------------------------------

TNamedColorItem::TNamedColorItem(TComponent* owner) : TWinControl2(owner) {
  setup_row(this);
  add_idle_control(this);
}

TNamedColorItem::~TNamedColorItem() { remove_idle_control(this); }

void TNamedColorItem::Draw() {
  if (can_draw(this)) DrawTo(Canvas(), 0, 0);
}

void TNamedColorItem::DrawTo(TCanvas* canvas, int x, int y) {
  draw_row(this, canvas, x, y, selected ? kHighlightColor : kRowColor, name);
  const int h = Height();
  canvas->Brush()->SetColor(tcolor(color));
  // FillRect leaves out the right and bottom edges, so with h = 18 the square covers pixels 1 to
  // 15 and the text starts clear of it at 18.
  canvas->FillRect(RECT{x + 1, y + 1, x + h - 2, y + h - 2});
}

void TNamedColorItem::LButtonDown(int, int, int) {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr) return;
  if (key_state_matches(key_state, "shift")) {
    mgr->set_select_color(color);
    // Without a pair the other slot keeps its colour.
    if (pair) mgr->set_back_rgb(pair->color);
  } else if (key_state_matches(key_state, "alt")) {
    mgr->set_back_rgb(color);
  } else {
    mgr->set_select_color(color);
  }
}

void TNamedColorItem::IdleUpdate() {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr) return;
  const Rgb c = mgr->get_select_color();
  const unsigned char now = c.r == color.r && c.g == color.g && c.b == color.b;
  if (now == selected) return;
  selected = now;
  // Paints at once, and only on a change; Draw does nothing while the row has no window handle.
  Draw();
}

}  // namespace paint
