// The brush parameter controls made by id: which class each id gets, how it
// is bound, how each kind writes to the brush and follows the manager's
// notices, and that a destroyed control has left the manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "brush_ctrl_fixture.h"
#include "panels/brush/brush_menu_list.h"
#include "panels/brush/brush_param_control.h"
#include "panels/brush/brush_param_meta.h"
#include "panels/brush/brush_slider.h"
#include "panels/brush/brush_spline_ctrl.h"
#include "panels/brush/s_brush_check_box.h"
#include "panels/brush/texture_effect_list.h"

namespace {

using namespace paint;
using kvtest::brush_ctrl_fixture;

class BrushParamControls : public brush_ctrl_fixture {};

void set_entry(c_brush& b, int id, double v) {
  b.params[id].value_f64 = v;
  b.params[id].value_i32 = static_cast<int>(v);
  b.params[id].value_u32 = static_cast<uint32_t>(v);
}

template <class T>
bool is(TControl* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

TEST_F(BrushParamControls, FactoryGivesEachIdItsControl) {
  struct row {
    std::vector<int> ids;
    const char* kind;
    std::function<bool(TControl*)> check;
  };
  const row rows[] = {
      {{1, 3, 5, 24}, "exponential slider", is<TBrushSlider2>},
      {{2, 4, 6, 13, 14, 16, 18, 26, 27, 28, 29, 31, 32, 35, 36, 37, 38, 45, 48, 55, 60, 61},
       "slider",
       [](TControl* c) { return is<TBrushSlider>(c) && !is<TBrushSlider2>(c); }},
      {{11, 12, 23, 30, 33, 34}, "check box", is<s_brush_check_box>},
      {{8}, "blend mode list", is<s_brush_blend_mode_list>},
      {{10}, "pressure mode list", is<s_brush_prs_mode_list>},
      {{15}, "mix mode list", is<s_brush_mix_mode_list>},
      {{21}, "texture effect list", is<TBrushTextureEffectList>},
      {{22}, "brush type list", is<s_brush_type_list>},
      {{25}, "rotation mode list", is<s_brush_rot_mode_list>},
      {{201, 205, 0, 7, 44, 99, 254}, "curve control", is<TBrushSplineCtrl>},
  };
  for (const row& r : rows)
    for (int id : r.ids) {
      std::unique_ptr<TControl> c(create_brush_param_control(id));
      EXPECT_TRUE(r.check(c.get())) << id << " should be a " << r.kind;
      EXPECT_EQ(c->Parent(), nullptr);
      int bound = -1;
      if (auto* s = dynamic_cast<sgui::TKVSlider*>(c.get())) bound = s->user_id;
      if (auto* b = dynamic_cast<s_brush_check_box*>(c.get())) bound = b->param_id;
      if (auto* l = dynamic_cast<s_brush_menu_list*>(c.get())) bound = l->param_id;
      if (auto* s = dynamic_cast<TBrushSplineCtrl*>(c.get())) bound = s->param_id;
      EXPECT_EQ(bound, id);
    }
}

// The panel's own rows against the metadata; ids 56..59 have no panel row and
// are bound to their own id with their metadata range.
TEST_F(BrushParamControls, SlidersTakeThePanelRowOrTheMetadata) {
  settings.max_size = 500;
  flags->ui_language_english = 1;
  struct row {
    int id;
    const char* caption;
    double min, max, display_max;
    int steps;
  };
  const double pi = std::numbers::pi;
  const row rows[] = {
      {1, "size", 1, 500, 500, 0},
      {2, "opacity", 0, 256, 100, 0},  // the slider's own shown maximum
      {3, "spacing", 2, 512, 200, 0},
      {16, "correct", 1, 15, 15, 1},
      {53, "jitter H", 0, 180, 100, 0},
      {56, "rot sin", 0, pi, pi, 0},
      {57, "rot sin amp", 0, 10, 10, 0},
      {58, "rot cos", 0, pi, pi, 0},
      {59, "rot cos amp", 0, 10, 10, 0},
  };
  set_entry(brush, 57, 2.5);
  for (const row& r : rows) {
    SCOPED_TRACE(r.id);
    std::unique_ptr<TControl> c(create_brush_param_control(r.id));
    auto* s = dynamic_cast<sgui::TKVSlider*>(c.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Caption(), r.caption);
    EXPECT_EQ(s->min, r.min);
    EXPECT_EQ(s->max, r.max);
    EXPECT_EQ(s->display_max, r.display_max);
    EXPECT_EQ(s->steps, r.steps);
    EXPECT_EQ(s->Tag, 0);  // no tool parameter is written
  }
  // A rotation-wave slider writes its own entry, never entry 0.
  std::unique_ptr<TControl> c(create_brush_param_control(57));
  auto* s = static_cast<TBrushSlider*>(c.get());
  EXPECT_EQ(s->value, 2.5);
  set_entry(brush, 0, 0);
  s->SetValue(7);
  s->ValueChanged();
  EXPECT_EQ(mgr->get_param(&brush, 57, -1), 7);
  EXPECT_EQ(brush.params[0].value_f64, 0);

  flags->ui_language_english = 0;
  std::unique_ptr<TControl> jp(create_brush_param_control(3));
  EXPECT_EQ(jp->Caption(), "間隔");
}

TEST_F(BrushParamControls, PanelSlidersWriteThroughTheBrush) {
  std::unique_ptr<TBrushSlider> opacity(create_brush_slider(2));
  for (int key : {53, 48, 13}) opacity->KeyInput(key);  // "50", Enter
  EXPECT_EQ(mgr->get_param(&brush, 2, -1), 128);
  EXPECT_EQ(opacity->value, 128);

  // The size: the circle follows the drag and goes with its end.
  std::unique_ptr<TBrushSlider2> size(create_brush_slider2(1));
  EXPECT_EQ(size->Width(), 100);
  size->Resized();
  size->LButtonDown(60, 5, 0);
  size->LButtonDrag(80, 5, 0);
  ASSERT_EQ(canvas.circles.size(), 2u);
  EXPECT_TRUE(canvas.circles[0].show && canvas.circles[1].show);
  EXPECT_EQ(canvas.circles[1].size, brush.size);
  size->LButtonUp(80, 5, 0);
  ASSERT_EQ(canvas.circles.size(), 3u);
  EXPECT_FALSE(canvas.circles[2].show);
  EXPECT_EQ(size->value, brush.size);
}

TEST_F(BrushParamControls, CheckBoxesWriteOnOffAndShowTheBrush) {
  bool fired = false;
  set_entry(brush, 30, 0);
  std::unique_ptr<s_brush_check_box> aa(create_brush_check_box(11));
  std::unique_ptr<s_brush_check_box> invert(create_brush_check_box(30));
  aa->OnChange = invert->OnChange = [&](TObject*) { fired = true; };
  EXPECT_EQ(aa->Height(), 20);
  EXPECT_TRUE(aa->checked);  // a new brush draws antialiased
  aa->LButtonDown(2, 2, 0);
  EXPECT_FALSE(brush.antialias);
  EXPECT_FALSE(aa->checked);

  EXPECT_FALSE(invert->checked);
  EXPECT_FALSE(invert->Enabled());  // no texture
  invert->LButtonDown(2, 2, 0);
  EXPECT_EQ(brush.params[30].value_i32, 1);
  EXPECT_FALSE(fired);

  // A notice brings the brush's state back, whoever changed it.
  brush.antialias = true;
  set_entry(brush, 30, 0);
  mgr->notify_param(&brush, 999);
  EXPECT_TRUE(aa->checked);
  EXPECT_FALSE(invert->checked);
}

TEST_F(BrushParamControls, CurveControlShowsAndWritesTheBrushCurve) {
  brush.curves[0] = "0 0 2048 3000 4096 4096";
  std::unique_ptr<TBrushSplineCtrl> c(create_brush_curve_control(201));
  EXPECT_EQ(c->Width(), 100);
  EXPECT_EQ(c->Height(), 100);
  EXPECT_EQ(c->caption, "筆圧曲線 サイズ");
  EXPECT_EQ(spline_to_text(c->current_curve->spline), brush.curves[0]);
  EXPECT_TRUE(c->Enabled());  // pressure acts on size by default

  // An edit goes to the brush as text; its own notice rebuilds nothing.
  c->current_curve->spline->points[1]->y = 0.5;
  c_spline* edited = c->current_curve->spline;
  c->Changed();
  EXPECT_EQ(brush.curves[0], "0 0 2048 2048 4096 4096");
  EXPECT_EQ(c->current_curve->spline, edited);

  brush.curves[0] = "0 4096 4096 0";
  mgr->notify_param(&brush, 202);  // another curve: nothing to take
  EXPECT_EQ(c->current_curve->spline, edited);
  mgr->notify_param(&brush, 201);
  EXPECT_EQ(spline_to_text(c->current_curve->spline), "0 4096 4096 0");

  mgr->set_param(&brush, 99, 0);  // pressure off size, told as the pressure mode
  mgr->notify_param(&brush, 10);
  EXPECT_FALSE(c->Enabled());
}

TEST_F(BrushParamControls, ChoiceListsSelectTheBrushValue) {
  flags->ui_language_english = 1;
  set_entry(brush, 21, 1);
  std::unique_ptr<TBrushTextureEffectList> effect(new TBrushTextureEffectList(nullptr));
  EXPECT_EQ(effect->items.size(), 3);
  EXPECT_EQ(effect->selected_caption, "layer opacity");
  EXPECT_EQ(effect->Hint, "texture effect");
  EXPECT_FALSE(effect->Enabled());  // no texture
  effect->items[2]->Click();
  EXPECT_EQ(mgr->get_param(&brush, 21, -1), 2);
  EXPECT_EQ(effect->selected_caption, "foreground color・background color");

  // The rotation mode list re-reads parameter 25 on any notice.
  std::unique_ptr<s_brush_rot_mode_list> rot(new s_brush_rot_mode_list(nullptr));
  EXPECT_EQ(rot->selected_tag, 0);
  set_entry(brush, 25, 3);
  mgr->notify_param(&brush, 2);
  EXPECT_EQ(rot->selected_tag, 3);
  // Other lists only for their own id or 999.
  std::unique_ptr<s_brush_type_list> type(new s_brush_type_list(nullptr));
  set_entry(brush, 22, 10);
  mgr->notify_param(&brush, 2);
  EXPECT_NE(type->selected_tag, 10);
  mgr->notify_param(&brush, 22);
  EXPECT_EQ(type->selected_tag, 10);
}

// A 999 notice refreshes every kind of bound control; another id leaves their
// values alone but re-evaluates Enabled (the exponential slider stays on).
TEST_F(BrushParamControls, NoticesReachEveryKindOfControl) {
  std::unique_ptr<TBrushSlider> rot(create_brush_slider(31));
  std::unique_ptr<TBrushSlider> border(create_brush_slider(37));
  std::unique_ptr<TBrushSlider2> jitter(create_brush_slider2(24));
  std::unique_ptr<s_brush_check_box> lattice(create_brush_check_box(33));
  std::unique_ptr<s_brush_menu_list> mix(new s_brush_mix_mode_list(nullptr));
  EXPECT_FALSE(rot->Enabled());
  EXPECT_FALSE(border->Enabled());
  EXPECT_TRUE(jitter->Enabled());
  const double border_before = border->value;

  set_entry(brush, 31, 90);
  set_entry(brush, 37, 12);
  set_entry(brush, 24, 7);
  set_entry(brush, 33, 1);
  brush.mix_mode = 5;
  mgr->set_param(&brush, 25, 2);  // rotation on: a notice for 25 only
  EXPECT_TRUE(rot->Enabled());
  EXPECT_EQ(rot->value, 0);
  EXPECT_EQ(jitter->value, 0);
  EXPECT_FALSE(lattice->checked);
  brush.set_blend_mode("border", true);
  EXPECT_TRUE(border->Enabled());
  EXPECT_EQ(border->value, border_before);

  mgr->notify_param(&brush, 999);
  EXPECT_EQ(rot->value, 90);
  EXPECT_EQ(border->value, 12);
  EXPECT_EQ(jitter->value, 7);
  EXPECT_TRUE(lattice->checked);
  EXPECT_EQ(mix->selected_tag, 5);
}

TEST_F(BrushParamControls, DestroyedControlsHaveLeftTheManager) {
  for (int id : {1, 2, 11, 8, 21, 25, 201}) {
    SCOPED_TRACE(id);
    const std::size_t before = mgr->brush_ui_count();
    TControl* control = create_brush_param_control(id);
    EXPECT_GT(mgr->brush_ui_count(), before);
    delete control;
    ASSERT_EQ(mgr->brush_ui_count(), before);
    mgr->notify_param(&brush, 999);
    mgr->notify_param(&brush, static_cast<int16_t>(id));
    c_brush other;
    mgr->set_current_brush(&other, true);
    mgr->set_current_brush(&brush, true);
  }
}

}  // namespace
