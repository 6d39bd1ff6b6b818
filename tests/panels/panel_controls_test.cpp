// The small controls the panels are made of: the icon button, the tabbed page
// control, the fold separator and the binding of controls to tool parameters.
#include <gtest/gtest.h>

#include <fstream>

#include "codec/cx_image.h"
#include "panel_fixture.h"
#include "panels/controls/page_ctrl.h"
#include "sgui/widgets/param_binding.h"
#include "panels/controls/separator.h"
#include "panels/controls/speed_button.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace {

using namespace paint;
using kvtest::pixel;

// Replaces the command with a counter, so the tests see when a click would run it without running
// anything.
struct counting_button : TKVSpeedButton {
  using TKVSpeedButton::TKVSpeedButton;
  int runs = 0;
  void Execute() override { ++runs; }
};

// Adds to the panel fixture a way to write icon files where LoadIcon looks for them and to read
// single pixels back.
class PanelControlsTest : public kvtest::panel_fixture {
protected:
  // Writes a w x h icon whose pixel (x, y) is colour(x, y) (B, G, R).
  template <class F>
  void write_icon(const std::string& name, int w, int h, F colour) {
    // The name may hold a subfolder, as in "small/t.bmp", which has to exist before the image is
    // saved.
    std::filesystem::create_directories((folder / "icon" / name).parent_path());
    c_dib24 dib;
    // An ASSERT in a helper leaves only the helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(dib.create(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb c = colour(x, y);
        unsigned char* p = dib.get_ptr(x, y);
        // Blue comes first in memory; at() reverses the same order when it reads.
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
      }
    ASSERT_NE(save_dib24_image((folder / "icon" / name).string(), &dib), 0);
  }
  static Rgb at(const c_dib24& d, int x, int y) {
    const unsigned char* p = d.get_ptr(x, y);
    return Rgb(p[2], p[1], p[0]);
  }
};

bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(PanelControlsTest, SpeedButtonRunsOnlyOnAReleaseOverIt) {
  auto* b = place<counting_button>(10, 10, 18, 18);
  struct drag_case {
    const char* name;
    std::vector<std::pair<int, int>> drags;
    int runs;
  };
  // The button is 18 wide, so its columns run from 0 to 17 and x = 18 is the first one outside.
  // Row 0 counts as outside too, although it belongs to the bounds.
  const drag_case cases[] = {
      {"press and release", {}, 1},
      {"dragged out to the right", {{18, 5}}, 0},
      {"dragged onto the top row", {{5, 0}}, 0},
      {"dragged out and back in", {{-1, 5}, {5, 5}}, 1},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The button is shared by all cases, so the count starts again in each.
    b->runs = 0;
    b->LButtonDown(5, 5, MK_LBUTTON);
    EXPECT_TRUE(b->pressed);
    for (auto [x, y] : c.drags) b->LButtonDrag(x, y, MK_LBUTTON);
    // The release is at (5, 5) in every case, so only the last drag decides: after (18, 5) nothing
    // runs even though the release itself lies inside.
    b->LButtonUp(5, 5, 0);
    EXPECT_EQ(b->runs, c.runs);
    EXPECT_FALSE(b->pressed);
  }
  // Run on press: at the press, never again at the release.
  b->runs = 0;
  b->run_on_press = true;
  b->LButtonDown(5, 5, MK_LBUTTON);
  EXPECT_EQ(b->runs, 1);
  b->LButtonUp(5, 5, 0);
  EXPECT_EQ(b->runs, 1);
}

