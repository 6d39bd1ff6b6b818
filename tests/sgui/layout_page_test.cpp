// The layout page over live main windows: the map at one sixth, window and
// panel boxes, editors built once and reused, group and entry checks acting
// on the live panel at once and greying at the next idle step, the Tab-key
// flags, English captions, and boxes and rows whose window or panel went
// away doing nothing and leaving at the next arrangement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "picture/ports/mode_flags.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/layout_page/layout_ctrl.h"
#include "sgui/layout_page/layout_rows.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/panels/ctrl_list.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/ui_mgr.h"
#include "ui_fixture.h"

namespace {

using sgui::LKVCtrl;
using sgui::LKVForm;
using sgui::LKVPanel;
using sgui::TKVPanel;
using sgui::TLayoutCtrl;

// The floating panel windows the application would list.
class floating_host : public kvtest::ui_host {
public:
  std::vector<TKVPanel*> floating_panels() override { return floating; }
  void add_idle_control(sgui::TWinControl2* c) override { idle_controls.push_back(c); }
  void remove_idle_control(sgui::TWinControl2* c) override { std::erase(idle_controls, c); }
  std::vector<TKVPanel*> floating;
  std::vector<sgui::TWinControl2*> idle_controls;
};

// A row of an editor or a block as its own class.
template <class T>
T* as(sgui::TWinControl2* row) {
  return dynamic_cast<T*>(row);
}

class LayoutPageTest : public kvtest::ui_fixture {
protected:
  void SetUp() override {
    ui_fixture::SetUp();
    services->remove<paint::c_sgui_host>();
    host = static_cast<floating_host*>(services->add<paint::c_sgui_host>(std::make_unique<floating_host>()));
    fhost = static_cast<floating_host*>(host);
    paint::create_ui_mgr();  // single-window mode: window 0
    ASSERT_EQ(paint::get_ui_mgr()->open_forms.size(), 1u);
    form0 = paint::get_ui_mgr()->open_forms[0];
    ASSERT_NE(form0->pages, nullptr);
    ASSERT_EQ(form0->pages->side_panels.size(), 4u);
  }
  void TearDown() override {
    delete page;
    page = nullptr;
    idle();
    ui_fixture::TearDown();
  }

  TLayoutCtrl* make_page(int w = 600, int h = 500) {
    page = new TLayoutCtrl(nullptr);
    page->SetParent(form0);
    page->SetBounds(0, 0, w, h);
    pump();
    return page;
  }

  void idle() {
    host->idle();
    for (auto* c : std::vector(fhost->idle_controls)) c->IdleUpdate();
  }

  // The boxes directly on the map or inside one box.
  template <class T>
  static std::vector<T*> boxes(TWinControl* parent) {
    std::vector<T*> out;
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* b = dynamic_cast<T*>(parent->Controls(i))) out.push_back(b);
    return out;
  }

  static LKVForm* form_box_of(TLayoutCtrl* on, sgui::TKorvelPaintForm* f) {
    for (LKVForm* b : boxes<LKVForm>(on->desktop))
      if (b->form == f) return b;
    return nullptr;
  }
  LKVForm* form_box(sgui::TKorvelPaintForm* f) { return form_box_of(page, f); }

  LKVPanel* panel_box(LKVForm* in, TKVPanel* p) {
    for (LKVPanel* b : boxes<LKVPanel>(in))
      if (b->panel == p) return b;
    return nullptr;
  }

  static void press(sgui::TWinControl2* c) {
    c->LButtonDown(2, 2, MK_LBUTTON);
    c->LButtonUp(2, 2, 0);
  }

  floating_host* fhost = nullptr;
  sgui::TKorvelPaintForm* form0 = nullptr;
  TLayoutCtrl* page = nullptr;
};

