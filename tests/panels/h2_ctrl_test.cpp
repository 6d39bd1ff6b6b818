// The two-control row: shares of the width, margins and the row's height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "sgui/graphic_control2.h"
#include "sgui/h2_ctrl.h"
#include "sgui/widgets/check_box.h"

namespace {

// Lays out rows of two controls at given widths and checks where each control lands and how tall
// the row becomes. Each case builds a fresh row that owns its controls, sets the sides, ratio and
// margins, then calls SetLayoutWidth and reads the bounds straight back. The cases cover sides
// next to each other, stacked sides and a row with one side.
class H2Ctrl : public kvtest::vcl_fixture {};

// With a = trunc((width - 4) × ratio), the left control starts at 2 and is a - 4 wide; the right
// starts at a + 2 and takes width - 4 - a. For width 100 and ratio 0.5, a is 48, giving 2/44 and
// 50/48.
TEST_F(H2Ctrl, LayoutSplitsTheWidthAndTakesTheTallerSide) {
  struct layout_case {
    double ratio;
    int width;
    int top1, bottom1, h1, top2, bottom2, h2;
    RECT left, right;  // left, top, width, height
    // The larger top + height + bottom: the last case has 0 + 30 + 2 = 32 against 1 + 10 + 1 = 12,
    // so the right control grows from 10 to 30.
    int height;
  } cases[] = {
      // Invert texture beside texture strength: a = trunc(196 × 0.6) = 117.
      {0.6, 200, 0, 0, 20, 0, 0, 20, {2, 0, 113, 20}, {119, 0, 79, 20}, 20},
      // A label beside a choice list: a = trunc(196 × 0.3) = 58; the list is
      // taller, the label stretches to the row less its margins.
      {0.3, 200, 3, 1, 14, 0, 0, 20, {2, 3, 54, 16}, {60, 0, 138, 20}, 20},
      {0.5, 100, 0, 2, 30, 1, 1, 10, {2, 0, 44, 30}, {50, 1, 48, 30}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    sgui::TH2Ctrl row(nullptr);
    auto* left = new sgui::TGraphicControl2(&row);
    auto* right = new sgui::TGraphicControl2(&row);
    // Starting heights must be set before the layout, which measures the row from them and then
    // overwrites them.
    left->SetHeight(c.h1);
    right->SetHeight(c.h2);
    row.left = left;
    row.right = right;
    row.split_ratio = c.ratio;
    row.top1 = c.top1, row.bottom1 = c.bottom1, row.top2 = c.top2, row.bottom2 = c.bottom2;
    row.SetLayoutWidth(c.width);
    EXPECT_EQ(left->Left(), c.left.left);
    EXPECT_EQ(left->Top(), c.left.top);
    EXPECT_EQ(left->Width(), c.left.right);
    EXPECT_EQ(left->Height(), c.left.bottom);
    EXPECT_EQ(right->Left(), c.right.left);
    EXPECT_EQ(right->Top(), c.right.top);
    EXPECT_EQ(right->Width(), c.right.right);
    EXPECT_EQ(right->Height(), c.right.bottom);
    EXPECT_EQ(row.Width(), c.width);
    EXPECT_EQ(row.Height(), c.height);
  }
}

TEST_F(H2Ctrl, ACheckBoxWhoseCaptionItsShareWouldClipGoesBelow) {
  struct fit_case {
    const char* caption;
    int width;
    bool stacked;
  } cases[] = {
      {"aa", 146, false},
      {"コルベル式補正", 146, true},  // a side panel's width
      {"コルベル式補正", 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption + std::string(" in ") + std::to_string(c.width));
    sgui::TH2Ctrl row(nullptr);
    auto* slider = new sgui::TGraphicControl2(&row);
    slider->SetHeight(20);
    auto* box = new sgui::TKVCheckBox(&row);
    box->SetCaption(c.caption);
    row.left = slider;
    row.right = box;
    row.top2 = 2;
    row.SetLayoutWidth(c.width);
    if (c.stacked) {
      EXPECT_EQ((std::vector<int>{slider->Left(), slider->Top(), slider->Width()}), (std::vector<int>{2, 0, c.width - 4}));
      // 22 is the slider's height of 20 plus top2; stacked controls both get the full width less 2
      // at each edge.
      EXPECT_EQ((std::vector<int>{box->Left(), box->Top(), box->Width()}), (std::vector<int>{2, 22, c.width - 4}));
      EXPECT_EQ(row.Height(), 22 + box->Height());
    } else {
      EXPECT_EQ(box->Top(), 2);
      EXPECT_GT(box->Left(), slider->Left() + slider->Width());
    }
    // Must hold in both arrangements, since stacking exists to keep the caption whole.
    EXPECT_GE(box->Width(), box->NeededWidth());
  }
}

TEST_F(H2Ctrl, MissingControlTakesNoPlace) {
  sgui::TH2Ctrl row(nullptr);
  auto* right = new sgui::TGraphicControl2(&row);
  right->SetHeight(18);
  row.right = right;
  row.top1 = 40;  // margins of the missing side count for nothing
  row.SetLayoutWidth(120);
  EXPECT_EQ(row.Height(), 18);
  // The right control keeps its own share, trunc(116 × 0.5) + 2 = 60, and does not spread into the
  // empty left half.
  EXPECT_EQ(right->Left(), 60);
  EXPECT_EQ(right->Width(), 58);
}

}  // namespace