TEST_F(PanelControlsTest, IconKeyBecomesTheFaceAndTheDisabledCopyFadesHalfway) {
  // Key (10, 20, 30) at the top left and again at (2, 1); two coloured pixels.
  const Rgb key(10, 20, 30), red(200, 0, 0), mixed(90, 150, 31);
  // The top left pixel defines the key. The second key pixel, away from that corner, shows that
  // the colour is replaced wherever it occurs.
  write_icon("small/t.bmp", 3, 2, [&](int x, int y) {
    if ((x == 0 && y == 0) || (x == 2 && y == 1)) return key;
    return x == 1 && y == 0 ? red : mixed;
  });
  auto* b = place<TKVSpeedButton>(10, 10, 18, 18);
  // Set before loading, because the loaded bitmaps already contain this colour in place of the
  // key.
  b->key_color = Rgb(240, 100, 51);
  b->LoadIcon("small/t.bmp");
  ASSERT_TRUE(b->normal_bitmap && b->disabled_bitmap);
  const c_dib24& n = *b->normal_bitmap;
  const c_dib24& d = *b->disabled_bitmap;
  // The key pixels hold the plain face colour in the disabled copy too; only the other pixels are
  // faded.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{2, 1}}) {
    EXPECT_TRUE(at(n, x, y) == b->key_color) << x << "," << y;
    EXPECT_TRUE(at(d, x, y) == b->key_color) << x << "," << y;
  }
  EXPECT_TRUE(at(n, 1, 0) == red);
  // grey(red) = 200 / 3 = 66: (66 + 240) / 2, (66 + 100) / 2, (66 + 51) / 2.
  EXPECT_TRUE(at(d, 1, 0) == Rgb(153, 83, 58));
  // grey(mixed) = 271 / 3 = 90.
  EXPECT_TRUE(at(d, 0, 1) == Rgb(165, 95, 70));

  // A missing file and a file that is no image both keep the icon.
  c_dib24* before = b->normal_bitmap.get();
  // Compared by pointer, so even an equal bitmap loaded anew would be noticed. The second file
  // starts with the letters of a bitmap but has no valid header; its temporary stream closes at
  // the end of the statement, before LoadIcon opens it.
  b->LoadIcon("small/none.bmp");
  std::ofstream(folder / "icon" / "bad.bmp") << "BM not really";
  b->LoadIcon("bad.bmp");
  EXPECT_EQ(b->normal_bitmap.get(), before);
}

TEST_F(PanelControlsTest, ToolIconsComeBySizeAndSwapPlaceWithTheArrangement) {
  // The same name in both folders with different sizes, so the loaded width tells which file was
  // taken.
  write_icon("small/t.bmp", 18, 18, [](int, int) { return Rgb(1, 2, 3); });
  write_icon("normal/t.bmp", 25, 25, [](int, int) { return Rgb(4, 5, 6); });
  struct icon_case {
    bool normal, vertical;
    std::vector<int> bounds;
    int icon_width;
  };
  // The call passes 7 and 30 each time. The vertical arrangement uses them as left and top, the
  // horizontal one swaps them to 30 and 7; the size is 18 or 25 whatever the button had before.
  for (const icon_case& c : {icon_case{false, true, {7, 30, 18, 18}, 18}, icon_case{false, false, {30, 7, 18, 18}, 18},
                             icon_case{true, true, {7, 30, 25, 25}, 25}, icon_case{true, false, {30, 7, 25, 25}, 25}}) {
    auto* b = place<TKVSpeedButton>(0, 0, 10, 10);
    (c.normal ? set_normal_tool_icon : set_small_tool_icon)(b, "t.bmp", 7, 30, c.vertical);
    EXPECT_EQ((std::vector<int>{b->Left(), b->Top(), b->Width(), b->Height()}), c.bounds);
    ASSERT_TRUE(b->normal_bitmap);
    EXPECT_EQ(b->normal_bitmap->width, c.icon_width);
  }
  // Without a file the button gets no bitmap but still takes its tool size.
  auto* none = place<TKVSpeedButton>(0, 0, 10, 10);
  set_small_tool_icon(none, "missing.bmp", 1, 2, true);
  EXPECT_FALSE(none->normal_bitmap);
  EXPECT_EQ(none->Width(), 18);
}

