// The brush tip picker: columns by width, filtering by folder, arranging only
// on a new folder, the click rule for tips sharing a name, and the folder
// choice stored as the application's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/tips/brush_tip.h"
#include "panels/brush/brush_bitmap_ctrl.h"
#include "sgui/widgets/menu_list.h"

namespace {

using namespace paint;

class TipPicker : public kvtest::app_panel_fixture {
protected:
  void SetUp() override {
    app_panel_fixture::SetUp();
    mgr = get_brush_mgr();  // the application's, with no tips of its own here
    // Two tips named "dot": one in a subfolder, listed first, and one in "/".
    mgr->add_bitmap_source("dot", "", "soft");
    mgr->add_bitmap_source("line", "", "/");
    mgr->add_bitmap_source("dot", "", "/");
    mgr->add_bitmap_source("leaf", "", "soft");
    mgr->add_bitmap_source("star", "", "x");
    mgr->set_current_brush(&brush, false);
  }
  void TearDown() override {
    delete picker;
    picker = nullptr;
    mgr->set_current_brush(mgr->tool_brushes()[0].get(), false);
    app_panel_fixture::TearDown();
  }
  TBrushBitmapCtrl2* make_picker(int width) {
    picker = new TBrushBitmapCtrl2(nullptr);
    picker->SetParent(form);
    picker->SetBounds(0, 0, width, 200);
    Application->ProcessMessages();
    return picker;
  }
  // Shown items as (index, x, y).
  std::vector<std::vector<int>> shown() const {
    std::vector<std::vector<int>> out;
    for (TBrushBitmapItem* i : picker->grid->items)
      if (i->Visible()) out.push_back({i->index, i->Left(), i->Top()});
    return out;
  }

  c_brush_mgr* mgr = nullptr;
  c_brush brush;
  TBrushBitmapCtrl2* picker = nullptr;
};

TEST_F(TipPicker, ColumnsFollowTheWidthAndTheFolderFilters) {
  make_picker(200);
  const int border = picker->Width() - picker->grid->ClientWidth();
  struct row {
    int width, columns;
  };
  // The grid fills the picker below its folder row.
  for (const row& r : {row{100, 3}, row{20, 1}, row{32, 1}, row{64, 2}}) {
    picker->SetBounds(0, 0, r.width + border, 200);
    ASSERT_EQ(picker->grid->ClientWidth(), r.width);
    EXPECT_EQ(picker->grid->Columns(), r.columns) << r.width;
  }
  // Nothing shows before a folder is set.
  EXPECT_TRUE(shown().empty());
  picker->SetBounds(0, 0, 64 + border, 200);
  picker->SetFolder("all");
  EXPECT_EQ(shown(), (std::vector<std::vector<int>>{{0, 0, 0}, {1, 32, 0}, {2, 0, 32}, {3, 32, 32}, {4, 0, 64}}));
  EXPECT_EQ(picker->folder_list->selected_caption, "all");
  picker->SetFolder("soft");
  EXPECT_EQ(shown(), (std::vector<std::vector<int>>{{0, 0, 0}, {3, 32, 0}}));
  // The same folder again arranges nothing: a moved item stays where it is.
  picker->grid->items[3]->SetLeft(90);
  picker->SetFolder("soft");
  EXPECT_EQ(picker->grid->items[3]->Left(), 90);
  // The folder list names the manager's tip folders.
  std::vector<std::string> folders;
  for (int i = 0; i < picker->folder_list->items.size(); ++i)
    folders.push_back(picker->folder_list->items[i]->Caption());
  EXPECT_EQ(folders, (std::vector<std::string>{"soft", "/", "x"}));
}

TEST_F(TipPicker, AClickTakesTheTipOfThatNameFromTheRootFolderFirst) {
  make_picker(100);
  picker->SetFolder("all");
  struct row {
    int item;
    int source;  // the tip the brush gets
  };
  // "dot" in "soft" is clicked, the one in "/" is taken; a name only a
  // subfolder has falls back to the first of that name.
  for (const row& r : {row{0, 2}, row{2, 2}, row{3, 3}, row{4, 4}, row{1, 1}}) {
    picker->grid->items[r.item]->LButtonDown(3, 3, 0);
    EXPECT_EQ(brush.tip, mgr->bitmap_sources()[r.source].get()) << r.item;
  }
}

TEST_F(TipPicker, ChoosingAFolderBecomesTheApplicationsBitmapFolder) {
  make_picker(100);
  picker->folder_list->items[2]->Click();
  EXPECT_EQ(app->bitmap_folder, "x");
}

}  // namespace
