// The page area of a main window: tabs, the current tab and view, the strip,
// captions and the saved state.
#include <gtest/gtest.h>

#include "picture/ports/mode_flags.h"
#include "sgui/pages/picture_caption.h"
#include "sgui/pages/start_ctrl.h"
#include "sgui/panels/kv_panel.h"
#include "ui_fixture.h"

namespace {

using namespace kvtest;
using sgui::TKVPages;
using sgui::TKVTab;

// Every test starts from a fresh form holding an area of 600 by 400 at its corner, and the
// expected numbers below are worked out from those two sizes. The form is shown before a test
// runs, so the controls have windows that can be clicked and read pixel by pixel.
class PagesTest : public ui_fixture {
protected:
  void SetUp() override {
    ui_fixture::SetUp();
    form = new TForm(Application);
    form->SetBounds(20, 20, 640, 420);
    pages = new TKVPages(form);
    pages->SetParent(form);
    pages->SetBounds(0, 0, 600, 400);
    form->Show();
    pump();
  }
  // The pages have the form as owner and parent, so deleting the form takes them too. This comes
  // before the base teardown, the reverse of the order in SetUp.
  void TearDown() override {
    delete form;
    ui_fixture::TearDown();
  }
  // Gives each tab a view on a picture of its own. The returned views line up with pages->tabs by
  // index only if there were no tabs before the call.
  std::vector<paint::c_view*> add_views(int n) {
    std::vector<paint::c_view*> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(new_view(new_picture()));
      pages->AddViewTab(out.back());
    }
    return out;
  }

  TForm* form = nullptr;
  TKVPages* pages = nullptr;
};

// The new current tab is a direct neighbour: the one to the left when the last of three goes, the
// one to the right when the first goes, and none when the only tab goes.
TEST_F(PagesTest, RemovingTheCurrentTabHandsOverToItsNeighbour) {
  struct scenario {
    const char* name;
    int count;        // view tabs
    int current;      // index made current before the removal
    // It indexes the list of views taken before the removal, so it stays right although the tabs
    // behind the removed one move down by one.
    int expected;     // index (before the removal) of the new current tab, -1 none
  };
  const scenario cases[] = {
      {"the only tab", 1, 0, -1},
      {"the current last of three", 3, 2, 1},
      {"the current first of three", 3, 0, 1},
  };
  for (const scenario& c : cases) {
    SCOPED_TRACE(c.name);
    while (!pages->tabs.empty()) pages->RemoveTab(pages->tabs.back());
    const std::vector<paint::c_view*> v = add_views(c.count);
    pages->SelectTab(pages->tabs[c.current], false);
    // Adding and selecting may report views as well; clearing here leaves the removal's own report
    // for the exact comparison below.
    host->told.clear();
    // Taken before the removal, since afterwards the same index stands for another tab or lies
    // past the end.
    TKVTab* removed = pages->tabs[c.current];
    pages->RemoveTab(removed);
    paint::c_view* want = c.expected < 0 ? nullptr : v[c.expected];
    EXPECT_EQ(pages->current_view, want);
    // Exactly one report is expected. With no tab left it is a null view, not silence.
    ASSERT_EQ(host->told, std::vector<paint::c_view*>{want});
    EXPECT_EQ(pages->current_tab ? pages->current_tab->view : nullptr, want);
    EXPECT_EQ(int(pages->tabs.size()), c.count - 1);
    // The removed tab is kept in closed_tabs, which is why its fields can still be read below.
    EXPECT_EQ(pages->closed_tabs.back(), removed);
    // The view keeps its window, out of the pages; the closed tab, deleted
    // only with the pages, keeps neither (the view and its window go first).
    EXPECT_EQ(as_fake(v[c.current])->window->Parent(), nullptr);
    EXPECT_EQ(removed->view, nullptr);
    EXPECT_EQ(removed->page_control, nullptr);
    if (want) {
      EXPECT_TRUE(as_fake(want)->window->Visible());
    }
  }
}

// Takes away the only tab and reads the middle of the 600 by 400 area, where a page would
// otherwise lie.
TEST_F(PagesTest, EmptyPagesPaintTheButtonFace) {
  add_views(1);
  pages->RemoveTab(pages->tabs[0]);
  host->idle();
  pump();
  EXPECT_TRUE(pages->erase_background);
  EXPECT_EQ(pixel(pages->Handle(), 300, 200), ColorToRGB(clBtnFace));
}