TEST_F(LayoutPageTest, MapAtOneSixthWithTheDockedPanels) {
  form0->SetBounds(120, 60, 1200, 900);
  pump();
  make_page();
  LKVForm* box = form_box(form0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Left(), 20);
  EXPECT_EQ(box->Top(), 10);
  EXPECT_EQ(box->Width(), 200);
  EXPECT_EQ(box->Height(), 150);

  // Kinds 0, 1 and 3 are shown, kind 2 is not: one box for each shown panel,
  // placed by the window's client origin, the page area and the panel.
  sgui::TKVPages* pages = form0->pages;
  POINT origin{0, 0};
  ClientToScreen(form0->Handle(), &origin);
  const int dx = origin.x - form0->Left(), dy = origin.y - form0->Top();
  int shown = 0;
  for (sgui::TKVPanel2* p : pages->side_panels) {
    LKVPanel* b = panel_box(box, p);
    EXPECT_EQ(b != nullptr, p->Visible()) << p->kind;
    if (!b) continue;
    ++shown;
    EXPECT_EQ(b->Left(), (pages->Left() + dx + p->Left()) / 6);
    EXPECT_EQ(b->Top(), (pages->Top() + dy + p->Top()) / 6);
    EXPECT_EQ(b->Width(), p->Width() / 6);
    EXPECT_EQ(b->Height(), p->Height() / 6);
  }
  EXPECT_EQ(shown, 3);

  // The map takes the upper half; no editor yet.
  EXPECT_EQ(page->desktop->Height(), 250);
  EXPECT_EQ(page->editor, nullptr);
}

TEST_F(LayoutPageTest, FloatingPanelWindowsThatAreShown) {
  auto* window = new TForm(Application);
  window->SetBounds(600, 120, 180, 600);
  auto* floating = new TKVPanel(window);
  floating->SetParent(window);
  auto* hidden_window = new TForm(Application);
  auto* hidden = new TKVPanel(hidden_window);
  hidden->SetParent(hidden_window);
  window->Show();
  fhost->floating = {floating, hidden};
  make_page();
  std::vector<LKVPanel*> on_map = boxes<LKVPanel>(page->desktop);
  ASSERT_EQ(on_map.size(), 1u);
  EXPECT_EQ(on_map[0]->panel, floating);
  EXPECT_EQ(on_map[0]->Left(), 100);
  EXPECT_EQ(on_map[0]->Top(), 20);
  EXPECT_EQ(on_map[0]->Width(), 30);
  EXPECT_EQ(on_map[0]->Height(), 100);
  delete page;
  page = nullptr;
  delete window;
  delete hidden_window;
}

TEST_F(LayoutPageTest, EditorsAreBuiltOnceAndReused) {
  make_page();
  LKVForm* window_box = form_box(form0);
  LKVPanel* left = panel_box(window_box, form0->pages->side_panels[0]);
  ASSERT_NE(left, nullptr);

  press(left);
  EXPECT_TRUE(left->selected);
  sgui::TCtrlLayoutCtrl* first = left->editor;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(page->editor, first);
  EXPECT_TRUE(first->Visible());
  EXPECT_EQ(first->Top(), page->desktop->Height());
  EXPECT_EQ(first->Height(), 500 - 250);
  press(left);
  EXPECT_EQ(left->editor, first);

  press(window_box);
  EXPECT_FALSE(left->selected);
  EXPECT_TRUE(window_box->selected);
  EXPECT_FALSE(first->Visible());
  ASSERT_NE(window_box->editor, nullptr);
  EXPECT_EQ(window_box->editor->items.size(), 1);

  press(left);
  EXPECT_EQ(left->editor, first);
  EXPECT_EQ(page->editor, first);
  EXPECT_TRUE(first->Visible());

  // The panel's editor: the hide-panel row, then one block per group with
  // the group's check and a row per entry, stacked from y = 2.
  auto* editor = dynamic_cast<sgui::TPanelLayoutCtrl*>(first);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->items.size(), 1 + TKVPanel::kGroupCount);
  EXPECT_NE(as<sgui::TLayoutHidePanelCheck>(editor->items[0]), nullptr);
  EXPECT_EQ(editor->items[0]->item_y, 2);
  EXPECT_EQ(editor->items[1]->item_y, 2 + 16);
  auto* colour = as<sgui::TLayoutCtrlList>(editor->items[3]);  // group 40
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->group->number, 40);
  EXPECT_EQ(colour->rows.size(), 5);  // the header and four controls
  EXPECT_EQ(colour->Height(), 20 + 5 * 16);
  EXPECT_EQ(colour->rows[1]->Left(), 20);
  EXPECT_EQ(colour->rows[1]->Top(), 36);
  EXPECT_EQ(colour->rows[1]->Caption(), "HSVコントロール");
  EXPECT_EQ(editor->items[4]->item_y, colour->item_y + colour->Height());
}

