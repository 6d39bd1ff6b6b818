// The tool box: its arrangements and sizes, the colour box, the buttons'
// commands and states, the icon files, and the application's icon store.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/paint_app.h"
#include "app/windows/app_resource.h"
#include "app/windows/tool_box.h"
#include "base/settings/layout_config.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

// The order is left, top, width, height, the same as in the brace lists the tests compare with, so
// one EXPECT_EQ covers a control's place and size and prints all four numbers on a mismatch.
std::vector<int> bounds_of(const TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

// A 24-bit BMP of one colour, as the icon folder holds them.
void write_bmp(const std::string& path, int side, unsigned char r, unsigned char g, unsigned char b) {
  // BMP rows are padded to a multiple of four bytes: side 18 needs 54 bytes and gets 56, side 25
  // needs 75 and gets 76. Leaving the padding out would shift each following row.
  const int row = (side * 3 + 3) & ~3;
  // The buffer starts zeroed, so the header fields not set below, such as the compression, read as
  // 0, which means plain uncompressed pixels.
  std::string data(std::size_t(54 + row * side), '\0');
  // Writes v as four bytes, lowest first, as the BMP header wants, whatever the byte order of the
  // machine.
  auto put32 = [&](int at, int v) {
    for (int i = 0; i < 4; ++i) data[std::size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, int(data.size()));
  // Pixels start after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, side);
  // A positive height means the rows run bottom-up. With a single colour the row order makes no
  // difference to the picture.
  put32(22, side);
  data[26] = 1;
  data[28] = 24;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t at = std::size_t(54 + y * row + x * 3);
      // A 24-bit BMP stores each pixel as blue, green, red, hence the reversed order against the
      // parameters.
      data[at] = char(b);
      data[at + 1] = char(g);
      data[at + 2] = char(r);
    }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  kvtest::write_file(path, data);
}

class ToolBoxTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  // The program folder is set before the services are built, so that icon files are looked up in
  // this test's own folder. The folder starts without icons, and a test that wants some writes
  // them before it makes the box.
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    layout = services.add(std::make_unique<c_layout_config>());
    services.add(std::make_unique<c_main_config>());
    app = add_app_services(services);
  }
  // Takes the application out while the other services are still there, instead of leaving it to
  // the destructor of services. The app pointer must not be used after this.
  void TearDown() override { services.remove<c_paint_app>(); }
  std::unique_ptr<TToolBoxForm> make_box() { return std::make_unique<TToolBoxForm>(nullptr); }

  // Members are destroyed in reverse order, so services goes before the folder and the hooks it
  // was set up with. Keep services below them.
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  // Borrowed pointers: services takes the objects over, and the fixture must not delete them.
  c_layout_config* layout = nullptr;
  c_paint_app* app = nullptr;
};

TEST_F(ToolBoxTest, WithoutSettingsItIsVerticalWithLargeIconsAndTheDesignedGlyphs) {
  auto box = make_box();
  EXPECT_TRUE(box->vertical);
  EXPECT_EQ(box->icon_size, 3);
  EXPECT_EQ(bounds_of(box->lasso_btn), (std::vector<int>{0, 0, 25, 25}));
  EXPECT_EQ(bounds_of(box->brush_btn), (std::vector<int>{25, 27, 25, 25}));
  EXPECT_EQ(bounds_of(box->zoom_btn), (std::vector<int>{25, 156, 25, 25}));
  // Two columns of 25 and a gap of 2 make 52. The 40-pixel colour box is centred in that: (52 -
  // 40) / 2 = 6.
  EXPECT_EQ(box->ClientWidth(), 52);
  EXPECT_EQ(box->ClientHeight(), 183 + 40 + 5);
  EXPECT_EQ(bounds_of(box->color_box), (std::vector<int>{6, 185, 40, 40}));
  EXPECT_FALSE(box->path_btn->Visible());
  EXPECT_FALSE(box->vector_btn->Visible());
  EXPECT_EQ(box->controls.size(), 15u);
  // The colour box comes last in the list and is not a speed button, which is why the loop below
  // casts and skips what does not fit.
  EXPECT_EQ(box->controls.back(), box->color_box);
  // No icon folder: every button keeps the glyph it was designed with.
  for (TControl* c : box->controls)
    if (auto* b = dynamic_cast<TSpeedButton*>(c)) { EXPECT_EQ(b->Glyph()->Width(), 16) << b->Tag; }
  // The tag holds the button's command id; 0x8C22 is the one that switches the lasso button in the
  // enabled-state test below.
  EXPECT_EQ(box->lasso_btn->Tag, 0x8C22);
  EXPECT_EQ(box->lasso_btn->GroupIndex, 1);
}