// Opening a page tab changes the current tab but leaves current_view alone. Removing a view's tab
// therefore has to be judged by current_view and not by current_tab.
TEST_F(PagesTest, RemovingAnotherTabOfTheCurrentViewTellsNoneOnlyFromAPageTab) {
  const std::vector<paint::c_view*> v = add_views(2);
  pages->SelectTab(pages->tabs[0], false);
  pages->OpenPage(sgui::kStartPageId);  // current: the start page, current view still v[0]
  EXPECT_EQ(pages->current_view, v[0]);
  host->told.clear();
  pages->RemoveTab(pages->tabs[1]);  // not the current view: nothing to tell
  EXPECT_TRUE(host->told.empty());
  // This tab is not the current one, but its view is still the current view, so the host is told
  // that there is none now.
  pages->RemoveTab(pages->tabs[0]);
  EXPECT_EQ(host->told, std::vector<paint::c_view*>{nullptr});
  EXPECT_EQ(pages->current_view, nullptr);
}

// A second OpenPage with the same id adds no tab, and an unknown id adds none either, so three
// calls leave one tab.
TEST_F(PagesTest, StartPageOpensOnceAndNeighboursAndWrapping) {
  pages->OpenPage(sgui::kStartPageId);
  pages->OpenPage(sgui::kStartPageId);
  pages->OpenPage(12345);  // no such page
  ASSERT_EQ(pages->tabs.size(), 1u);
  EXPECT_EQ(pages->FindPageTab(sgui::kStartPageId), 0);
  EXPECT_EQ(pages->FindPageTab(sgui::kLayoutPageId), -1);
  EXPECT_NE(dynamic_cast<sgui::TStartCtrl*>(pages->tabs[0]->page_control), nullptr);
  EXPECT_EQ(pages->tabs[0]->caption, "スタート");
  // A tab standing alone has no neighbour; NextTab, in contrast, wraps round at the end.
  EXPECT_EQ(pages->NeighbourTab(pages->tabs[0]), nullptr);
  EXPECT_EQ(pages->CountViewTabs(), 0);
  add_views(2);
  EXPECT_EQ(pages->CountViewTabs(), 2);
  // The tabs are the start page and two views, so index 2 is the last and its next is index 0.
  EXPECT_EQ(pages->NextTab(pages->tabs[2]), pages->tabs[0]);
  EXPECT_EQ(pages->NextTab(pages->tabs[0]), pages->tabs[1]);
}

// By the table, the strip shows when tab_visible is set and either show_tabs_always is set or the
// panels are shown. With tab_visible at 0 the other two make no difference.
TEST_F(PagesTest, StripAndPagePlacement) {
  struct scenario {
    int tab_visible;
    bool show_tabs_always;
    bool panels_shown;
    bool strip;
  };
  const scenario cases[] = {
      {1, true, true, true},   {1, true, false, true},  {1, false, true, true},
      {1, false, false, false}, {0, true, true, false}, {0, false, false, false},
  };
  add_views(1);
  TControl* page = pages->tabs[0]->page_control;
  for (const scenario& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tab_visible << c.show_tabs_always << c.panels_shown);
    // Both are plain fields, so they are set before the panels are shown or hidden; the strip and
    // page are checked after that call.
    pages->tab_visible = c.tab_visible;
    pages->show_tabs_always = c.show_tabs_always;
    if (c.panels_shown)
      pages->ShowPanels();
    else
      pages->HidePanels();
    EXPECT_EQ(pages->tab_strip->Visible(), c.strip);
    // The strip takes 18 pixels from the page, so the page is 382 high with it and the full 400
    // without it.
    const int top = c.strip ? 18 : 0;
    EXPECT_EQ(page->Top(), top);
    EXPECT_EQ(page->Height(), 400 - top);
    // Shown: panel 0 (150) on the left, panels 1 and 3 on the right.
    EXPECT_EQ(page->Left(), c.panels_shown ? 150 : 0);
    // Three shown panels of 150 leave 600 - 450 = 150 for the page.
    EXPECT_EQ(page->Width(), c.panels_shown ? 600 - 3 * 150 : 600);
  }
}

