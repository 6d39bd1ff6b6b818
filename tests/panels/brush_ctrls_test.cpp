// The brush-bound controls: writing through the brush manager, following its
// notices, typed entry, dragging with the brush circle and Shift, and leaving
// the manager's listeners when they go.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brush_ctrl_fixture.h"
#include "panels/brush/brush_param_meta.h"
#include "panels/brush/s_brush_slider.h"

namespace {

using namespace paint;
using kvtest::brush_ctrl_fixture;

// Records the manager's notices.
struct notices : c_brush_ui {
  notices() { get_brush_mgr()->add_brush_ui(this); }
  ~notices() override { get_brush_mgr()->remove_brush_ui(this); }
  void param_changed(c_brush*, int16_t id) override { ids.push_back(id); }
  std::vector<int> ids;
};

// A table entry in all three forms, behind the manager's back.
void set_entry(c_brush& b, int id, double v) {
  b.params[id].value_f64 = v;
  b.params[id].value_i32 = static_cast<int>(v);
  b.params[id].value_u32 = static_cast<uint32_t>(v);
}

// Virtual-key codes of typed text.
void type(s_slider& s, const std::vector<int>& keys) {
  for (int k : keys) s.KeyInput(k);
}

class BrushCtrls : public brush_ctrl_fixture {};

TEST_F(BrushCtrls, OpacitySliderShowsAndTypesThroughTheBrush) {
  s_brush_slider s(nullptr);
  mgr->set_param(&brush, 2, 128);
  s.SetParam(2);
  EXPECT_EQ(s.max, 256);
  EXPECT_EQ(s.display_max, 100);
  EXPECT_EQ(s.value, 128);  // read at binding, not left at the default
  EXPECT_EQ(format_slider_value(s.display_max * s.value / s.max, s.decimals), "50");

  // "5", "0", Enter on the number row: 256 × 50 / 100 reaches the brush.
  mgr->set_param(&brush, 2, 0);
  notices heard;
  type(s, {53, 48});
  EXPECT_EQ(s.mode, s_slider::mode_typing);
  EXPECT_EQ(host->receiver, &s);
  EXPECT_EQ(s.typed_value, 128);
  EXPECT_TRUE(heard.ids.empty());  // nothing written before the commit
  type(s, {13});
  EXPECT_EQ(mgr->get_param(&brush, 2, -1), 128);
  EXPECT_EQ(heard.ids, std::vector<int>{2});
  EXPECT_EQ(s.value, 128);  // brought back by the notice
  EXPECT_EQ(s.mode, s_slider::mode_idle);
  EXPECT_EQ(host->receiver, nullptr);

  // The number pad and its point.
  type(s, {99, 110, 101, 13});  // "3.5"
  EXPECT_EQ(mgr->get_param(&brush, 2, -1), 8);  // 8.96 in a whole-number entry

  // Esc drops the text; texts that are no number commit nothing.
  const std::vector<std::vector<int>> cancelled = {
      {55, 27},                    // "7", Esc
      {49, 190, 50, 190, 51, 13},  // "1.2.3", Enter
      {190, 13},                   // ".", Enter
      {13},                        // nothing typed
      {16, 13},                    // Shift alone starts nothing
  };
  for (const auto& keys : cancelled) {
    heard.ids.clear();
    type(s, keys);
    EXPECT_TRUE(heard.ids.empty()) << keys.size();
    EXPECT_EQ(mgr->get_param(&brush, 2, -1), 8);
    EXPECT_EQ(host->receiver, nullptr);
    EXPECT_TRUE(s.typed_text.empty());
  }
}

TEST_F(BrushCtrls, WritesWithoutACurrentBrushAreSkipped) {
  mgr.reset();
  mgr = std::make_unique<c_brush_mgr>();  // no current brush
  s_brush_slider s(nullptr);
  s.SetParam(2);
  notices heard;
  type(s, {53, 13});
  s.SetValue(10);
  EXPECT_TRUE(heard.ids.empty());
}

TEST_F(BrushCtrls, SpacingRangeAndAngleFormatComeFromTheMetadata) {
  s_brush_slider spacing(nullptr), rot(nullptr);
  spacing.SetParam(3);
  EXPECT_EQ(spacing.min, 2);
  mgr->set_param(&brush, 3, 512);
  EXPECT_EQ(format_slider_value(spacing.display_max * spacing.value / spacing.max, true), "200");
  // Values beyond the range are clamped before they reach the brush.
  spacing.SetValue(0.1);
  EXPECT_EQ(mgr->get_param(&brush, 3, -1), 2);

  rot.SetParam(31);
  EXPECT_FALSE(rot.decimals);
  EXPECT_EQ(rot.bar_color.r, 240);
  EXPECT_EQ(rot.caption, "回転");
}

// Notices: 999 refreshes every bound control; another id leaves the values
// alone but re-evaluates which controls apply.
TEST_F(BrushCtrls, NoticesRefreshValuesAndEnabledState) {
  struct bound {
    int id;
    std::unique_ptr<s_brush_slider> s;
  };
  std::vector<bound> all;
  for (int id : {2, 27, 31, 32, 37, 38}) {
    all.push_back({id, std::make_unique<s_brush_slider>(nullptr)});
    all.back().s->SetParam(id);
  }
  auto enabled = [&](int id) {
    for (auto& b : all)
      if (b.id == id) return b.s->Enabled();
    return false;
  };
  // A fresh brush: no rotation mode, normal blending.
  for (int id : {27, 31, 32, 37, 38}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(2));

  // Values written behind the controls' backs, told only as 999.
  for (auto& b : all) set_entry(brush, b.id, b.id);
  mgr->notify_param(&brush, 1);
  for (auto& b : all) EXPECT_NE(b.s->value, b.id) << "id 1 refreshed " << b.id;
  mgr->notify_param(&brush, 999);
  for (auto& b : all) EXPECT_EQ(b.s->value, b.id) << b.id;

  // Rotation mode 25 switches the rotation rows, the border mode the border rows,
  // whatever id the notice names.
  mgr->set_param(&brush, 25, 1);
  for (int id : {27, 31, 32}) EXPECT_TRUE(enabled(id)) << id;
  for (int id : {37, 38}) EXPECT_FALSE(enabled(id)) << id;
  brush.set_blend_mode("境界", true);
  for (int id : {37, 38}) EXPECT_TRUE(enabled(id)) << id;
  mgr->set_param(&brush, 25, 0);
  for (int id : {27, 31, 32}) EXPECT_FALSE(enabled(id)) << id;

  // Another current brush is taken as a whole.
  c_brush other;
  set_entry(other, 2, 77);
  mgr->set_current_brush(&other, true);
  EXPECT_EQ(all[0].s->value, 77);
  for (int id : {37, 38}) EXPECT_FALSE(enabled(id)) << id;
  mgr->set_current_brush(&brush, false);
}

TEST_F(BrushCtrls, DestroyedControlsHearNoMoreNotices) {
  const std::size_t listeners = mgr->brush_ui_count();
  auto s = std::make_unique<s_brush_slider>(nullptr);
  EXPECT_EQ(mgr->brush_ui_count(), listeners + 1);
  s->SetParam(2);
  s->KeyInput(53);  // receiving typed keys when it goes
  ASSERT_EQ(host->receiver, s.get());
  s.reset();
  EXPECT_EQ(host->receiver, nullptr);
  ASSERT_EQ(mgr->brush_ui_count(), listeners);
  notices heard;
  mgr->set_param(&brush, 2, 10);
  mgr->notify_param(&brush, 999);
  c_brush other;
  mgr->set_current_brush(&other, true);
  EXPECT_EQ(heard.ids, (std::vector<int>{2, 999}));
  mgr->set_current_brush(&brush, false);
}

// Dragging the size slider on a window: the brush circle follows while the
// button is down and goes at the release; Shift slows the drag to 1/8 from
// where it was first seen down.
TEST_F(BrushCtrls, SizeSliderDragShowsTheCircleAndShiftSlows) {
  settings.max_size = 400;
  sgui::TPanel2* panel = shown_panel();
  auto* s = new s_brush_slider(form);
  s->SetParent(panel);
  s->SetBounds(10, 10, 200, 20);
  s->SetParam(1);
  const HWND h = panel->Handle();
  auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
    kvtest::mouse(h, type, 10 + x, 15, button, held);
    pump();
  };
  const auto L = Qt::LeftButton, None = Qt::NoButton;
  auto value_at = [&](double x) { return 0.5 + x / 200 * (400 - 0.5); };