TEST_F(PanelControlsTest, SpeedButtonDrawsTheBitmapOfItsStateAndSinksWhenDown) {
  // Only the corner is black and becomes the key; the other 15 pixels stay blue.
  write_icon("solid.bmp", 4, 4, [](int x, int y) { return x + y == 0 ? Rgb(0, 0, 0) : Rgb(0, 0, 255); });
  auto* b = place<TKVSpeedButton>(10, 10, 18, 18);
  b->LoadIcon("solid.bmp");
  pump();
  // Pixels are read from the panel's window, hence the 10 added for the button's place. A 4 pixel
  // icon in 18 starts at (18 - 4) / 2 = 7, so (8, 8) is its pixel (1, 1), a blue one.
  HWND h = panel->Handle();
  // Centred at (7, 7); the key pixel there shows the face.
  EXPECT_EQ(pixel(h, 10 + 8, 10 + 8), RGB(0, 0, 255));
  EXPECT_EQ(pixel(h, 10 + 0, 10 + 0), COLORREF(0xF0F0F0));  // raised: light top-left
  // A pressed button shifts its icon by one, so the same icon pixel is looked for at (9, 9) below.
  b->down = true;
  b->SetEnabled(false);
  b->Repaint();
  pump();
  EXPECT_EQ(pixel(h, 10 + 0, 10 + 0), COLORREF(0x141414));  // sunken
  // Disabled blue moved one pixel: grey 85, (85 + 240) / 2 = 162 in each channel.
  EXPECT_EQ(pixel(h, 10 + 9, 10 + 9), RGB(162, 162, 162));
}

TEST_F(PanelControlsTest, IdleUpdateFollowsTheCommandButNeverWithoutOne) {
  auto* b = place<TKVSpeedButton>(10, 10, 18, 18);
  // The button enters the host's list on creation, which is how idle() reaches it; its deletion at
  // the end must empty the list again.
  EXPECT_NE(std::find(host->graphics.begin(), host->graphics.end(), b), host->graphics.end());
  // With command 0 the idle step has nothing to ask, so a state set by hand stays.
  b->SetEnabled(false);
  host->idle();
  EXPECT_FALSE(b->Enabled());  // command 0
  b->command = 0x8C01;  // selecting the brush: always possible
  host->idle();
  EXPECT_TRUE(b->Enabled());
  b->command = 34051;  // deleting a layer: no picture here
  host->idle();
  EXPECT_FALSE(b->Enabled());
  delete b;
  EXPECT_TRUE(host->graphics.empty());
}

TEST_F(PanelControlsTest, PageControlShowsOnePageBelowTheTabs) {
  auto* pages = place<s_page_ctrl>(0, 0, 200, 120);
  // A null control adds no tab and returns null.
  EXPECT_EQ(pages->AddPage("none", nullptr, 30), nullptr);
  EXPECT_EQ(pages->tabs.size(), 0u);
  auto* one = new sgui::TPanel2(form);
  auto* two = new sgui::TPanel2(form);
  // Both start under the form, so the parent check below proves that AddPage moved them.
  one->SetParent(form), two->SetParent(form);
  s_tab* t1 = pages->AddPage("RGB", one, 30);
  s_tab* t2 = pages->AddPage("HSV", two, 40);
  ASSERT_EQ(pages->tabs.size(), 2u);
  EXPECT_EQ(one->Parent(), pages);
  EXPECT_FALSE(one->Visible());
  EXPECT_FALSE(two->Visible());  // adding selects nothing
  EXPECT_EQ(pages->current, nullptr);
  // Tabs stand side by side: the second starts where the first, 30 wide, ends.
  EXPECT_EQ(t2->Left(), 30);
  EXPECT_EQ(t2->Width(), 40);
  EXPECT_EQ(t2->Height(), 16);

  // Two selections in a row, to see that the second one hides the page shown by the first.
  pages->Select(t1);
  pages->Select(t2);
  EXPECT_FALSE(one->Visible());
  EXPECT_TRUE(two->Visible());
  EXPECT_EQ(two->Left(), 0);
  EXPECT_EQ(two->Top(), 16);
  EXPECT_EQ(two->Width(), 200);
  // The page gets what the 16 pixel tab row leaves: 120 - 16 = 104.
  EXPECT_EQ(two->Height(), 104);

  pump();
  HWND h = pages->Handle();
  // Column 30 is the left edge of the second tab, column 0 that of the first.
  EXPECT_EQ(pixel(h, 30, 0), RGB(255, 0, 0));  // current tab's frame
  EXPECT_EQ(pixel(h, 0, 0), RGB(0, 0, 0));
  // A click on the first tab selects it.
  t1->LButtonDown(3, 3, MK_LBUTTON);
  EXPECT_EQ(pages->current, t1);
  EXPECT_TRUE(one->Visible());
  EXPECT_FALSE(two->Visible());
}

