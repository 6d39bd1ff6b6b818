// The curve editor with the mouse: the plot it draws, inserting points only
// where there is room, removing a point dragged past its neighbour, the end
// points held in x, the clamp above the plot, the right-click reset, and the
// freehand table drag.
#include <gtest/gtest.h>

#include "platform/gui/vcl/graphics.h"
#include "sgui/widgets/spline_ctrl.h"
#include "sgui_fixture.h"

namespace {

using paint::c_spline;
using paint::TSplineCtrl;

class SplineCtrlTest : public kvtest::sgui_fixture {
protected:
  TSplineCtrl* make(int w, int h) {
    auto* c = place<TSplineCtrl>(0, 0, w, h);
    c->Resized();
    c->OnChange = [this](TObject*) { ++changes; };
    return c;
  }
  static c_spline& spline(TSplineCtrl* c) { return *c->current_curve->spline; }
  static std::vector<std::pair<double, double>> points(TSplineCtrl* c) {
    std::vector<std::pair<double, double>> v;
    for (auto* p : spline(c).points) v.emplace_back(p->x, p->y);
    return v;
  }
  int changes = 0;
};

TEST_F(SplineCtrlTest, ANewControlShowsTheDiagonalInItsPlot) {
  TSplineCtrl* c = make(120, 100);
  EXPECT_EQ(c->plot_width, 100);
  EXPECT_EQ(c->plot_height, 80);
  TBitmap bmp;
  bmp.SetSize(120, 100);
  c->DrawTo(bmp.Canvas(), 0, 0);
  const TColor curve = TColor(50 | 50 << 8 | 50 << 16);
  auto px = [&](int x, int y) { return bmp.Canvas()->Pixels[x][y]; };
  // The diagonal from (10, 90) to (109, 10): column i at y 90 − 0.8 i.
  // (A column's y may round either way by one.)
  for (int i : {5, 30, 70, 95}) {
    const int y = int(90 - 0.8 * i);
    EXPECT_TRUE(px(10 + i, y) == curve || px(10 + i, y - 1) == curve || px(10 + i, y + 1) == curve) << i;
    EXPECT_NE(px(10 + i, y - 4), curve) << i;
  }
  // The end points' 6 × 6 frames.
  EXPECT_EQ(px(12, 88), clBlack);
  EXPECT_EQ(px(107, 8), clBlack);
  // The plot frame, a grid line, and plain background inside and outside.
  EXPECT_EQ(px(50, 90), clBlack);
  EXPECT_EQ(px(35, 40), TColor(0x808080));
  EXPECT_EQ(px(30, 40), TColor(ColorToRGB(clBtnFace)));
  EXPECT_EQ(px(5, 5), TColor(ColorToRGB(clBtnFace)));
}

TEST_F(SplineCtrlTest, PressesInsertOnlyWhereThereIsRoomAndDragsMoveThePoint) {
  TSplineCtrl* c = make(120, 100);
  // Between (0, 0) and (1, 1): inserted at the press and picked up.
  c->LButtonDown(60, 50, MK_LBUTTON);
  ASSERT_EQ(points(c).size(), 3u);
  EXPECT_EQ(c->selected_point, 1);
  EXPECT_DOUBLE_EQ(points(c)[1].first, 0.5);
  EXPECT_DOUBLE_EQ(points(c)[1].second, 0.5);
  EXPECT_EQ(changes, 1);
  // Above the plot: y is held at 1; x keeps the gap to its neighbours.
  c->LButtonDrag(108, -40, MK_LBUTTON);
  EXPECT_DOUBLE_EQ(points(c)[1].second, 1.0);
  EXPECT_DOUBLE_EQ(points(c)[1].first, 0.98);
  c->LButtonUp(108, -40, 0);

  // Points 0.04 apart leave no room; 0.05 apart do.
  struct room_case {
    const char* text;
    size_t after;
  } cases[] = {{"0 0 2048 2048 2211 2211 4096 4096", 4}, {"0 0 2048 2048 2253 2253 4096 4096", 5}};
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.text);
    c->SetCurveText(rc.text);
    const double mid = (points(c)[1].first + points(c)[2].first) / 2;
    c->SplinePress(int(c->ScreenX(mid)) , 80);
    EXPECT_EQ(points(c).size(), rc.after);
  }
}