TEST_F(ToolBoxTest, StoredSizeAndArrangementPlaceButtonsAndColourBox) {
  struct layout_case {
    int size, vert, color_box;
    std::vector<int> brush, box;  // bounds
    int client_width, client_height;
  };
  // The horizontal layout swaps the axes of the vertical one: the small brush button moves from
  // {18, 20} to {20, 18} and the client size from 38 x 167 to 167 x 38. In the last case the
  // hidden colour box keeps its bounds, but the client height falls from 167 to 134.
  const layout_case cases[] = {
      // Horizontal small: two rows 18 high, the box to the right.
      {1, 0, 1, {20, 18, 18, 18}, {136, 6, 28, 28}, 134 + 28 + 5, 38},
      {3, 0, 1, {27, 25, 25, 25}, {185, 6, 40, 40}, 183 + 40 + 5, 52},
      // Vertical small: two columns, the box below.
      {1, 1, 1, {18, 20, 18, 18}, {6, 136, 28, 28}, 38, 134 + 28 + 5},
      {1, 1, 0, {18, 20, 18, 18}, {6, 136, 28, 28}, 38, 134},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.vert) + " " + std::to_string(c.color_box));
    // All three keys are written on every pass, so nothing carries over from the case before, and
    // they are written before the box is made, because it takes them up while it is constructed.
    layout->set_int("tool_box_form.size", c.size);
    layout->set_int("tool_box_form.vert", c.vert);
    layout->set_int("tbcol_visible", c.color_box);
    auto box = make_box();
    EXPECT_EQ(box->icon_size, c.size);
    EXPECT_EQ(bounds_of(box->brush_btn), c.brush);
    EXPECT_EQ(bounds_of(box->color_box), c.box);
    EXPECT_EQ(box->color_box->Visible(), c.color_box == 1);
    EXPECT_EQ(box->ClientWidth(), c.client_width);
    EXPECT_EQ(box->ClientHeight(), c.client_height);
  }
}

TEST_F(ToolBoxTest, AltClickHidesAndShowsTheColourBox) {
  for (int vert : {1, 0}) {
    SCOPED_TRACE(vert);
    layout->set_int("tool_box_form.vert", vert);
    auto box = make_box();
    const int w = box->Width(), h = box->Height();
    // A plain left click first: without Alt the colour box must stay.
    box->Panel1->OnMouseDown(box->Panel1, mbLeft, ssLeft, 3, 3);
    EXPECT_TRUE(is_tool_box_color_box_visible(box.get()));
    box->OnMouseDown(box.get(), mbLeft, ssLeft | ssAlt, 3, 3);
    EXPECT_FALSE(is_tool_box_color_box_visible(box.get()));
    // Only the direction in which the buttons run changes: a vertical box loses height, a
    // horizontal one width. The 46 pixels are the large colour box's 40 plus 6.
    EXPECT_EQ(box->Width(), vert ? w : w - 46);
    EXPECT_EQ(box->Height(), vert ? h - 46 : h);
    // The second Alt click goes to the panel instead of the form, so both handlers are covered,
    // and the sizes must come back exactly.
    box->Panel1->OnMouseDown(box->Panel1, mbLeft, ssAlt, 3, 3);
    EXPECT_TRUE(is_tool_box_color_box_visible(box.get()));
    EXPECT_EQ(box->Width(), w);
    EXPECT_EQ(box->Height(), h);
  }
  // Both functions accept a null box: the query answers false and the toggle does nothing.
  EXPECT_FALSE(is_tool_box_color_box_visible(nullptr));
  toggle_tool_box_color_box(nullptr);
}

