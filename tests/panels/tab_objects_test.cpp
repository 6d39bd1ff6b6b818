// The key, page and text tabs: the click bindings the key lists rewrite and
// store, the hidden Shift list, the book list and page buttons, and the
// letter brush's font, lines and style.
#include <gtest/gtest.h>

#include "base/settings/param_table.h"
#include "brush/record/brush_text.h"
#include "commands/handlers/command_ui.h"
#include "panel_fixture.h"
#include "panels/tabs/key_ctrl_object.h"
#include "panels/tabs/page_ctrl_object.h"
#include "panels/tabs/text_ctrl_object.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace {

using namespace paint;

class recording_ui : public c_command_ui {
public:
  void next_page() override { calls.push_back("next"); }
  void prev_page() override { calls.push_back("prev"); }
  void open_notebook(const std::string& name, int page) override {
    calls.push_back("open " + name + " " + std::to_string(page));
  }
  std::string notebook_name() override { return open; }
  std::vector<std::string> calls;
  std::string open;
};

class TabObjectsTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    register_tool_params(*registry, {});
    tool_data->add_default_key_bindings();
  }
  static void choose(sgui::TMenuList* list, const std::string& caption) {
    for (TMenuItem* item : list->items)
      if (item->Caption() == caption) {
        item->Click();
        return;
      }
    ADD_FAILURE() << "no entry " << caption;
  }
  static std::vector<std::string> captions(const sgui::TMenuList* list) {
    std::vector<std::string> v;
    for (TMenuItem* item : list->items) v.push_back(item->Caption());
    return v;
  }
  int switch_to(const char* modifiers) const {
    c_key_data* k = tool_data->find_exact_binding(modifiers, 0, 0);
    return k ? k->switch_to : -1;
  }
};

TEST_F(TabObjectsTest, KeyListsRewriteTheClickBindingsAndKeepTheirChoice) {
  config_set_int(store, "ctrl_click1", 4);
  config_set_int(store, "muhenkan_click1", 26);
  TKeyCtrlObject keys;
  // Without a stored Alt choice the list shows the eyedropper, as the binding does.
  EXPECT_EQ(keys.alt_list->selected_caption, "スポイト");
  EXPECT_EQ(switch_to("alt"), 11);
  // Stored choices are applied at construction.
  EXPECT_EQ(keys.ctrl_list->selected_caption, "移動");
  EXPECT_EQ(switch_to("ctrl"), 4);
  EXPECT_EQ(switch_to("muhenkan"), 26);
  EXPECT_EQ(switch_to("alt space"), 10);

  choose(keys.alt_list, "回転");
  EXPECT_EQ(switch_to("alt"), 10);
  EXPECT_EQ(config_get_int(store, "alt_click1", -1), 10);

  // The Alt+Space list has no eyedropper; the others have their full lists.
  const auto space = captions(keys.alt_space_list);
  EXPECT_EQ(std::count(space.begin(), space.end(), "スポイト"), 0);
  EXPECT_EQ(space.size(), captions(keys.alt_list).size() - 1);
  EXPECT_EQ(captions(keys.ctrl_list).size(), 9u);

  // The hidden Shift list changes neither a binding nor a setting.
  EXPECT_FALSE(keys.shift_list->Visible());
  EXPECT_FALSE(keys.shift_label->Visible());
  const int shift_before = switch_to("shift");
  choose(keys.shift_list, "消しゴム");
  EXPECT_EQ(switch_to("shift"), shift_before);
  EXPECT_FALSE(store->find("shift_click1"));
}

// A stored choice becomes the tool a click switches to: one that its list
// does not offer (a damaged file, the eyedropper on the Alt+Space list that
// has none) reads as the list's default.
TEST_F(TabObjectsTest, StoredChoicesTheListsDoNotOfferReadAsTheDefaults) {
  struct stored_case {
    const char* key;
    const char* stored;
    const char* modifiers;
    int expected;
  };
  const stored_case cases[] = {
      {"ctrl_click1", "20000000", "ctrl", 36},
      {"alt_click1", "-1", "alt", 11},
      {"alt_space_click1", "11", "alt space", 10},
      {"muhenkan_click1", "12345", "muhenkan", 9},
  };
  for (const stored_case& c : cases) store->set(c.key, c.stored);
  TKeyCtrlObject keys;
  for (const stored_case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(switch_to(c.modifiers), c.expected);
  }
  EXPECT_EQ(keys.ctrl_list->selected_caption, "ﾚｲﾔｰ選択");
  EXPECT_EQ(keys.alt_space_list->selected_caption, "回転");
}

TEST_F(TabObjectsTest, PagePanelOffersTheBooksAndTurnsPages) {
  auto* ui = static_cast<recording_ui*>(services->add<c_command_ui>(std::make_unique<recording_ui>()));
  ui->open = "book05";
  TPageCtrlObject page;
  const std::vector<std::string> books{"book01", "book02", "book03", "book04",
                                       "book05", "book06", "book07", "book08"};
  EXPECT_EQ(captions(page.book_list), books);
  EXPECT_EQ(page.book_list->selected_caption, "book05");
  EXPECT_FALSE(page.page_slider->Visible());
  EXPECT_EQ(page.prev_button->Caption(), "<");
  EXPECT_EQ(page.html_width_slider->Tag, 30410);

  page.next_button->Click();
  page.prev_button->Click();
  choose(page.book_list, "book03");
  EXPECT_EQ(ui->calls, (std::vector<std::string>{"next", "prev", "open book03 -1"}));
}

TEST_F(TabObjectsTest, TextPanelSetsTheLetterBrushsFontLinesAndStyle) {
  TTextCtrlObject text;
  EXPECT_FALSE(text.bold_box->Visible());
  EXPECT_EQ(text.repeat_box->Tag, 30510);
  EXPECT_TRUE(text.repeat_box->GetChecked());

  text.text_memo->SetText("Hello\nworld");
  ASSERT_NE(get_brush_text_lines(), nullptr);
  EXPECT_EQ(*get_brush_text_lines(), (std::vector<std::string>{"Hello", "world"}));

  // The font list is enumerated once and offered at every drop-down.
  text.FontDropDown(text.font_box);
  const int count = text.font_box->Items()->Count();
  ASSERT_GT(count, 0);
  EXPECT_EQ(&letter_font_families(), &letter_font_families());
  text.FontDropDown(text.font_box);
  EXPECT_EQ(text.font_box->Items()->Count(), count);
  text.font_box->SetItemIndex(count - 1);
  text.TextInput(text.font_box);
  EXPECT_EQ(get_brush_text_font().face, text.font_box->Items()->Strings(count - 1));

  text.italic_box->SetChecked(true);
  text.TextInput(text.italic_box);
  EXPECT_TRUE(get_brush_text_font().italic);
  EXPECT_EQ(get_brush_text_font().face, text.font_box->Items()->Strings(count - 1));
}

}  // namespace
