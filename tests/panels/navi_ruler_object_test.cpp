// The navigator strip and the ruler panel of the panel windows: the sliders
// against the active view, the buttons' enabled states, the ruler box
// following the picture, and the grid divisions.
#include <gtest/gtest.h>

#include "app/views/rulers.h"
#include "app_fixture.h"
#include "panels/navi/navi_panel_object.h"
#include "panels/ruler/ruler_ctrl_object.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "tools/grid.h"
#include "view/pic_view.h"

namespace {

using namespace paint;

using NaviRulerObjectTest = kvtest::app_panel_fixture;

TEST_F(NaviRulerObjectTest, TheNavigatorSlidersTurnAndZoomTheActiveView) {
  TNaviPanelObject navi;
  navi.panel->SetParent(form);
  navi.panel->SetBounds(0, 0, 300, 60);
  EXPECT_EQ(navi.rotation_slider->Width(), 300 - 71);
  EXPECT_EQ(navi.scale1_button->Left(), 300 - 23);
  // Without a view the sliders change nothing and are disabled.
  navi.RotationChanged();
  navi.UpdateState();
  EXPECT_FALSE(navi.rotation_slider->Enabled());
  EXPECT_FALSE(navi.zoom_slider->Enabled());

  open_picture(200, 200);
  PicView* view = active();
  ASSERT_NE(view, nullptr);
  navi.UpdateState();
  EXPECT_TRUE(navi.rotation_slider->Enabled());
  EXPECT_FALSE(navi.rotate_reset_button->Enabled());  // unrotated

  navi.rotation_slider->SetValue(900);
  navi.RotationChanged();
  EXPECT_EQ(view->angle_tenths, -900);
  EXPECT_EQ(navi.rotation_slider->GetValue(), 900);
  navi.UpdateState();
  EXPECT_TRUE(navi.rotate_reset_button->Enabled());

  navi.zoom_slider->SetValue(16);
  navi.ZoomChanged();
  EXPECT_DOUBLE_EQ(view->scale, 16);
  EXPECT_EQ(navi.zoom_slider->ShownText(), "1600");

  // The strip follows a change made elsewhere.
  view->set_scale(2);
  navi.UpdateFromView();
  EXPECT_DOUBLE_EQ(navi.zoom_slider->GetValue(), 2);
}

TEST_F(NaviRulerObjectTest, EveryRulerPanelsBoxFollowsThePicturesRulers) {
  TRulerCtrlObject first, second;
  Pic* p = open_picture(64, 64);
  ASSERT_EQ(p->rulers_shown, 0);
  // Ticking one panel's box shows the rulers; both boxes follow.
  first.ruler_box->LButtonDown(2, 2, 0);
  EXPECT_EQ(p->rulers_shown, 1);
  EXPECT_TRUE(second.ruler_box->GetChecked());
  // Hidden by any way through toggle_rulers: both boxes clear.
  toggle_rulers(p);
  EXPECT_FALSE(first.ruler_box->GetChecked());
  EXPECT_FALSE(second.ruler_box->GetChecked());
}

TEST_F(NaviRulerObjectTest, TheKindListAndTheDivisionSlidersSetTheRulerState) {
  TRulerCtrlObject ruler;
  ASSERT_EQ(ruler.kind_list->items.size(), 9);
  EXPECT_EQ(ruler.kind_list->items[2]->Caption(), "平行線");
  ruler.kind_list->items[2]->Click();
  EXPECT_EQ(current_ruler_kind(), 2);

  use_division_patterns = true;  // a custom grid was accepted
  ruler.split1_slider->SetValue(7);
  ruler.RulerInput(ruler.split1_slider);
  EXPECT_FALSE(use_division_patterns);
  EXPECT_EQ(ruler.split1_slider->Tag, grid_division_1_param);
}

}  // namespace
