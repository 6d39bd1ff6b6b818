// The texture picker, the compact tip and texture choosers and the brush-set
// panel: what each shows for a folder and for the current brush, and what a
// choice sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "app_fixture.h"
#include "base/settings/layout_config.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "panels/brush/bitmap_selects.h"
#include "panels/brush/brush_set_ctrl.h"
#include "panels/brush/brush_set_panel.h"
#include "panels/brush/texture_ctrl.h"
#include "panels/contents/panel_contents.h"
#include "panels/panel_ctrls.h"
#include "sgui/widgets/menu_list.h"

namespace {

using namespace paint;

std::vector<std::string> captions(sgui::TMenuList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->items.size(); ++i) out.push_back(list->items[i]->Caption());
  return out;
}

// Gives the pickers a fixed set of textures and tips and a current brush of the fixture's own. The
// brush manager keeps a plain pointer to that brush, which decides the order in TearDown.
class Pickers : public kvtest::app_panel_fixture {
protected:
  void SetUp() override {
    app_panel_fixture::SetUp();
    mgr = get_brush_mgr();  // the application's, with no images of its own here
    // The order of these calls matters: tests name textures by index, paper 0 to rock 4, and the
    // folder lists show folders in the order they first appear here.
    mgr->add_texture("paper", "", "/");
    mgr->add_texture("felt", "", "soft");
    mgr->add_texture("grain", "", "/");
    mgr->add_texture("wool", "", "soft");
    mgr->add_texture("rock", "", "hard");
    mgr->add_bitmap_source("dot", "", "/");
    mgr->add_bitmap_source("leaf", "", "nature");
    mgr->add_bitmap_source("bark", "", "nature");
    mgr->set_current_brush(&brush, false);
  }
  void TearDown() override {
    // The control goes while the manager and the brush it follows still exist.
    delete control;
    control = nullptr;
    // The brush is a member of this fixture and dies with it, so the manager is given one of its
    // own brushes before that.
    mgr->set_current_brush(mgr->tool_brushes()[0].get(), false);
    app_panel_fixture::TearDown();
  }
  // The picker has no owner; control keeps it for TearDown to delete. A test can therefore make
  // only one this way.
  TTextureCtrl2* make_picker(int width) {
    auto* picker = new TTextureCtrl2(nullptr);
    control = picker;
    picker->SetParent(form);
    picker->SetBounds(0, 0, width, 200);
    // Lets pending layout messages run, so that positions can be read as soon as the picker is
    // returned.
    Application->ProcessMessages();
    return picker;
  }
  // Shown items as (index, x, y).
  static std::vector<std::vector<int>> shown(TTextureCtrl2* picker) {
    std::vector<std::vector<int>> out;
    // The grid keeps an item for textures outside the folder too and only hides it, so the filter
    // is read from visibility.
    for (TTextureItem* i : picker->grid->items)
      if (i->Visible()) out.push_back({i->index, i->Left(), i->Top()});
    return out;
  }
  c_texture_bitmap* texture(int i) const { return mgr->textures()[i].get(); }

  c_brush_mgr* mgr = nullptr;
  c_brush brush;
  TControl* control = nullptr;
};

TEST_F(Pickers, TheTextureGridPlacesByThePickersWidthAndFiltersByFolder) {
  TTextureCtrl2* picker = make_picker(100);
  // A new grid shows the top folder's textures.
  EXPECT_EQ(shown(picker), (std::vector<std::vector<int>>{{0, 0, 0}, {2, 48, 0}}));
  picker->SetFolder("all");
  // Cells are 48 pixels, so a width of 100 holds two a row, and the fifth texture starts the third
  // row at y = 96.
  EXPECT_EQ(shown(picker), (std::vector<std::vector<int>>{{0, 0, 0}, {1, 48, 0}, {2, 0, 48}, {3, 48, 48}, {4, 0, 96}}));
  EXPECT_EQ(picker->folder_list->selected_caption, "all");
  struct width_case {
    int width, per_row;
  } cases[] = {{100, 2}, {47, 1}, {20, 1}, {144, 3}};
  // The count is the width divided by 48, rounded down but never below one: 144 gives 3, while 47
  // and 20 still give 1.
  for (const width_case& c : cases) {
    picker->SetBounds(0, 0, c.width, 200);
    Application->ProcessMessages();
    EXPECT_EQ(picker->grid->PerRow(), c.per_row) << c.width;
  }
  picker->SetBounds(0, 0, 20, 200);
  // Arranges directly instead of waiting for messages. With one item a row, texture 1 moves below
  // texture 0.
  picker->grid->Arrange();
  EXPECT_EQ(shown(picker)[1], (std::vector<int>{1, 0, 48}));
  picker->SetFolder("soft");
  // The shown items close up from the top, but keep their texture indexes 1 and 3.
  EXPECT_EQ(shown(picker), (std::vector<std::vector<int>>{{1, 0, 0}, {3, 0, 48}}));
  // A folder is listed once however many textures it has. "all" is accepted by SetFolder but is
  // not offered in this list.
  EXPECT_EQ(captions(picker->folder_list), (std::vector<std::string>{"/", "soft", "hard"}));
}

