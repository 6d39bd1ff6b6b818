// The swatch control: the palette files as they are read and written back,
// the shared palettes across several controls, the click table against the
// colour manager, the tabs, and grids larger than a palette.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/services/color_mgr.h"
#include "base/settings/param_table.h"
#include "panel_fixture.h"
#include "panels/color/color_sliders.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "panels/navi/navi_rows.h"
#include "panels/navi/view_ctrls.h"
#include "panels/panel_ctrls.h"
#include "tools/key_state.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

using bytes = std::vector<unsigned char>;

// Entry i of a test palette: (i, 255 − i, i / 2).
bytes ramp(int size) {
  bytes b;
  for (int i = 0; int(b.size()) < size; ++i)
    for (unsigned char c : {uint8_t(i % 256), uint8_t(255 - i % 256), uint8_t(i % 256 / 2)}) b.push_back(c);
  // The loop adds three bytes a pass and can overshoot, so the cut gives the exact size: for 772
  // bytes it makes 258 passes and 774 bytes. Entry 256 starts the ramp again at (0, 255, 0).
  b.resize(size);
  return b;
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Runs swatch controls against palette files in the fixture's own config folder. The palettes, the
// key state and the test hooks are globals, so SetUp and TearDown have to put them back between
// tests.
class SwatchTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    fs::create_directories(folder / "config");
    // The palettes outlive the controls that loaded them. Dropping them here makes a test's first
    // control read the files that test has put down, not the colours of the test before.
    forget_swatch_palettes();
    // The service registry takes ownership; mgr is only a borrowed pointer to the same object.
    mgr = static_cast<ColorMgr*>(services->add<c_color_mgr>(std::make_unique<ColorMgr>()));
    test_hooks().debug_sink = [this](std::string_view t) { debug += std::string(t) + "\n"; };
  }
  void TearDown() override {
    delete form;  // the controls write their files before the hooks go
    form = nullptr;
    // The sink captures this fixture, so it must not stay installed once the fixture is gone.
    test_hooks().debug_sink = nullptr;
    test_hooks().fail_file_step = nullptr;
    key_state = {};
    panel_fixture::TearDown();
  }
  fs::path file(int tab) const { return folder / "config" / ("cols0" + std::to_string(tab) + ".act"); }
  // Binary mode keeps the bytes as they are, with no line-end translation. Zero bytes still create
  // a file, which is how the empty case differs from the missing one.
  void put(int tab, const bytes& b) {
    std::ofstream out(file(tab), std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // A file that does not exist reads as an empty vector, so a size or content check fails on it
  // instead of crashing.
  bytes get(int tab) const {
    std::ifstream in(file(tab), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The form owns the control and the panel shows it. A test may leave it to TearDown or delete it
  // itself when it wants the files written at that point.
  TSwatchControl* make() {
    auto* s = new TSwatchControl(form);
    s->SetParent(panel);
    s->Arrange();
    return s;
  }

  ColorMgr* mgr = nullptr;
  std::string debug;
};

TEST_F(SwatchTest, PaletteFilesAreReadAsFarAsTheyGoAndWrittenBackWhole) {
  struct file_case {
    const char* what;
    int size;        // bytes on disk; -1 missing
    int colours;     // entries read from the file, the rest white
  } cases[] = {
      {"with the 4-byte trailer", 772, 256},
      {"short", 300, 100},
      {"missing", -1, 0},
      {"exact", 768, 256},
      {"empty", 0, 0},
  };
  for (int tab = 0; tab < 5; ++tab)
    if (cases[tab].size >= 0) put(tab, ramp(cases[tab].size));
  // Making the only control loads the five palettes, and deleting it writes them. The palettes
  // stay in memory afterwards, which the checks below depend on.
  delete make();
  for (int tab = 0; tab < 5; ++tab) {
    const file_case& c = cases[tab];
    SCOPED_TRACE(c.what);
    // The ramp's bytes depend only on their position, so the full ramp serves as reference for the
    // shorter files too.
    const bytes r = ramp(768);
    for (int i = 0; i < 256; ++i) {
      // Only whole entries inside the palette count: 300 bytes give 300 / 3 = 100 colours and
      // white from entry 100 on, while the last 4 of 772 bytes are ignored.
      const Rgb want = i < c.colours ? Rgb(r[3 * i], r[3 * i + 1], r[3 * i + 2]) : Rgb(255, 255, 255);
      const RgbHsv& e = swatch_palettes[tab][i];
      ASSERT_TRUE(same(e.rgb, want)) << "entry " << i;
      // The HSV kept beside the colour must be exactly what the conversion gives, for the white
      // filler entries as well.
      const Hsv h = rgb_to_hsv(want);
      ASSERT_EQ(e.hsv.h, h.h);
      ASSERT_EQ(e.hsv.s, h.s);
      ASSERT_EQ(e.hsv.v, h.v);
    }
    // Written back as exactly 768 bytes of what was loaded.
    bytes want(768, 255);
    std::copy_n(r.begin(), 3 * c.colours, want.begin());
    // For the missing file nothing is copied into want, so a new file of 768 bytes of 255 is
    // expected.
    EXPECT_EQ(get(tab), want);
  }
}

TEST_F(SwatchTest, AFileThatCannotBeWrittenStaysAsItWasAndTheOthersAreWritten) {
  for (int tab = 0; tab < 5; ++tab) put(tab, ramp(768));
  TSwatchControl* s = make();
  // The ramp's entry 0 has red 0, so a first byte of 7 in a file proves a new write and 0 proves
  // the old content.
  for (int tab = 0; tab < 5; ++tab) swatch_palettes[tab][0].rgb = Rgb(7, 7, 7);
  // Only the rename of the third file fails. The new content has been prepared by then, so this
  // checks that the old file survives and that the temporary one is removed.
  test_hooks().fail_file_step = [](file_step step, std::string_view path) {
    return step == file_step::rename && path.find("cols02") != std::string_view::npos;
  };
  delete s;
  for (int tab = 0; tab < 5; ++tab) {
    const bytes b = get(tab);
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(b[0], tab == 2 ? 0 : 7) << "tab " << tab;
  }
  EXPECT_NE(debug.find("cols02.act"), std::string::npos) << debug;
  EXPECT_EQ(kvtest::save_temp_files(file(2).parent_path().string()), std::vector<std::string>{});
}

TEST_F(SwatchTest, CtrlClickEditsSurviveASecondControl) {
  put(0, ramp(768));
  TSwatchControl* first = make();
  mgr->set_select_color(Rgb(12, 34, 56));
  // Point (1, 1) lies in the first cell, and 0x0008 is the Control bit of a mouse message. The
  // click stores the selected colour in the palette instead of picking from it.
  first->body->LButtonDown(1, 1, 0x0008);  // entry 0
  EXPECT_TRUE(same(swatch_palettes[0][0].rgb, Rgb(12, 34, 56)));
  // A second control shares the edited palettes; the files are not read again.
  TSwatchControl* second = make();
  EXPECT_EQ(second->body->palette, first->body->palette);
  EXPECT_TRUE(same(swatch_palettes[0][0].rgb, Rgb(12, 34, 56)));
  delete first;
  // The file still holds the ramp's red 0, although the palette in memory already has 12.
  EXPECT_EQ(get(0)[0], 0) << "written only when the last control goes";
  delete second;
  EXPECT_EQ(get(0)[0], 12);
  EXPECT_EQ(get(0)[2], 56);
}

TEST_F(SwatchTest, ClickTable) {
  put(0, ramp(768));
  TSwatchControl* s = make();
  TSwatchBody* body = s->body;
  const int cw = body->cell_width, ch = body->cell_height;
  struct click_case {
    const char* what;
    int flags;          // of the mouse message
    c_key_state keys;   // held at the click
    int entry;          // the cell clicked
    int current, other; // entries expected in the slots; −1 unchanged; −2 the stored colour
  } cases[] = {
      {"plain", 0, {}, 17, 17, -1},
      {"ctrl stores", 0x0008, {}, 18, -2, -1},
      {"ctrl with shift stores", 0x0008, {.shift = true, .ctrl = true}, 19, -2, -1},
      {"shift: this and the next", 0, {.shift = true}, 20, 20, 21},
      {"shift on the last cell", 0, {.shift = true}, 255, 255, 255},
      {"alt: the other slot", 0, {.alt = true}, 22, -1, 22},
      {"shift with alt: current only", 0, {.alt = true, .shift = true}, 23, 23, -1},
  };
  // The cases share one palette, but no two click the same entry, so a colour stored by a Ctrl
  // case cannot disturb a later one.
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slot 1 gets its colour first, so that slot 0 is the current one when the click comes. The
    // two colours differ, which shows which slot a click changed.
    mgr->set_color_index(1);
    mgr->set_select_color(Rgb(1, 1, 1));
    mgr->set_color_index(0);
    mgr->set_select_color(Rgb(200, 150, 100));
    const Rgb before_cell = swatch_palettes[0][c.entry].rgb;
    key_state = c.keys;
    // Aims at the middle of the cell. With cells of 12, entry 20 is column 4, row 1, so the click
    // lands at (54, 18).
    body->LButtonDown((c.entry % 16) * cw + cw / 2, (c.entry / 16) * ch + ch / 2, c.flags);
    key_state = {};
    EXPECT_EQ(body->selected, c.entry);
    if (c.current == -2) {
      EXPECT_TRUE(same(swatch_palettes[0][c.entry].rgb, Rgb(200, 150, 100)));
      EXPECT_TRUE(same(mgr->get_select_color(), Rgb(200, 150, 100)));
      // A storing click overwrites its cell, so the check below that the cell is unchanged must be
      // skipped.
      continue;
    }
    EXPECT_TRUE(same(swatch_palettes[0][c.entry].rgb, before_cell));
    // A slot expected unchanged is compared with the colour set before the click, the others with
    // the palette. Shift on entry 255 has no next entry and puts 255 in both slots.
    const Rgb cur = c.current < 0 ? Rgb(200, 150, 100) : swatch_palettes[0][c.current].rgb;
    const Rgb oth = c.other < 0 ? Rgb(1, 1, 1) : swatch_palettes[0][c.other].rgb;
    EXPECT_TRUE(same(mgr->get_select_color(), cur));
    EXPECT_TRUE(same(mgr->get_back_color(), oth));
  }
}

TEST_F(SwatchTest, TabsStartOnTheFirstPaletteAndSwitchTheBody) {
  TSwatchControl* s = make();
  ASSERT_EQ(s->tabs->tabs.size(), 5);
  EXPECT_EQ(s->tabs->selected, 0);
  EXPECT_EQ(s->body->palette, swatch_palettes[0]);
  // Default grid: 16 × 16 cells of 12; tabs 22 wide and high.
  EXPECT_EQ(s->tabs->tabs[3]->Left(), 66);
  EXPECT_EQ(s->tabs->tabs[3]->Width(), 22);
  EXPECT_EQ(s->body->Top(), 22);
  EXPECT_EQ(s->body->Width(), 193);
  EXPECT_EQ(s->Height(), 22 + 193);
  s->tabs->tabs[2]->LButtonDown(3, 3, 0);
  EXPECT_EQ(s->tabs->selected, 2);
  EXPECT_EQ(s->body->palette, swatch_palettes[2]);
  // Saving and loading act on the selected tab; a missing file loads nothing.
  swatch_palettes[2][5].rgb = Rgb(9, 8, 7);
  const fs::path out = folder / "chosen.act";
  s->SavePaletteAs(out.string());
  ASSERT_EQ(fs::file_size(out), 768u);
  // The entry is changed after saving, so that a load that does nothing and a load that restores
  // (9, 8, 7) can be told apart.
  swatch_palettes[2][5].rgb = Rgb(0, 0, 0);
  s->LoadPaletteFrom((folder / "none.act").string());
  EXPECT_TRUE(same(swatch_palettes[2][5].rgb, Rgb(0, 0, 0)));
  s->LoadPaletteFrom(out.string());
  EXPECT_TRUE(same(swatch_palettes[2][5].rgb, Rgb(9, 8, 7)));
  // No palette file was put down, so the first palette is white, and it stays so because the load
  // touched only the third.
  EXPECT_TRUE(same(swatch_palettes[0][5].rgb, Rgb(255, 255, 255)));
}

TEST_F(SwatchTest, AGridLargerThanAPaletteDrawsFaceAndPicksTheLastEntry) {
  registry->register_table(c_param_env{});
  // The sizes are set before the control is made: 24 cells a side here, then 8 pixels a cell,
  // which gives the width of 24 × 8 + 1 = 193.
  for (int id : {30301, 30302}) registry->set_param_double(id, 24);
  for (int id : {30303, 30304}) registry->set_param_double(id, 8);
  put(1, ramp(768));
  TSwatchControl* s = make();
  EXPECT_EQ(s->body->Width(), 24 * 8 + 1);
  // The tab grows with the grid, 24 + 6 = 30, just as 16 cells gave 22.
  EXPECT_EQ(s->tabs->tabs[1]->Width(), 30);
  EXPECT_EQ(s->tabs->Height(), 30);
  s->tabs->tabs[1]->LButtonDown(3, 3, 0);

  TBitmap shot;
  shot.SetSize(s->body->Width(), s->body->Height());
  s->body->DrawTo(shot.Canvas(), 0, 0);
  // The button face is a system colour, so it is resolved to plain RGB before it can be compared
  // with a pixel.
  const TColor face = TColor(0xFFFFFF & ColorToRGB(clBtnFace));
  // Entry 255 is the last cell with a colour: row 10, column 15; the next is face.
  EXPECT_EQ(shot.Canvas()->GetPixel(15 * 8 + 4, 10 * 8 + 4), TColor(255 | 0 << 8 | 127 << 16));
  EXPECT_EQ(shot.Canvas()->GetPixel(16 * 8 + 4, 10 * 8 + 4), face);
  EXPECT_EQ(shot.Canvas()->GetPixel(23 * 8 + 4, 23 * 8 + 4), face);

  // The tab's preview holds the whole grid, one pixel a cell.
  TBitmap tab_shot;
  tab_shot.SetSize(30, 30);
  s->tabs->tabs[1]->DrawTo(tab_shot.Canvas(), 0, 0);
  ASSERT_NE(s->tabs->tabs[1]->preview, nullptr);
  EXPECT_EQ(s->tabs->tabs[1]->preview->width, 24);
  // The preview starts 4 pixels into the tab, so cell (15, 10) is found at (19, 14).
  EXPECT_EQ(tab_shot.Canvas()->GetPixel(4 + 15, 4 + 10), TColor(255 | 0 << 8 | 127 << 16));
  EXPECT_EQ(tab_shot.Canvas()->GetPixel(4 + 23, 4 + 23), face);

  // The click falls in the last cell, 23 × 24 + 23 = 575, far beyond the palette, and is held to
  // entry 255.
  s->body->LButtonDown(s->body->Width() - 2, s->body->Height() - 2, 0);
  EXPECT_EQ(s->body->selected, 255);
  EXPECT_TRUE(same(mgr->get_select_color(), swatch_palettes[1][255].rgb));
}

}  // namespace

namespace {

using PanelMakerTest = SwatchTest;

// The side panels' control ids for the colour and navigator groups.
TEST_F(PanelMakerTest, MakesTheColourAndNavigatorControls) {
  c_panel_ctrls maker;
  struct made_case {
    int id;
    std::function<bool(TControl*)> is;
    int height;
  } cases[] = {
      {3843, [](TControl* c) { return dynamic_cast<THSVSliders*>(c) != nullptr; }, 85},
      {3844, [](TControl* c) { return dynamic_cast<TRGBControl*>(c) != nullptr; }, 85},
      {3845, [](TControl* c) { return dynamic_cast<TSwatchControl*>(c) != nullptr; }, 22 + 193},
      {4353, [](TControl* c) { return dynamic_cast<TNaviCtrl*>(c) != nullptr; }, 130},
      {4354, [](TControl* c) { return dynamic_cast<TNaviScaleCtrl*>(c) != nullptr; }, 20},
      {4355, [](TControl* c) { return dynamic_cast<TNaviRotCtrl*>(c) != nullptr; }, 20},
  };
  for (const made_case& c : cases) {
    // The maker hands over a control without an owner, so the test must delete it. For the swatch
    // control this also writes its palette files.
    std::unique_ptr<TControl> control(maker.create_control(c.id));
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_TRUE(c.is(control.get())) << c.id;
    EXPECT_EQ(control->Height(), c.height) << c.id;
  }
  // The HSV picker, first of the colour groups, fits itself to the width the
  // panel lays it out at.
  std::unique_ptr<TControl> picker(maker.create_control(3841));
  auto* hsv = dynamic_cast<THSVControl*>(picker.get());
  ASSERT_NE(hsv, nullptr);
  hsv->SetLayoutWidth(150);
  EXPECT_EQ(hsv->Width(), 150);
  EXPECT_GT(hsv->Height(), 100);
}

}  // namespace