TEST_F(LayoutPageTest, ChecksActOnTheLivePanelAtOnceAndGreyAtTheNextIdle) {
  make_page();
  TKVPanel* right = form0->pages->side_panels[1];  // kind 1: navigator and layer
  press(panel_box(form_box(form0), right));
  auto* editor = dynamic_cast<sgui::TPanelLayoutCtrl*>(page->editor);
  ASSERT_NE(editor, nullptr);
  sgui::TLayoutCtrlList* layer_block = nullptr;
  for (sgui::TWinControl2* row : editor->items)
    if (auto* b = dynamic_cast<sgui::TLayoutCtrlList*>(row); b && b->group->number == 20) layer_block = b;
  ASSERT_NE(layer_block, nullptr);
  paint::c_ctrl_list* layers = layer_block->group;
  ASSERT_TRUE(layers->visible);
  TControl* list = layers->entries.at(2)->control;  // 4097
  ASSERT_NE(list, nullptr);
  TObjectGuard list_alive(list);

  // Entry check: hidden at once, the panel laid out again.
  auto* list_row = as<sgui::TLayoutCtrlInfo>(layer_block->rows[2]);
  EXPECT_EQ(list_row->entry, layers->entries.at(2));
  press(list_row);
  EXPECT_FALSE(layers->entries.at(2)->visible);
  EXPECT_EQ(layers->entries.at(2)->control, nullptr);
  idle();
  EXPECT_FALSE(list_alive.Alive());
  press(list_row);
  EXPECT_NE(layers->entries.at(2)->control, nullptr);

  // Group check: the controls leave the panel at once; the rows grey at the
  // next idle step and take no presses while grey.
  press(layer_block->check);
  EXPECT_FALSE(layers->visible);
  for (paint::c_ctrl_info* e : layers->entries) EXPECT_EQ(e->control, nullptr);
  EXPECT_TRUE(list_row->Enabled());
  idle();
  EXPECT_FALSE(list_row->Enabled());
  press(list_row);
  EXPECT_TRUE(layers->entries.at(2)->visible);
  press(layer_block->check);
  idle();
  EXPECT_TRUE(list_row->Enabled());
  EXPECT_NE(layers->entries.at(2)->control, nullptr);

  // The Tab-key rows.
  auto* hide_panel = as<sgui::TLayoutCheckRow>(editor->items[0]);
  EXPECT_TRUE(hide_panel->Checked());
  press(hide_panel);
  EXPECT_TRUE(right->show_always);
  EXPECT_FALSE(hide_panel->Checked());

  press(form_box(form0));
  auto* hide_tabs = as<sgui::TLayoutCheckRow>(page->editor->items[0]);
  const bool always = form0->pages->show_tabs_always;
  EXPECT_EQ(hide_tabs->Checked(), !always);
  press(hide_tabs);
  EXPECT_EQ(form0->pages->show_tabs_always, !always);
}

TEST_F(LayoutPageTest, ThePageOpensOnceInATabOfItsWindow) {
  sgui::TKVPages* pages = form0->pages;
  pages->OpenPage(sgui::kLayoutPageId);
  pages->OpenPage(sgui::kLayoutPageId);
  const int index = pages->FindPageTab(sgui::kLayoutPageId);
  ASSERT_GE(index, 0);
  int count = 0;
  for (sgui::TKVTab* t : pages->tabs) count += t->page_id == sgui::kLayoutPageId;
  EXPECT_EQ(count, 1);
  sgui::TKVTab* tab = pages->tabs[std::size_t(index)];
  EXPECT_EQ(tab->caption, "レイアウト");
  auto* shown = dynamic_cast<TLayoutCtrl*>(tab->page_control);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(form_box_of(shown, form0), nullptr);
}