TEST_F(Pickers, TheTextureGridFollowsTheBrushAndAClickSetsTheTexture) {
  TTextureCtrl2* picker = make_picker(100);
  picker->SetFolder("soft");
  // Items are indexed by texture, not by place in the filtered grid, so this is wool, the second
  // one shown.
  picker->grid->items[3]->LButtonDown(2, 2, 0);
  EXPECT_EQ(brush.texture, texture(3));
  // Without this, the comparison above would also pass if both pointers were null.
  ASSERT_NE(texture(3), nullptr);
  // A brush whose texture lies elsewhere moves the grid there; one without
  // a texture leaves the filter alone.
  c_brush other;
  other.texture = texture(4);
  mgr->set_current_brush(&other, true);
  EXPECT_EQ(picker->grid->folder, "hard");
  c_brush bare;
  mgr->set_current_brush(&bare, true);
  EXPECT_EQ(picker->grid->folder, "hard");
  mgr->set_current_brush(&brush, true);
  EXPECT_EQ(picker->grid->folder, "soft");
}

TEST_F(Pickers, AFolderChosenInOnePickerSwitchesEveryPicker) {
  // The forms are built from these services and makers, so they must be registered before the
  // first form is created.
  services.add(std::make_unique<c_layout_config>());
  services.add(std::make_unique<c_main_config>());
  add_panel_ctrl_maker(services);
  add_panel_content_maker(services);
  std::unique_ptr<TToolForm> a(create_panel_set_form("custom1", "texture_bitmap"));
  std::unique_ptr<TToolForm> b(create_panel_set_form("custom2", "texture_bitmap brush_bitmap"));
  a->Show();
  b->Show();
  // The application holds plain pointers to the forms; a folder chosen in one picker reaches the
  // other through this list.
  app->tool_forms = {a.get(), b.get()};
  auto* pa = dynamic_cast<TTextureCtrl2*>(a->texture_picker->control());
  auto* pb = dynamic_cast<TTextureCtrl2*>(b->texture_picker->control());
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  // Entry 1 is "soft", after "/". The click goes to the first picker only, yet the second must
  // change its grid and its list caption.
  pa->folder_list->items[1]->Click();
  EXPECT_EQ(app->texture_folder, "soft");
  EXPECT_EQ(pa->grid->folder, "soft");
  EXPECT_EQ(pb->grid->folder, "soft");
  EXPECT_EQ(pb->folder_list->selected_caption, "soft");
  // The forms are deleted when the test returns, so the application must drop its pointers to them
  // first.
  app->tool_forms.clear();
}

