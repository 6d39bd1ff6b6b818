/*
 * Edits the pressures held in a vector stroke's path and has the stroke rendered from them.
 * set_vec_prs_target stores stroke and view unchecked; painting and mouse handling go through
 * Target, which decides whether the stroke may still be used. Button down and drag write straight
 * into the path items and repaint this editor alone, and button up then replays the stroke from
 * the changed path.
 */
#include "app/windows/vec_prs_form.h"

#include <algorithm>
#include <cmath>

#include "app/app_access.h"
#include "app/keys/key_routing.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/vec_path.h"
#include "canvas/canvas_view.h"
#include "view/pic_view.h"

namespace paint {

namespace {

TVecPrsForm* vec_prs_form = nullptr;

constexpr double kFullPressure = 4096;

// The value of slot 0 (the item's own) or 1 … 3 (along its segment).
double& value_at(vec::c_path_item* item, int slot) {
  return slot == 0 ? item->anchor_pressure : item->pressure_samples[slot - 1];
}

}  // namespace

TVecPrs::TVecPrs(TComponent* owner) : TWinControl2(owner) {}

int TVecPrs::y_of_value(double pressure) const {
  const int h = const_cast<TVecPrs*>(this)->ClientHeight();
  // At h = 125 a pressure of 1024 gives 93.75, so y = 93; value_of_y(93) gives 32 * 4096 / 125 =
  // 1048, so the way there and back is not exact.
  return int(std::trunc(h - h * pressure / kFullPressure));
}

int TVecPrs::value_of_y(int y) const {
  const int h = const_cast<TVecPrs*>(this)->ClientHeight();
  if (h <= 0) return 0;
  return (h - std::clamp(y, 0, h)) * int(kFullPressure) / h;
}

c_pen_points* TVecPrs::Target() {
  Pic* p = get_active_pic();
  if (!p) return nullptr;
  // This test must stay ahead of the first read through edit_stroke. Without an active picture the
  // pointer is kept and tested at a later call.
  if (edit_stroke && !layer_has_pen_points(p->get_current_layer(), edit_stroke)) edit_stroke = nullptr;
  if (!edit_stroke || !edit_stroke->path || edit_stroke->path->items.size() == 0) return nullptr;
  return edit_stroke;
}

std::vector<POINT> TVecPrs::ValuePoints() {
  std::vector<POINT> out;
  c_pen_points* stroke = Target();
  if (!stroke) return out;
  const ptrvector<vec::c_path_item>& items = stroke->path->items;
  int x = margin;
  for (int k = 0; k < items.size(); ++k) {
    // n items make 4n - 3 points: three items give nine, the last at x = 5 + 8 * 12 = 101.
    const int slots = k + 1 < items.size() ? 4 : 1;
    for (int s = 0; s < slots; ++s) {
      out.push_back(POINT{x, y_of_value(value_at(items[k], s))});
      x += step;
    }
  }
  return out;
}

void TVecPrs::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(ClientRect());
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  for (const POINT& p : ValuePoints()) c->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
}

void TVecPrs::LButtonDown(int x, int y, int) {
  c_pen_points* stroke = Target();
  if (!stroke || x <= margin) return;
  // With margin 5 and step 12, x = 70 gives k = 65 / 48 = 1 and slot = 17 / 12 = 1, the item's
  // first sample. A column runs from its circle's centre to just before the next.
  const int k = (x - margin) / (4 * step);
  if (k < 0 || k >= stroke->path->items.size()) return;
  const int slot = (x - margin - 4 * step * k) / step;
  // The last item's further values are written too, though never shown.
  value_at(stroke->path->items[k], slot) = value_of_y(y);
  Repaint();
}

void TVecPrs::LButtonDrag(int x, int y, int keys) { LButtonDown(x, y, keys); }

void TVecPrs::LButtonUp(int, int, int) {
  c_pen_points* stroke = Target();
  Pic* p = get_active_pic();
  CBrushEngine* engine = get_cbrush_engine();
  if (!stroke || !p || !engine) return;
  // The old object is dropped while the stroke still refers to it; the next line overwrites that
  // reference.
  drop_stroke_object(p->get_current_layer(), stroke);
  stroke->object = engine->replay_vec_stroke2(p, view, stroke);
  stroke->points_from_path();
  if (view) {
    int budget = 200;
    bool done = true;
    view->update_visible_tiles(1, &budget, &done);
  }
}

void TVecPrs::KeyPressed(int key) {
  route_key_down(WORD(key), TShiftState());
  // The view gets the key whatever the routing did with it; a null view, or one of another class,
  // fails the cast and is skipped.
  if (auto* canvas = dynamic_cast<CanvasView*>(view)) canvas_view_key_down(canvas, key);
}

TVecPrsForm::TVecPrsForm(TComponent* owner) : TForm(owner) {
  SetCaption("ベクター\u3000筆圧");
  // At the default margin and step this width holds 41 circle centres, x = 5 to 485, the values of
  // 11 path items.
  SetClientWidth(486);
  SetClientHeight(125);
  SetFormStyle(fsStayOnTop);
  SetColor(clBtnFace);
  Font()->SetName("ＭＳ Ｐゴシック");
  Font()->SetHeight(-12);
  editor = new TVecPrs(this);
  editor->SetParent(this);
  editor->SetAlign(alClient);
}

TVecPrsForm* get_vec_prs_form() { return vec_prs_form; }

void create_vec_prs_form() {
  if (!vec_prs_form) vec_prs_form = new TVecPrsForm(nullptr);
}

void destroy_vec_prs_form() {
  delete vec_prs_form;
  // Cleared so that the functions below do nothing once the window is gone.
  vec_prs_form = nullptr;
}

void set_vec_prs_target(c_pen_points* stroke, PicView* view) {
  if (!vec_prs_form) return;
  vec_prs_form->editor->edit_stroke = stroke;
  vec_prs_form->editor->view = view;
  vec_prs_form->editor->Invalidate();
}

void forget_vec_prs_view(PicView* view) {
  if (vec_prs_form && view && vec_prs_form->editor->view == view) vec_prs_form->editor->view = nullptr;
}

void show_vec_prs_form() {
  if (vec_prs_form) vec_prs_form->Show();
}

}  // namespace paint