TEST_F(ToolBoxTest, TogglesSwitchSizeAndArrangement) {
  auto box = make_box();
  // Starts from the defaults, vertical and large. The steps lead to vertical small (height 167),
  // horizontal small (38) and horizontal large (52), so either toggle must leave the other setting
  // alone.
  toggle_tool_box_icon_size(box.get());
  EXPECT_EQ(box->icon_size, 1);
  EXPECT_EQ(box->ClientHeight(), 134 + 28 + 5);
  toggle_tool_box_arrangement(box.get());
  EXPECT_FALSE(box->vertical);
  EXPECT_EQ(box->ClientHeight(), 38);
  toggle_tool_box_icon_size(box.get());
  EXPECT_EQ(box->icon_size, 3);
  EXPECT_EQ(box->ClientHeight(), 52);

  // What is saved is what a new tool box starts with; the height is not kept.
  box->SetLeft(31);
  box->SaveConfig(layout);
  EXPECT_EQ(layout->get_int("tool_box_form.size", 0), 3);
  // The fallback is -1 because 0 is the expected value; with 0 as fallback a key that was not
  // written would pass unnoticed.
  EXPECT_EQ(layout->get_int("tool_box_form.vert", -1), 0);
  EXPECT_EQ(layout->get_int("tool_box_form.form_left", 0), 31);
  EXPECT_EQ(layout->find("tool_box_form.form_height"), nullptr);
  box.reset();
  auto again = make_box();
  EXPECT_FALSE(again->vertical);
  EXPECT_EQ(again->Left(), 31);
}

TEST_F(ToolBoxTest, ButtonsFollowTheToolAndTheCommandsState) {
  std::vector<int> ran;
  app->start.execute_command = [&](int id) { ran.push_back(id); };
  app->start.is_command_enabled = [](int id) { return id != 0x8C01 && id != 0x8C24; };
  // Set before the box is made, since the hints are expected right after construction. The enabled
  // state, in contrast, is asked for in IdleUpdate.
  app->start.command_hint = [](int id) { return id == 0x8C31 ? std::string("ズーム(Z)") : std::string(); };
  auto box = make_box();
  EXPECT_EQ(box->zoom_btn->Hint, "ズーム(Z)");
  EXPECT_TRUE(box->zoom_btn->ShowHint);
  EXPECT_EQ(box->brush_btn->Hint, "");

  box->IdleUpdate();
  EXPECT_FALSE(box->brush_btn->Enabled());
  EXPECT_FALSE(box->grad_btn->Enabled());
  EXPECT_TRUE(box->erase_btn->Enabled());

  box->hand_btn->Click();
  EXPECT_EQ(ran, (std::vector<int>{0x8C30}));

  box->SelectToolButton(2);
  EXPECT_TRUE(box->brush_btn->Down());
  // No button answers to 14, so the brush stays pressed. The count below makes sure that no second
  // button went down with it.
  box->SelectToolButton(14);
  EXPECT_TRUE(box->brush_btn->Down());
  int down = 0;
  for (TControl* c : box->controls)
    if (auto* b = dynamic_cast<TSpeedButton*>(c)) down += b->Down();
  EXPECT_EQ(down, 1);
  box->SelectToolButton(13);
  EXPECT_TRUE(box->lasso_btn->Down());
  EXPECT_FALSE(box->brush_btn->Down());
}