TEST_F(Pickers, TipRowListsAFolderOrEveryTipAndFollowsTheBrushQuietly) {
  // The tip is set before the row is made, because the row takes its first folder and file from
  // the current brush.
  brush.set_tip_bitmap("dot", "/", false);
  auto* row = new TBrushBitmapSelect(nullptr);
  control = row;
  row->SetParent(form);
  // Unlike the texture picker's list, this one starts with "all", followed by the folders in order
  // of first use.
  EXPECT_EQ(captions(row->folder_list), (std::vector<std::string>{"all", "/", "nature"}));
  EXPECT_EQ(row->folder_list->selected_caption, "/");
  EXPECT_EQ(captions(row->file_list), (std::vector<std::string>{"dot"}));
  EXPECT_EQ(row->file_list->selected_caption, "dot");
  EXPECT_EQ(row->Height(), row->folder_list->Height() + 2);

  row->folder_list->items[0]->Click();  // "all"
  EXPECT_EQ(app->bitmap_folder, "all");
  EXPECT_EQ(captions(row->file_list), (std::vector<std::string>{"dot", "leaf", "bark"}));
  row->file_list->items[2]->Click();
  ASSERT_NE(brush.tip, nullptr);
  // The tip gets the folder it really lies in, "nature", although it was chosen while the row
  // showed "all".
  EXPECT_EQ(brush.tip->name, "bark");
  EXPECT_EQ(brush.tip->folder, "nature");

  // A brush whose tip lies in another folder: the list moves there without
  // announcing it.
  app->bitmap_folder = "unchanged";
  c_brush other;
  other.set_tip_bitmap("dot", "/", false);
  mgr->set_current_brush(&other, true);
  EXPECT_EQ(row->folder_list->selected_caption, "/");
  EXPECT_EQ(captions(row->file_list), (std::vector<std::string>{"dot"}));
  // The marker set above is no real folder, so it would be lost if the row had announced its move.
  EXPECT_EQ(app->bitmap_folder, "unchanged");

  row->SetLayoutWidth(204);  // a = 80
  // The folder list runs from 2 to a − 2 = 78 and the file list from a + 2 = 82 to 200, which
  // leaves 4 pixels between them and 4 at the right edge.
  EXPECT_EQ(row->folder_list->BoundsRect().left, 2);
  EXPECT_EQ(row->folder_list->Width(), 76);
  EXPECT_EQ(row->file_list->Left(), 82);
  EXPECT_EQ(row->file_list->Width(), 118);
  EXPECT_EQ(row->Width(), 204);
}

TEST_F(Pickers, TextureRowOffersNoneAndReannouncesTheBrushesFolder) {
  app->texture_folder = "soft";
  brush.texture = texture(1);
  auto* row = new TTextureBitmapSelect(nullptr);
  control = row;
  row->SetParent(form);
  EXPECT_EQ(row->Height(), 20);
  EXPECT_EQ(row->folder_list->selected_caption, "soft");
  // The entry for no texture comes first and shifts the others by one, so entry 2 below is wool,
  // texture 3.
  EXPECT_EQ(captions(row->file_list), (std::vector<std::string>{"なし", "felt", "wool"}));
  EXPECT_EQ(row->file_list->selected_caption, "felt");

  row->file_list->items[2]->Click();
  EXPECT_EQ(brush.texture, texture(3));
  row->file_list->items[0]->Click();
  EXPECT_EQ(brush.texture, nullptr);
  EXPECT_EQ(row->file_list->selected_caption, "なし");

  // Every notice of a brush with a texture announces its folder again, even
  // the same one; a brush without one leaves the folder list alone.
  brush.texture = texture(3);
  // A value that differs from the brush's folder makes the repeated announcement visible. The
  // row's own list already stands on "soft", so a check of that list would prove nothing.
  app->texture_folder = "elsewhere";
  mgr->notify_param(&brush, 7);
  EXPECT_EQ(app->texture_folder, "soft");
  c_brush bare;
  app->texture_folder = "elsewhere";
  mgr->set_current_brush(&bare, true);
  EXPECT_EQ(app->texture_folder, "elsewhere");
  EXPECT_EQ(row->folder_list->selected_caption, "soft");
  // The file list still follows the brush and falls back to the entry for no texture, even though
  // the folder stays.
  EXPECT_EQ(row->file_list->selected_caption, "なし");
}

TEST_F(Pickers, TheBrushSetPanelIsAsHighAsItsRows) {
  // Set before the panel is made, so that it is built and laid out with this value.
  registry->set_param_double(30540, 12);
  auto* panel = new TBrushSetPanel(nullptr);
  control = panel;
  panel->SetParent(form);
  panel->SetLayoutWidth(171);  // half = 85
  EXPECT_EQ(panel->Height(), 206);
  EXPECT_EQ(panel->Width(), 171);
  // With half = 85, the list takes 85 − 4 = 81 pixels from 2, and the brush set starts at 85 + 2 =
  // 87 and ends at 169, 2 short of the panel's 171.
  EXPECT_EQ(panel->set_list->Left(), 2);
  EXPECT_EQ(panel->set_list->Width(), 81);
  EXPECT_EQ(panel->brush_set->Left(), 87);
  EXPECT_EQ(panel->brush_set->Width(), 82);
  EXPECT_EQ(panel->brush_set->Height(), 206);
  // The list must point at the brush set shown beside it, not at another one.
  EXPECT_EQ(panel->set_list->brush_set, panel->brush_set);
}

}  // namespace
