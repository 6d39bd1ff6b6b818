// The colour boxes, the saturation-value square with its hue bar, the hue ring
// with its triangle, and the holder that switches between the two pickers:
// geometry, the positions that become colours, Alt on the other slot, and the
// style switch.
#include <gtest/gtest.h>

#include <cmath>

#include "app/services/color_mgr.h"
#include "base/settings/param_table.h"
#include "base/settings/ui_config.h"
#include "commands/execute_command.h"
#include "tools/key_state.h"
#include "panel_fixture.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/hsv_ring.h"

namespace {

using namespace paint;

class HsvCtrlsTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    register_tool_params(*registry, {});
    mgr = static_cast<ColorMgr*>(services->add<c_color_mgr>(std::make_unique<ColorMgr>()));
    mgr->set_hsv_at(1, Hsv(200, 10, 20));
    mgr->set_color_index(0);
    mgr->set_select_hsv(Hsv(90, 128, 128));
  }
  ColorMgr* mgr = nullptr;
};

struct rect_case {
  const char* what;
  TControl* control;
  int left, top, width, height;
};

void expect_rects(const std::vector<rect_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.control->Left(), c.left);
    EXPECT_EQ(c.control->Top(), c.top);
    EXPECT_EQ(c.control->Width(), c.width);
    EXPECT_EQ(c.control->Height(), c.height);
  }
}

TEST_F(HsvCtrlsTest, ColourBoxesAtBothSizesWithTheCurrentSlotOnTop) {
  mgr->set_color_index(1);
  auto* fb = place<TFBColorControl>(10, 10, 40, 40);
  EXPECT_EQ(fb->Width(), 40);
  expect_rects({{"box 0", fb->box0, 4, 4, 20, 20},
                {"box 1", fb->box1, 16, 16, 20, 20},
                {"switch", fb->transparent_button, 4, 26, 10, 10}});
  // Where the boxes overlap the current slot's box is hit (and drawn) on top.
  EXPECT_EQ(fb->ControlAtPos(POINT{20, 20}, true), fb->box1);
  mgr->set_color_index(0);
  EXPECT_EQ(fb->ControlAtPos(POINT{20, 20}, true), fb->box0);

  fb->SetBoxSize(40);
  expect_rects({{"box 0", fb->box0, 0, 0, 22, 22},
                {"box 1", fb->box1, 18, 18, 22, 22},
                {"switch", fb->transparent_button, 0, 24, 16, 16}});
  EXPECT_EQ(fb->ControlAtPos(POINT{20, 20}, true), fb->box0);
  // Out-of-range slots are ignored.
  fb->BringSlotToFront(2);
  fb->RepaintSlot(-1);
  EXPECT_EQ(fb->ControlAtPos(POINT{20, 20}, true), fb->box0);
}

TEST_F(HsvCtrlsTest, ClickingABoxSelectsItsSlotAndEndsTransparentMode) {
  auto* fb = place<TFBColorControl>(10, 10, 40, 40);
  mgr->set_transparent(true);
  fb->box1->LButtonDown(2, 2, MK_LBUTTON);
  EXPECT_EQ(mgr->get_color_index(), 1);
  EXPECT_FALSE(mgr->is_transparent_color());
  // The switch flips the mode both ways.
  fb->transparent_button->LButtonDown(1, 1, MK_LBUTTON);
  EXPECT_TRUE(mgr->is_transparent_color());
  fb->transparent_button->LButtonDown(1, 1, MK_LBUTTON);
  EXPECT_FALSE(mgr->is_transparent_color());
}

TEST_F(HsvCtrlsTest, SquareAndBarTurnPositionsIntoColours) {
  auto* sv = place<TSVCtrl>(0, 0, 150, 150);
  auto* bar = place<THCtrl>(0, 160, 150, 10);
  ASSERT_EQ(sv->gradient->width, 150);

  struct sv_case {
    double x, y;
    bool reversed;
    int s, v;
  } sv_cases[] = {
      {75, 0, false, 128, 0},   {75, 149, false, 128, 254}, {200, 10, false, 255, 17},
      {-4, 10, false, 0, 17},   {75, 0, true, 128, 255},    {75, 149, true, 128, 1},
  };
  for (const auto& c : sv_cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.reversed ? " reversed" : ""));
    registry->set_param_bool(30480, c.reversed);
    sv->SetFromPoint(c.x, c.y);
    EXPECT_EQ(mgr->get_select_hsv().h, 90);
    EXPECT_EQ(mgr->get_select_hsv().s, c.s);
    EXPECT_EQ(mgr->get_select_hsv().v, c.v);
  }
  registry->set_param_bool(30480, false);

  struct bar_case {
    double x;
    int h;
  } bar_cases[] = {{75, 180}, {-5, 0}, {160, 359}, {0, 0}, {149, 357}};
  for (const auto& c : bar_cases) {
    SCOPED_TRACE(c.x);
    bar->SetFromPoint(c.x, 5);
    EXPECT_EQ(mgr->get_select_hsv().h, c.h);
  }
  // The bar's pixels: hue x × 360 / n at full saturation and value.
  const unsigned char* p = bar->bar->get_ptr(75, 3);
  const Rgb cyan = hsv_to_rgb_exact(Hsv(180, 255, 255));
  EXPECT_EQ(p[2], cyan.r);
  EXPECT_EQ(p[1], cyan.g);
  EXPECT_EQ(p[0], cyan.b);
}