TEST_F(LayoutPageTest, EnglishCaptions) {
  // Group names are chosen when the panels are made: start again in English.
  paint::destroy_ui_mgr();
  paint::get_mode_flags()->ui_language_english = 1;
  paint::create_ui_mgr();
  form0 = paint::get_ui_mgr()->open_forms[0];
  make_page();
  LKVForm* window_box = form_box(form0);
  press(window_box);
  EXPECT_EQ(page->editor->items[0]->Caption(), "Tab key -> hide Tabs");
  press(panel_box(window_box, form0->pages->side_panels[0]));
  EXPECT_EQ(page->editor->items[0]->Caption(), "Tab key -> hide");
  auto* block = as<sgui::TLayoutCtrlList>(page->editor->items[1]);
  EXPECT_EQ(block->check->Caption(), "panel1 color");
}

TEST_F(LayoutPageTest, AWindowClosedAfterThePageWasBuiltIsNotTouched) {
  set_single_window(false);
  sgui::TKorvelPaintForm* second = paint::get_ui_mgr()->create_main_form(-1);
  ASSERT_EQ(second->pages->side_panels.size(), 4u);
  make_page();
  LKVForm* gone_box = form_box(second);
  ASSERT_NE(gone_box, nullptr);
  TKVPanel* gone_panel = second->pages->side_panels[0];
  LKVPanel* gone_panel_box = panel_box(gone_box, gone_panel);
  press(gone_panel_box);
  auto* editor = dynamic_cast<sgui::TPanelLayoutCtrl*>(page->editor);
  ASSERT_NE(editor, nullptr);
  auto* block = as<sgui::TLayoutCtrlList>(editor->items[3]);
  TObjectGuard box_alive(gone_box);

  paint::get_ui_mgr()->close_form(second);
  idle();  // the window is deleted now

  // Presses on its box, its panel's box and the editor's rows do nothing;
  // the idle update of the block does not read the gone group.
  press(gone_box);
  press(gone_panel_box);
  press(block->check);
  press(block->rows[1]);
  press(editor->items[0]);
  idle();
  EXPECT_TRUE(box_alive.Alive());

  // The next arrangement drops the box and its editor.
  page->Arrange();
  EXPECT_EQ(page->selected, nullptr);
  EXPECT_EQ(page->editor, nullptr);
  idle();
  EXPECT_FALSE(box_alive.Alive());
  EXPECT_EQ(form_box(second), nullptr);
  EXPECT_NE(form_box(form0), nullptr);
  // The page still works for the window that is left.
  press(form_box(form0));
  EXPECT_NE(page->editor, nullptr);
}

TEST_F(LayoutPageTest, WithoutAUIManagerTheMapIsEmpty) {
  paint::destroy_ui_mgr();
  auto* lone = new TLayoutCtrl(nullptr);
  EXPECT_EQ(lone->desktop->ControlCount(), 0);
  lone->Select(nullptr);
  EXPECT_EQ(lone->editor, nullptr);
  delete lone;
}

TEST_F(LayoutPageTest, CheckLook) {
  TBitmap bmp;
  bmp.SetWidth(40);
  bmp.SetHeight(16);
  TCanvas* c = bmp.Canvas();
  constexpr TColor kGrey = TColor(0x808080);
  struct look {
    bool checked, enabled;
  };
  for (const look& l : {look{true, true}, look{true, false}, look{false, true}}) {
    SCOPED_TRACE(std::string(l.checked ? "checked" : "unchecked") + (l.enabled ? "" : " disabled"));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(RECT{0, 0, 40, 16});
    const TColor face = c->Pixels[39][15];
    sgui::draw_layout_check(c, "", l.checked, l.enabled);
    const TColor inside = l.enabled ? clWhite : face;
    const TColor ink = l.enabled ? clBlack : kGrey;
    EXPECT_EQ(TColor(c->Pixels[3][9]), inside);  // a cell the tick leaves
    EXPECT_EQ(TColor(c->Pixels[2 + 7][2 + 1]), l.checked ? ink : inside);  // row "00000011"
    EXPECT_EQ(TColor(c->Pixels[0][6]), ink);  // the box's edge
  }
}

}  // namespace