TEST_F(PagesTest, SidePanelsAndTheirButtons) {
  add_views(1);
  TControl* page = pages->tabs[0]->page_control;
  ASSERT_EQ(pages->side_panels.size(), 4u);
  struct expect {
    int kind, side;
    bool shown;
  };
  // Side 1 is the left and side 3 the right, as the button positions below show. Panel 2 starts
  // hidden but still has a button on the strip.
  const expect order[] = {{0, 1, true}, {1, 3, true}, {2, 1, false}, {3, 3, true}};
  for (std::size_t i = 0; i < 4; ++i) {
    sgui::TKVPanel2* p = pages->side_panels[i];
    EXPECT_EQ(p->kind, order[i].kind);
    EXPECT_EQ(p->side, order[i].side);
    EXPECT_EQ(p->Visible(), order[i].shown);
    EXPECT_EQ(p->Width(), 150);
    EXPECT_EQ(p->button->Parent(), pages->tab_strip);
  }
  // Left buttons from the strip's left edge, right ones from its right edge.
  EXPECT_EQ(pages->side_panels[0]->button->Left(), 0);
  EXPECT_EQ(pages->side_panels[2]->button->Left(), 18);
  EXPECT_EQ(pages->side_panels[1]->button->Left(), 600 - 18);
  EXPECT_EQ(pages->side_panels[3]->button->Left(), 600 - 36);
  // Two left buttons of 18 come first, the hidden panel's included, so the first tab starts at 36.
  EXPECT_EQ(pages->tabs[0]->Left(), 36);
  EXPECT_EQ(pages->side_panels[1]->Left(), 600 - 150);
  // Panels on the right stack inwards: panel 1 covers 450 to 600 and panel 3 covers 300 to 450.
  EXPECT_EQ(pages->side_panels[3]->Left(), 600 - 300);

  // A panel that is shown always stays while the Tab key hides the others.
  pages->side_panels[3]->show_always = true;
  pages->HidePanels();
  EXPECT_FALSE(pages->side_panels[0]->Visible());
  EXPECT_TRUE(pages->side_panels[3]->Visible());
  // Only panel 3 still takes room, and the page gets the other 450.
  EXPECT_EQ(page->Width(), 600 - 150);
  pages->ShowPanels();

  // The panel button hides its panel and the page takes the room.
  pages->side_panels[0]->button->LButtonDown(1, 1, 0);
  // The button changes the panel's own visible flag, not just whether its window shows at the
  // moment.
  EXPECT_FALSE(pages->side_panels[0]->visible);
  EXPECT_EQ(page->Left(), 0);
  pages->side_panels[0]->button->LButtonDown(1, 1, 0);
  EXPECT_EQ(page->Left(), 150);
}

TEST_F(PagesTest, TabsSitSideBySideWithTheirCaptionWidths) {
  add_views(2);
  pages->OpenPage(sgui::kStartPageId);
  int x = 2 * 18;  // after the buttons of the two left panels
  for (TKVTab* t : pages->tabs) {
    EXPECT_EQ(t->Left(), x);
    // The caption's text width plus 28, so tabs with different captions differ in width and each
    // left edge depends on all tabs before it.
    EXPECT_EQ(t->Width(), pages->Canvas()->TextWidth(t->caption) + 10 + 18);
    EXPECT_EQ(t->Height(), 18);
    // The close button sits at the right end, centred a pixel high.
    EXPECT_EQ(t->close_button->Left(), t->Width() - 12);
    EXPECT_EQ(t->close_button->Top(), 3);
    x += t->Width();
  }
}

TEST_F(PagesTest, CaptionsOfPictures) {
  paint::Pic* p = new_picture(640, 480, 3);
  // The resolution is held in 1/65536 steps, so this value reads as 72dpi in the captions.
  p->h_res = 72 * 65536;
  modify(p);
  EXPECT_EQ(paint::get_picture_caption(p, false), "(名前はまだない。 3) w=640 h=480 72dpi");
  // The star for unsaved changes belongs to the tab caption; the picture caption above lacks it
  // for the same modified picture.
  EXPECT_EQ(paint::get_tab_caption(p), "(名前はまだない。 3) w=640 h=480 72dpi *");
  paint::get_mode_flags()->ui_language_english = 1;
  EXPECT_EQ(paint::get_tab_caption(p), "(untitled 3) w=640 h=480 72dpi *");
  p->name = "cat.psd";
  p->folder = "/pics/";
  // Marking the present state as saved takes the star off the tab caption again.
  p->push_saved_marker();
  // The second argument puts the folder in front of the name; the tab caption leaves the folder
  // out.
  EXPECT_EQ(paint::get_picture_caption(p, true), "/pics/cat.psd w=640 h=480 72dpi");
  EXPECT_EQ(paint::get_tab_caption(p), "cat.psd w=640 h=480 72dpi");
  EXPECT_EQ(paint::get_picture_caption(nullptr, true), "");
}

// The limit lies between 75 and 76: a load of 76 adds the warning and 75 removes it. The caption
// is refreshed by the idle step, so each new load is followed by one.
TEST_F(PagesTest, MemoryWarningComesAndGoesWithTheIdleStep) {
  paint::Pic* p = new_picture(640, 480, 1);
  p->h_res = 72 * 65536;
  pages->AddViewTab(new_view(p));
  unsigned load = 40;
  // The lambda holds load by reference, so later assignments reach it without setting the hook
  // again.
  paint::test_hooks().memory_status = [&load] {
    MEMORYSTATUS s{};
    s.dwMemoryLoad = load;
    return s;
  };
  host->idle();
  const std::string plain = pages->tabs[0]->caption;
  EXPECT_EQ(plain, "(名前はまだない。 1) w=640 h=480 72dpi");
  load = 76;
  host->idle();
  EXPECT_EQ(pages->tabs[0]->caption, plain + " memory_load 76");
  // The tab widened with its caption.
  EXPECT_EQ(pages->tabs[0]->Width(), pages->Canvas()->TextWidth(plain + " memory_load 76") + 28);
  load = 75;
  host->idle();
  EXPECT_EQ(pages->tabs[0]->caption, plain);
}