  mouse(QEvent::MouseButtonPress, 100, L, L);
  EXPECT_DOUBLE_EQ(brush.size, value_at(100));
  mouse(QEvent::MouseMove, 40, None, L);
  EXPECT_DOUBLE_EQ(brush.size, value_at(40));
  set_key_down(16, true);  // Shift first seen at 60
  mouse(QEvent::MouseMove, 60, None, L);
  EXPECT_DOUBLE_EQ(brush.size, value_at(60));
  mouse(QEvent::MouseMove, 140, None, L);
  EXPECT_DOUBLE_EQ(brush.size, value_at(60 + 80 / 8.0));
  set_key_down(16, false);
  mouse(QEvent::MouseMove, 150, None, L);
  EXPECT_DOUBLE_EQ(brush.size, value_at(150));
  ASSERT_EQ(canvas.circles.size(), 5u);
  for (const auto& c : canvas.circles) EXPECT_TRUE(c.show);
  EXPECT_DOUBLE_EQ(canvas.circles[1].size, value_at(40));

  mouse(QEvent::MouseButtonRelease, 150, L, None);
  ASSERT_EQ(canvas.circles.size(), 6u);
  EXPECT_FALSE(canvas.circles.back().show);
  EXPECT_DOUBLE_EQ(s->value, value_at(150));
  EXPECT_EQ(host->receiver, nullptr);

  // Shift held from the press anchors at the press point.
  set_key_down(16, true);
  mouse(QEvent::MouseButtonPress, 80, L, L);
  mouse(QEvent::MouseMove, 160, None, L);
  EXPECT_DOUBLE_EQ(brush.size, value_at(90));
  mouse(QEvent::MouseButtonRelease, 160, L, None);
  set_key_down(16, false);
}

// Only a slider with a range paints.
TEST_F(BrushCtrls, EmptyRangeDrawsNothing) {
  sgui::TPanel2* panel = shown_panel();
  auto* ranged = new s_slider(form);
  auto* empty = new s_slider(form);
  for (auto* s : {ranged, empty}) s->SetParent(panel);
  ranged->SetBounds(10, 10, 100, 20);
  empty->SetBounds(10, 40, 100, 20);
  empty->min = empty->max = 5;
  ranged->value = ranged->min;  // no bar: the ground colour at the far end
  pump();
  const HWND h = panel->Handle();
  EXPECT_EQ(kvtest::pixel(h, 100, 25), RGB(230, 230, 230));
  EXPECT_EQ(kvtest::pixel(h, 10, 10), RGB(50, 50, 50));  // the frame
  EXPECT_EQ(kvtest::pixel(h, 100, 55), kvtest::pixel(h, 100, 75));  // the panel's own ground
}

}  // namespace