TEST_F(HsvCtrlsTest, SquareGradientIsRebuiltOnlyForANewHue) {
  auto* sv = place<TSVCtrl>(0, 0, 150, 150);
  auto pixel = [&](int x, int y) {
    const unsigned char* p = sv->gradient->get_ptr(x, y);
    return Rgb(p[2], p[1], p[0]);
  };
  const Rgb expected = hsv_to_rgb_exact(Hsv(90, uint8_t(100 * 256 / 150), uint8_t(120 * 256 / 150)));
  EXPECT_EQ(pixel(100, 120).r, expected.r);
  EXPECT_EQ(pixel(100, 120).g, expected.g);
  // A new saturation keeps the gradient; a new hue refills it.
  sv->gradient->fill(1, 2, 3);
  mgr->set_select_hsv(Hsv(90, 10, 10));
  EXPECT_EQ(pixel(100, 120).r, 1);
  mgr->set_select_hsv(Hsv(0, 10, 10));
  EXPECT_EQ(pixel(100, 120).r, hsv_to_rgb_exact(Hsv(0, uint8_t(100 * 256 / 150), uint8_t(120 * 256 / 150))).r);
}

TEST_F(HsvCtrlsTest, AltAloneWritesTheOtherSlotWithTheCurrentHue) {
  auto* sv = place<TSVCtrl>(0, 0, 150, 150);
  auto* bar = place<THCtrl>(0, 160, 150, 10);
  key_state.alt = true;
  sv->LButtonDown(75, 0, MK_LBUTTON);
  sv->LButtonDrag(0, 149, MK_LBUTTON);
  EXPECT_EQ(mgr->get_select_hsv().h, 90);
  EXPECT_EQ(mgr->get_select_hsv().s, 128);
  EXPECT_EQ(mgr->get_hsv_at(1).h, 90);
  EXPECT_EQ(mgr->get_hsv_at(1).s, 0);
  EXPECT_EQ(mgr->get_hsv_at(1).v, 254);
  bar->SetFromPoint(75, 5);
  EXPECT_EQ(mgr->get_hsv_at(1).h, 180);
  EXPECT_EQ(mgr->get_select_hsv().h, 90);
  // Alt with another key is not "Alt alone".
  key_state.shift = true;
  sv->SetFromPoint(0, 0);
  EXPECT_EQ(mgr->get_select_hsv().s, 0);
  key_state = c_key_state{};
}

TEST_F(HsvCtrlsTest, RingPressesStartHueOrTriangleDragsOrNothing) {
  auto* ring = place<v_hsv_ctrl2>(0, 0, 150, 150);
  ASSERT_EQ(ring->Width(), 150);

  ring->LButtonDown(140, 75, MK_LBUTTON);  // distance 65: on the ring
  EXPECT_EQ(ring->drag_mode, 1);
  EXPECT_EQ(mgr->get_select_hsv().h, 150);
  EXPECT_EQ(mgr->get_select_hsv().s, 128);
  ring->LButtonDrag(75, 5, MK_LBUTTON);  // straight above: 60
  EXPECT_EQ(mgr->get_select_hsv().h, 60);
  ring->LButtonUp(75, 5, 0);

  const Hsv before = mgr->get_select_hsv();
  ring->LButtonDown(2, 2, MK_LBUTTON);  // outside the outer circle
  EXPECT_EQ(ring->drag_mode, 0);
  ring->LButtonDrag(75, 75, MK_LBUTTON);
  EXPECT_EQ(mgr->get_select_hsv().s, before.s);
  EXPECT_EQ(mgr->get_select_hsv().v, before.v);

  ring->LButtonDown(75, 75, MK_LBUTTON);  // the centre: in the triangle
  EXPECT_EQ(ring->drag_mode, 2);
  EXPECT_EQ(mgr->get_select_hsv().h, 60);

  // The hues of the four directions.
  EXPECT_EQ(ring->HueAt(140, 75), 150);
  EXPECT_EQ(ring->HueAt(75, 10), 60);
  EXPECT_EQ(ring->HueAt(75, 140), 240);
  EXPECT_EQ(ring->HueAt(10, 75), 330);
}