// A missing start key opens the start page. Of the stored values tried, 5 and 99 open it, while -1
// and 100 do not.
TEST_F(PagesTest, SavedStateAndTheStartPageKey) {
  struct scenario {
    const char* name;
    const char* start;  // nullptr: no key
    bool opened;
  };
  const scenario cases[] = {
      {"no key", nullptr, true}, {"-1", "-1", false}, {"5", "5", true}, {"99", "99", true}, {"100", "100", false},
  };
  for (const scenario& c : cases) {
    SCOPED_TRACE(c.name);
    // A new area for every row, so a start page opened by one row can't satisfy the next.
    auto* other = new TKVPages(form);
    other->SetParent(form);
    paint::c_config_file store;
    if (c.start) store.set("main_form[4].start", c.start);
    // The second argument is the number in the key, here main_form[4].
    other->LoadConfig(&store, 4);
    EXPECT_EQ(other->FindPageTab(sgui::kStartPageId) >= 0, c.opened);
    delete other;
  }
  // The three keys round-trip; the start page's index is where it stands.
  add_views(1);
  pages->OpenPage(sgui::kStartPageId);
  pages->tab_visible = 0;
  pages->show_tabs_always = false;
  paint::c_config_file store;
  pages->SaveConfig(&store, 2);
  EXPECT_EQ(store.get_string("main_form[2].tab_visible", ""), "0");
  EXPECT_EQ(store.get_string("main_form[2].show_tabs_always", ""), "0");
  // One view tab stands before the start page, which gives index 1.
  EXPECT_EQ(store.get_string("main_form[2].start", ""), "1");
  auto* loaded = new TKVPages(form);
  loaded->SetParent(form);
  loaded->LoadConfig(&store, 2);
  EXPECT_EQ(loaded->tab_visible, 0);
  EXPECT_FALSE(loaded->show_tabs_always);
  // Views are not restored here, so the page saved at index 1 lands at index 0 in an area without
  // tabs.
  EXPECT_EQ(loaded->FindPageTab(sgui::kStartPageId), 0);
  delete loaded;
}

TEST_F(PagesTest, ClickingATabSelectsItAndTheCloseButtonOnlyPosts) {
  const std::vector<paint::c_view*> v = add_views(2);
  pump();
  click(pages->tabs[0]->Handle(), 30, 5);
  EXPECT_EQ(pages->current_tab, pages->tabs[0]);
  EXPECT_EQ(host->current, v[0]);
  click(pages->tabs[1]->close_button->Handle(), 5, 5);
  // The click has removed nothing yet; it has only left a message naming the tab to close.
  EXPECT_EQ(pages->tabs.size(), 2u);
  ASSERT_EQ(host->messages.size(), 1u);
  auto* close = dynamic_cast<paint::c_am_close_tab*>(host->messages.front().get());
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->tab, pages->tabs[1]);
}

// Colours are read at the top, near the top and at the last row of the 18 pixel tabs, after an
// idle step has followed the selection.
TEST_F(PagesTest, TabColoursAndTheActiveCloseButton) {
  add_views(2);
  pages->SelectTab(pages->tabs[0], false);
  host->idle();
  pump();
  HWND active = pages->tabs[0]->Handle(), other = pages->tabs[1]->Handle();
  const COLORREF face = ColorToRGB(clBtnFace);
  for (int y : {0, 5, 17}) {
    SCOPED_TRACE(y);
    // The active tab darkens by 2 a row, so row 17 gives 208, 208, 221. The other tab starts at
    // the button face and darkens by 4 a row.
    EXPECT_EQ(pixel(active, 2, y), RGB(242 - 2 * y, 242 - 2 * y, 255 - 2 * y));
    EXPECT_EQ(pixel(other, 2, y),
              RGB(GetRValue(face) - 4 * y, GetGValue(face) - 4 * y, GetBValue(face) - 4 * y));
  }
  EXPECT_TRUE(pages->tabs[0]->close_button->active);
  EXPECT_FALSE(pages->tabs[1]->close_button->active);
  EXPECT_EQ(pixel(pages->tabs[0]->close_button->Handle(), 5, 5), RGB(0xE6, 0xE6, 0xE6));
  EXPECT_EQ(pixel(pages->tabs[1]->close_button->Handle(), 5, 5), RGB(0x96, 0x96, 0x96));
}

}  // namespace