TEST_F(PanelControlsTest, SeparatorFlipsAndCallsItsHandlerEachClick) {
  auto* s = place<TKVSeparator>(10, 10, 100, 20);
  int calls = 0;
  // The handler gets the separator itself, so one function could serve several.
  s->on_change = [&](TKVSeparator* who) {
    EXPECT_EQ(who, s);
    ++calls;
  };
  s->LButtonDown(1, 1, MK_LBUTTON);
  // It starts open, so the first click closes it.
  EXPECT_FALSE(s->open);
  pump();
  HWND h = panel->Handle();
  // At height 20 the closed bar ends before row 16, so row 15 is its last. The open one ends
  // before row 14, so below row 13 has its colour and row 15 does not.
  EXPECT_EQ(pixel(h, 10 + 50, 10 + 15), RGB(0x8E, 0x8E, 0x8E));  // closed: to height - 4
  s->LButtonDown(1, 1, MK_LBUTTON);
  EXPECT_TRUE(s->open);
  EXPECT_EQ(calls, 2);
  pump();
  EXPECT_EQ(pixel(h, 10 + 50, 10 + 13), RGB(0x69, 0x69, 0x69));
  EXPECT_NE(pixel(h, 10 + 50, 10 + 15), RGB(0x69, 0x69, 0x69));  // open: to height - 6
}

TEST_F(PanelControlsTest, BindingTakesTheParameterOrOnlyTheTag) {
  // After the number and name come the lower limit, the upper limit and the starting value, as the
  // slider shows once bound.
  registry->add_i_param(900, "size", 8, 24, 12);
  registry->add_d_param(901, "opacity", 0, 1, 0.5);
  registry->add_b_param(902, "aa", true);
  registry->add_s_param(903, "pattern", "two");

  auto* slider = place<sgui::TKVSlider>(0, 0, 200, 20);
  bind_slider_to_param(slider, 900);
  EXPECT_EQ(slider->Tag, 900);
  EXPECT_EQ(slider->Caption(), "size");
  EXPECT_EQ(slider->GetValue(), 12);
  // Values outside 8 to 24 are pulled to the nearer limit, and fractions are cut off rather than
  // rounded, so 9.7 gives 9.
  slider->SetValue(30);
  EXPECT_EQ(slider->GetValue(), 24);
  slider->SetValue(3);
  EXPECT_EQ(slider->GetValue(), 8);
  slider->SetValue(9.7);
  EXPECT_EQ(slider->GetValue(), 9);  // whole values only

  // Binding again replaces the range and the whole-number rule: 0.25 is now kept as it is.
  bind_slider_to_param(slider, 901);
  EXPECT_EQ(slider->max, 1);
  slider->SetValue(0.25);
  EXPECT_EQ(slider->GetValue(), 0.25);

  auto* other = place<sgui::TKVSlider>(0, 30, 200, 20);
  other->SetCaption("kept");
  other->SetValue(42);
  // No parameter 999 is registered, so the slider gets the tag and keeps its own caption and
  // value.
  bind_slider_to_param(other, 999);
  EXPECT_EQ(other->Tag, 999);
  EXPECT_EQ(other->Caption(), "kept");
  EXPECT_EQ(other->GetValue(), 42);
  // A null slider is accepted and ignored.
  bind_slider_to_param(nullptr, 900);

  auto* box = place<sgui::TKVCheckBox>(0, 60, 100, 18);
  bind_check_box_to_param(box, 902);
  EXPECT_EQ(box->Caption(), "aa");
  EXPECT_TRUE(box->GetChecked());
  box->LButtonDown(1, 1, MK_LBUTTON);  // the user unticks it: the parameter follows
  // Read through the parameter's target, the variable that the box writes to.
  EXPECT_FALSE(*registry->find_b_param(902)->target);

  auto* list = place<sgui::TMenuList>(0, 90, 100, 20);
  for (const char* c : {"one", "two", "three"}) list->AddItem(c, 0);
  // Another entry is chosen first, so that the change to "two" can only come from the binding.
  list->SelectText("one");
  bind_menu_list_to_param(list, 903);
  EXPECT_EQ(list->selected_caption, "two");
  *registry->find_s_param(903)->target = "none of them";
  // The parameter's text now matches no entry, so binding must leave this choice alone.
  list->SelectText("three");
  bind_menu_list_to_param(list, 903);
  EXPECT_EQ(list->selected_caption, "three");
}

}  // namespace