TEST_F(HsvCtrlsTest, TrianglePointsClampToItsCorners) {
  auto* ring = place<v_hsv_ctrl2>(0, 0, 150, 150);
  // r = 75, inner radius 56.25: A (46.9, 26.3), B (46.9, 123.7), C (131.25, 75).
  struct tri_case {
    const char* what;
    double x, y;
    int s, v;  // -1: not checked
  } cases[] = {
      {"far left below B", -50, 300, 0, 0},
      {"right of C", 200, 75, 255, 255},
      {"the white corner", 47.5, 27, 0, 255},
      {"just inside the black corner", 48, 122, -1, 0},
      {"below the lower edge", 90, 140, 255, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int s = -2, v = -2;
    ring->PointToTriangle(c.x, c.y, s, v);
    if (c.s >= 0) {
      EXPECT_NEAR(s, c.s, 2);
    }
    if (c.v >= 0) {
      EXPECT_NEAR(v, c.v, 8);
    }
  }
  // A drag writes what the map says for the current slot, keeping the hue.
  mgr->set_select_hsv(Hsv(60, 0, 0));
  ring->LButtonDown(75, 75, MK_LBUTTON);
  ring->LButtonDrag(200, 75, MK_LBUTTON);
  EXPECT_EQ(mgr->get_select_hsv().h, 60);
  EXPECT_EQ(mgr->get_select_hsv().s, 255);
  EXPECT_EQ(mgr->get_select_hsv().v, 255);
}

TEST_F(HsvCtrlsTest, RingBitmapsAndMarkers) {
  auto* ring = place<v_hsv_ctrl2>(0, 0, 150, 150);
  ring->Draw();
  ASSERT_TRUE(ring->ring);
  ASSERT_EQ(ring->ring->width, 150);
  auto at = [](c_dib24& d, int x, int y) {
    const unsigned char* p = d.get_ptr(x, y);
    return Rgb(p[2], p[1], p[0]);
  };
  // Mid-ring to the right is the pure hue 150; the corner is background.
  const Rgb green = hsv_to_rgb_exact(Hsv(150, 255, 255));
  EXPECT_EQ(at(*ring->ring, 140, 75).g, green.g);
  EXPECT_EQ(at(*ring->ring, 140, 75).b, green.b);
  EXPECT_EQ(at(*ring->ring, 1, 1).r, button_face_color.r);
  // The triangle is coloured for the current hue from its map.
  const unsigned char* m = ring->triangle_map->get_ptr(75, 75);
  ASSERT_EQ(m[0], 1);
  const Rgb inside = hsv_to_rgb(90, m[2], m[1]);
  EXPECT_EQ(at(*ring->ring, 75, 75).r, inside.r);
  EXPECT_EQ(at(*ring->ring, 75, 75).g, inside.g);

  // The hue-60 marker sits straight above the centre at 0.85 r.
  int x = 0, y = 0;
  ring->RingMarker(60, x, y);
  EXPECT_EQ(x, 75);
  EXPECT_EQ(y, int(75 - 0.85 * 75));

  // A resize drops both bitmaps; the next drawing rebuilds them at the new size.
  ring->SetSize(120);
  EXPECT_FALSE(ring->ring);
  EXPECT_FALSE(ring->triangle_map);
  ring->Draw();
  EXPECT_EQ(ring->ring->width, 120);
  EXPECT_EQ(ring->triangle_map->width, 120);
}

TEST_F(HsvCtrlsTest, HolderFitsItsPickerAndTogglesStyleForEveryHolder) {
  registry->set_param_double(30306, 0);
  auto* a = place<THSVControl>(0, 0, 200, 300);
  EXPECT_NE(dynamic_cast<hsv_old::THSVControl*>(a->inner), nullptr);
  a->RebuildControl(0);
  EXPECT_EQ(a->inner->Width(), 200);
  EXPECT_EQ(a->inner->Height(), 210);

  registry->set_param_double(30306, 1);
  auto* b = place<THSVControl>(0, 0, 160, 160);
  ASSERT_NE(dynamic_cast<v_hsv_ctrl2*>(b->inner), nullptr);
  EXPECT_EQ(b->margin, 5);
  b->SetLayoutWidth(170);
  EXPECT_EQ(b->inner->Width(), 160);
  EXPECT_EQ(b->Width(), 170);
  EXPECT_EQ(b->Height(), 170);
  EXPECT_EQ(b->inner->Left(), 5);

  ASSERT_EQ(mgr->hsv_controls.size(), 2u);
  execute_command(0x9013);  // the option command's way in
  EXPECT_EQ(get_param_int(30306), 0);
  EXPECT_NE(dynamic_cast<hsv_old::THSVControl*>(a->inner), nullptr);
  EXPECT_NE(dynamic_cast<hsv_old::THSVControl*>(b->inner), nullptr);
  EXPECT_EQ(b->inner->Width(), 160);  // min(170 − 10, 170 − 20) + 10
  toggle_hsv_control_style();
  EXPECT_NE(dynamic_cast<v_hsv_ctrl2*>(a->inner), nullptr);
  EXPECT_NE(dynamic_cast<v_hsv_ctrl2*>(b->inner), nullptr);
  EXPECT_EQ(b->inner->Width(), 160);

  delete a;
  EXPECT_EQ(mgr->hsv_controls.size(), 1u);
}

}  // namespace
