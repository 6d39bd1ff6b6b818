// The RGB and HSV slider rows as live views of the colour manager: what they
// show after notices of either slot, what a slider writes back, and that a
// destroyed row no longer hears the manager.
#include <gtest/gtest.h>

#include "app/services/color_mgr.h"
#include "panel_fixture.h"
#include "panels/color/color_sliders.h"

namespace {

using namespace paint;

class ColorSlidersTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    mgr = static_cast<ColorMgr*>(services->add<c_color_mgr>(std::make_unique<ColorMgr>()));
    mgr->set_color_index(1);
    mgr->set_select_color(Rgb(200, 100, 50));
    mgr->set_color_index(0);
    mgr->set_select_color(Rgb(10, 20, 30));
  }
  // Both rows 200 wide, laid out.
  void make_rows() {
    rgb = place<TRGBControl>(0, 0, 200, 85);
    hsv = place<THSVSliders>(0, 90, 200, 85);
    rgb->Resized();
    hsv->Resized();
  }
  void expect_shows(Rgb c, Hsv h) {
    EXPECT_EQ(rgb->red->GetValue(), c.r);
    EXPECT_EQ(rgb->green->GetValue(), c.g);
    EXPECT_EQ(rgb->blue->GetValue(), c.b);
    EXPECT_EQ(hsv->hue->GetValue(), h.h);
    EXPECT_EQ(hsv->saturation->GetValue(), h.s);
    EXPECT_EQ(hsv->value->GetValue(), h.v);
  }
  // A press and release at x on the slider's track.
  static void click_at(sgui::TKVSlider* s, int x) {
    s->LButtonDown(x, 5, 0);
    s->LButtonUp(x, 5, 0);
  }

  ColorMgr* mgr = nullptr;
  TRGBControl* rgb = nullptr;
  THSVSliders* hsv = nullptr;
};

TEST_F(ColorSlidersTest, StartAtTheCurrentColourAndFollowNoticesOfEitherSlot) {
  make_rows();
  expect_shows(Rgb(10, 20, 30), mgr->get_hsv_at(0));
  EXPECT_EQ(rgb->red->Height(), 24);
  EXPECT_EQ(hsv->value->Top(), 53);
  EXPECT_EQ(hsv->value->Width(), 190);

  // Selecting the other slot moves all six to its colour.
  mgr->set_color_index(1);
  expect_shows(Rgb(200, 100, 50), mgr->get_hsv_at(1));
  // A change of the slot that is not current shows that slot's colour too.
  mgr->set_color_at(0, Rgb(1, 2, 3));
  EXPECT_EQ(mgr->get_color_index(), 1);
  expect_shows(Rgb(1, 2, 3), mgr->get_hsv_at(0));
}

TEST_F(ColorSlidersTest, ASliderReplacesOneComponentOfTheCurrentColour) {
  make_rows();
  // Red to its end; the other components stay.
  click_at(rgb->red, rgb->red->Width() - 1);
  EXPECT_EQ(mgr->get_select_color().r, 255);
  EXPECT_EQ(mgr->get_select_color().g, 20);
  EXPECT_EQ(mgr->get_select_color().b, 30);
  // The HSV row heard the same change.
  EXPECT_EQ(hsv->hue->GetValue(), mgr->get_select_hsv().h);

  // A position between whole values writes the truncated component.
  rgb->green->LButtonDown(50, 5, 0);
  const double dragged = rgb->green->PosToValue(50);
  rgb->green->LButtonUp(50, 5, 0);
  EXPECT_EQ(mgr->get_select_color().g, int(dragged));
  EXPECT_EQ(rgb->green->GetValue(), int(dragged));

  // Saturation at its end is 255 and shows 100.
  click_at(hsv->saturation, hsv->saturation->Width() - 1);
  EXPECT_EQ(mgr->get_select_hsv().s, 255);
  EXPECT_EQ(hsv->saturation->ShownText(), "100");
  EXPECT_EQ(rgb->red->GetValue(), mgr->get_select_color().r);
}

TEST_F(ColorSlidersTest, MovingValueOfAGreyKeepsItsHue) {
  mgr->set_select_hsv(Hsv(200, 0, 100));
  make_rows();
  EXPECT_EQ(hsv->hue->GetValue(), 200);
  click_at(hsv->value, hsv->value->Width() - 1);
  EXPECT_EQ(mgr->get_select_hsv().h, 200);
  EXPECT_EQ(mgr->get_select_hsv().s, 0);
  EXPECT_EQ(mgr->get_select_hsv().v, 255);
  EXPECT_EQ(hsv->hue->GetValue(), 200);
  EXPECT_EQ(rgb->red->GetValue(), 255);
  EXPECT_EQ(hsv->value->ShownText(), "100");
}

TEST_F(ColorSlidersTest, DestroyedRowsHearNothing) {
  const std::size_t before = mgr->listener_count();
  make_rows();
  EXPECT_EQ(mgr->listener_count(), before + 2);
  delete rgb;
  delete hsv;
  ASSERT_EQ(mgr->listener_count(), before);
  mgr->set_select_color(Rgb(9, 9, 9));
  mgr->set_color_index(1);
  EXPECT_EQ(mgr->get_select_color().r, 200);
}

TEST_F(ColorSlidersTest, WithoutAColourManagerTheRowsShowBlackAndChangeNothing) {
  services->remove<c_color_mgr>();
  make_rows();
  expect_shows(Rgb(0, 0, 0), Hsv(0, 0, 0));
  click_at(rgb->red, rgb->red->Width() - 1);
  EXPECT_EQ(rgb->red->GetValue(), 255);
}

}  // namespace