TEST_F(SplineCtrlTest, DraggingPastANeighbourRemovesThePointAndEndsMoveOnlyVertically) {
  TSplineCtrl* c = make(120, 100);
  c->SetCurveText("0 0 1024 1024 2048 3072 4096 4096");  // inner points at x 0.25 and 0.5
  const int before = changes;
  c->LButtonDown(35, 70, MK_LBUTTON);  // on (0.25, 0.25)
  EXPECT_EQ(c->selected_point, 1);
  c->LButtonDrag(60, 70, MK_LBUTTON);  // onto the right neighbour's column: kept
  EXPECT_EQ(points(c).size(), 4u);
  EXPECT_DOUBLE_EQ(points(c)[1].first, 0.48);
  c->LButtonDrag(61, 70, MK_LBUTTON);  // past it: removed
  EXPECT_EQ(points(c).size(), 3u);
  EXPECT_EQ(c->selected_point, -1);
  EXPECT_EQ(changes, before + 3);  // the press, the move, the removal

  // The first point follows y only.
  c->LButtonDown(10, 90, MK_LBUTTON);
  EXPECT_EQ(c->selected_point, 0);
  c->LButtonDrag(50, 50, MK_LBUTTON);
  EXPECT_DOUBLE_EQ(points(c)[0].first, 0.0);
  EXPECT_DOUBLE_EQ(points(c)[0].second, 0.5);
  // Far below the plot: y is held at 0.
  c->LButtonDrag(50, 300, MK_LBUTTON);
  EXPECT_DOUBLE_EQ(points(c)[0].second, 0.0);
}

TEST_F(SplineCtrlTest, RightClickResetsToTheStraightLineAndTellsTheOwner) {
  TSplineCtrl* c = make(120, 100);
  c->SetCurveText("0 410 1024 1024 2048 3072 3072 3500 4096 4000");
  ASSERT_EQ(points(c).size(), 5u);
  EXPECT_EQ(changes, 0);  // a curve text is no edit
  c->RButtonDown(50, 50, MK_RBUTTON);
  const std::vector<std::pair<double, double>> line{{0, 0}, {1, 1}};
  EXPECT_EQ(points(c), line);
  EXPECT_EQ(changes, 1);
}

TEST_F(SplineCtrlTest, TableModeDrawsStraightSegmentsIntoTheTable) {
  // Plot 255 × 255: one pixel is one index and one value.
  TSplineCtrl* c = make(275, 275);
  c->current_curve->table_mode = true;
  ASSERT_EQ(c->TableIndex(20), 10);
  ASSERT_EQ(c->TableValue(265), 0);
  c->LButtonDown(20, 265, MK_LBUTTON);
  c->LButtonDrag(30, 165, MK_LBUTTON);
  for (int i = 10; i <= 20; ++i) EXPECT_EQ(c->current_curve->table[size_t(i)], (i - 10) * 10) << i;
  EXPECT_EQ(c->current_curve->table[9], 9);
  EXPECT_EQ(c->current_curve->table[21], 21);
  EXPECT_EQ(changes, 1);

  // Backwards, past both ends of the table and its range: held inside.
  c->TableLine(300, 550, 240, -50);
  EXPECT_EQ(c->current_curve->table[240], 0);
  EXPECT_EQ(c->current_curve->table[250], 50);
  EXPECT_EQ(c->current_curve->table[255], 100);
  c->TableLine(-5, 0, 2, 700);
  EXPECT_EQ(c->current_curve->table[0], 255);
  c->TableLine(3, 0, 3, -9);
  EXPECT_EQ(c->current_curve->table[3], 0);
}

}  // namespace