TEST_F(ToolBoxTest, EachButtonsEnabledStateFollowsItsOwnCommandAtEveryIdleStep) {
  struct row {
    // A pointer to member, so one table can name the buttons and be applied to a box that is made
    // later.
    TSpeedButton* TToolBoxForm::*button;
    int command;
  };
  const row rows[] = {
      {&TToolBoxForm::lasso_btn, 0x8C22},        {&TToolBoxForm::shape_btn, 0x8C23},
      {&TToolBoxForm::hand_btn, 0x8C30},         {&TToolBoxForm::zoom_btn, 0x8C31},
      {&TToolBoxForm::rotate_btn, 0x8C32},       {&TToolBoxForm::move_btn, 0x8C40},
      {&TToolBoxForm::magic_wand_btn, 0x8C21},   {&TToolBoxForm::bucket_btn, 0x8C20},
      {&TToolBoxForm::select_brush_btn, 0x8C03}, {&TToolBoxForm::select_erase_btn, 0x8C04},
      {&TToolBoxForm::brush_btn, 0x8C01},        {&TToolBoxForm::erase_btn, 0x8C02},
      {&TToolBoxForm::spuit_btn, 0x8C10},        {&TToolBoxForm::grad_btn, 0x8C24},
  };
  int disabled = 0;
  // Captures disabled by reference: changing the variable in the loop changes the answer without
  // setting the function again. The starting 0 matches none of the commands in the table.
  app->start.is_command_enabled = [&](int id) { return id != disabled; };
  // The idle step reaches the box through this pointer, so the box is made with new and stored in
  // the application instead of being held by make_box.
  app->tool_box_form = new TToolBoxForm(nullptr);
  TToolBoxForm* box = app->tool_box_form;
  for (const row& r : rows) {
    disabled = r.command;
    // The application's idle step refreshes the box.
    bool done = true;
    app->idle(done);
    // Looks at all 14 buttons for each of the 14 commands, so a button tied to a neighbour's
    // command fails, and so does one that is not enabled again on the next pass.
    for (const row& other : rows)
      EXPECT_EQ((box->*other.button)->Enabled(), other.command != r.command)
          << std::hex << "disabled " << r.command << ", looking at " << other.command;
  }
  // The path and vector buttons belong to no command and stay as they are.
  EXPECT_TRUE(box->path_btn->Enabled());
  EXPECT_TRUE(box->vector_btn->Enabled());
  delete box;
  // Cleared after the delete so that the application is not left with a dangling pointer when
  // TearDown removes it.
  app->tool_box_form = nullptr;
}

TEST_F(ToolBoxTest, IconFilesReplaceTheDesignedGlyphs) {
  // The two files differ in size and colour, so the glyph shows which folder it came from: 18 and
  // red for small, 25 and green for normal.
  write_bmp(dir.file("icon/small/brush.bmp"), 18, 200, 10, 10);
  write_bmp(dir.file("icon/normal/brush.bmp"), 25, 10, 200, 10);
  auto box = make_box();
  EXPECT_EQ(box->brush_btn->Glyph()->Width(), 25);
  // The glyph has four bytes a pixel in the order blue, green, red, so this is the green byte of
  // the fourth pixel in row 3. Index 2 further down is the red one.
  EXPECT_EQ(box->brush_btn->Glyph()->ScanLine(3)[3 * 4 + 1], 200);
  box->BuildSmallIcons();
  EXPECT_EQ(box->brush_btn->Glyph()->Width(), 18);
  EXPECT_EQ(box->brush_btn->Glyph()->ScanLine(3)[3 * 4 + 2], 200);
  // There is no file for the eraser, so its designed glyph of 16 stays while the brush changes.
  EXPECT_EQ(box->erase_btn->Glyph()->Width(), 16);
}

TEST_F(ToolBoxTest, TheIconStoreLoadsWhatExistsAndRecoloursThePanelEyes) {
  c_app_resource store;
  store.load_icons();
  // A missing icon folder is no error: the store just stays empty.
  EXPECT_TRUE(store.entries.empty());
  EXPECT_EQ(get_icon_dib(2), nullptr);

  std::filesystem::create_directories(dir.file("icon"));
  for (const char* name : {"layer_visible0.bmp", "layer_visible1.bmp", "tool_panel_visible0.bmp",
                           "tool_panel_visible1.bmp"})
    std::filesystem::copy_file(kvtest::source_dir() + "/resources/icon/" + name, dir.file("icon/" + std::string(name)));
  app->app_resource.load_icons();
  EXPECT_NE(get_icon_dib(0), nullptr);
  EXPECT_EQ(get_icon_dib(2), nullptr);  // popup_menu.bmp is missing
  // Ids 3 and 4 still answer although 2 has no file, so a missing icon must not shift the ones
  // after it.
  const struct {
    int id;
    unsigned char r, g, b;
  } corners[] = {{3, 180, 180, 180}, {4, 120, 120, 150}};
  for (const auto& c : corners) {
    c_dib24* icon = get_icon_dib(c.id);
    ASSERT_NE(icon, nullptr);
    // The bytes lie as blue, green, red, so they are read backwards to compare with r, g, b.
    const unsigned char* p = icon->get_ptr(0, 0);  // the white background, recoloured
    EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), (std::vector<int>{c.r, c.g, c.b})) << c.id;
  }
  app->app_resource.clear();
  EXPECT_EQ(get_icon_dib(0), nullptr);
}

}  // namespace
