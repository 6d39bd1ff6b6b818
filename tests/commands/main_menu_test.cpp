// The main menu: its tree per edition against golden dumps, the recent items,
// the size presets, the script submenus, check marks and the exit item.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/test_util.h"
#include "app/paint_app.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/text/string_list.h"
#include "base/settings/tool_params.h"
#include "commands/config.h"
#include "commands/handlers/command_ui.h"
#include "commands/main_menu.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "support/edition_scope.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

std::string golden_path(const std::string& name) { return kvtest::test_data_dir() + "/menu/" + name; }

class MainMenuTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    test_hooks().program_folder = dir.path();
    std::filesystem::create_directories(dir.path() + "/config");
    config = add_config_services(services);
    app = add_app_services(services);
  }
  void TearDown() override {
    forms.clear();
    // The application's pictures go while the settings and the tiles exist.
    services.remove<c_paint_app>();
    vcl_fixture::TearDown();
  }

  // A form with a freshly built menu.
  TKorvelMenu* build(c_menu_edition edition, int window_index = 0, c_menu_sources sources = {}) {
    forms.push_back(std::make_unique<TForm>(nullptr));
    TForm* form = forms.back().get();
    auto* menu = new TMainMenu(form);
    auto* builder = new TKorvelMenu(form, edition);
    builder->sources = std::move(sources);
    builder->build_main_menu(menu, window_index);
    form->SetMenu(menu);
    main_menu = menu;
    return builder;
  }
  static TMenuItem* find(TMenuItem* parent, int tag) {
    for (int i = 0; i < parent->Count(); ++i) {
      if (parent->Items(i)->Tag == tag) return parent->Items(i);
      if (TMenuItem* inner = find(parent->Items(i), tag)) return inner;
    }
    return nullptr;
  }
  static void set_param_int(int id, int value) {
    c_param_registry* r = get_param_registry();
    if (r->find_b_param(id))
      r->set_param_bool(id, value != 0);
    else
      r->set_param_double(id, value);
  }
  void set_recent(int count) {
    app->recent_files = std::make_unique<c_string_list>();
    for (int i = 0; i < count; ++i) app->recent_files->add("/pictures/p" + std::to_string(i) + ".png");
  }

  kvtest::temp_dir dir;
  c_services services;
  c_config* config = nullptr;
  c_paint_app* app = nullptr;
  std::vector<std::unique_ptr<TForm>> forms;
  TMainMenu* main_menu = nullptr;
};

// The whole tree of each edition, with every menu opened once so the enabled
// states and shortcut texts are those a user sees. Edition A's file menu has
// the page items in place of new, open, close, save, save as and the recent
// files, and its view menu lacks its first four entries.
TEST_F(MainMenuTest, TreeOfEachEditionMatchesItsGoldenDump) {
  const struct {
    const char* file;
    const c_edition_settings& edition;
    bool english;
  } cases[] = {{"edition_a.txt", edition_a_settings, false},
               {"edition_b.txt", edition_b_settings, false},
               {"edition_grey.txt", edition_grey_settings, false},
               {"english.txt", edition_b_settings, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    kvtest::edition_scope as(c.edition);
    get_mode_flags()->ui_language_english = c.english;
    set_recent(2);
    TKorvelMenu* menu = build(current_menu_edition());
    TMenuItem* root = main_menu->Items();
    for (int i = 0; i < root->Count(); ++i) root->Items(i)->Click();
    const std::string dump = dump_menu(root);
    if (std::getenv("KV_WRITE_GOLDEN")) kvtest::write_file(golden_path(c.file), dump);
    EXPECT_EQ(dump, kvtest::read_file(golden_path(c.file)));
    (void)menu;
  }
  get_mode_flags()->ui_language_english = false;
}

TEST_F(MainMenuTest, SecondWindowLacksWindowScriptBrushAndAlpha) {
  build(c_menu_edition{}, 1);
  std::vector<std::string> captions;
  for (int i = 0; i < main_menu->Items()->Count(); ++i) captions.push_back(main_menu->Items()->Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"ﾌｧｲﾙ(&F)", "編集(&E)", "ｲﾒｰｼﾞ(&I)", "ﾚｲﾔｰ(&L)", "選択範囲(&S)",
                                                "ﾋﾞｭｰ(&V)", "ﾍﾙﾌﾟ(&H)"}));
}

// Ten items by default: the newest files first, the rest hidden, and the
// separator after them hidden when there is no file at all.
TEST_F(MainMenuTest, RecentItemsShowTheNewestFilesFirst) {
  TKorvelMenu* menu = build(c_menu_edition{});
  ASSERT_EQ(menu->recent_items.size(), 10u);
  const struct {
    int files;
    int shown;
  } cases[] = {{12, 10}, {3, 3}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    set_recent(c.files);
    menu->file->Click();
    int shown = 0;
    for (TMenuItem* r : menu->recent_items) shown += r->Visible() ? 1 : 0;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(menu->recent_separator->Visible(), c.files > 0);
    if (c.files > 0) {
      EXPECT_EQ(menu->recent_items[0]->Caption(), "/pictures/p" + std::to_string(c.files - 1) + ".png");
      EXPECT_EQ(menu->recent_paths.size(), std::size_t(c.shown));
    }
  }
}

// The menu makes one item per count: a stored count is held to the 0 … 20
// the preferences offer.
TEST_F(MainMenuTest, TheRecentCountIsHeldToThePreferencesRange) {
  for (const auto& [stored, items] : {std::pair{"20000000", 20u}, std::pair{"-3", 0u}, std::pair{"7", 7u}}) {
    SCOPED_TRACE(stored);
    get_config_file()->set("r010253", stored);
    EXPECT_EQ(build(c_menu_edition{})->recent_items.size(), items);
  }
}

TEST_F(MainMenuTest, LongRecentPathsShortenToTheFileName) {
  const std::string name = "picture.png";
  const std::string fifty = "/" + std::string(50 - 2 - name.size(), 'f') + "/" + name;
  ASSERT_EQ(fifty.size(), 50u);
  const std::string fifty_one = "/g" + fifty;
  EXPECT_EQ(recent_item_caption(fifty), fifty);
  EXPECT_EQ(recent_item_caption(fifty_one), "/.../picture.png");
  // Not shorter: shown whole.
  const std::string long_name = "/" + std::string(55, 'n');
  EXPECT_EQ(recent_item_caption(long_name), long_name);
}

// A preset line is read only when chosen: "A4 210 297" gives width 4 and
// height 210; a line with fewer than two numbers does nothing.
TEST_F(MainMenuTest, SizeItemsReadEveryRunOfDigits) {
  kvtest::write_file(dir.path() + "/config/preset_sizes.txt", "A4 210 297\r\nnone\r\n");
  set_param_int(20001, 640);
  set_param_int(20002, 480);
  TKorvelMenu* menu = build(c_menu_edition{});
  std::vector<TMenuItem*> sizes;
  for (int i = 0; i < menu->file->Count(); ++i)
    if (menu->file->Items(i)->Tag == 0x8205) sizes.push_back(menu->file->Items(i));
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0]->Caption(), "640 x 480");
  EXPECT_EQ(sizes[1]->Caption(), "A4 210 297");
  const std::size_t pictures = app->pictures.size();
  sizes[2]->Click();
  EXPECT_EQ(get_param_int(20001), 640);
  EXPECT_EQ(app->pictures.size(), pictures);
  sizes[1]->Click();
  EXPECT_EQ(get_param_int(20001), 4);
  EXPECT_EQ(get_param_int(20002), 210);
  EXPECT_EQ(app->pictures.size(), pictures + 1);
}

TEST_F(MainMenuTest, ScriptPathsShareTheirSubmenus) {
  TKorvelMenu* menu = build(c_menu_edition{});
  int asked = 0;
  bool host = false;
  menu->sources.menu_scripts = [&]() -> std::optional<std::vector<std::string>> {
    ++asked;
    if (!host) return std::nullopt;
    return std::vector<std::string>{"a/b/c", "a/d", "e"};
  };
  // Without a script host an opening adds no script, shows the greyed line
  // of an empty menu, and the next opening asks again; the scripts then
  // take the greyed line's place.
  menu->script->Click();
  EXPECT_EQ(dump_menu(menu->script), "- [8000]\n(空) [0000] off\n");
  host = true;
  menu->script->Click();
  menu->script->Click();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(dump_menu(menu->script),
            "- [8000]\n"
            "a [0000]\n"
            "  b [0000]\n"
            "    c [9100]\n"
            "  d [9101]\n"
            "e [9102]\n");
}

// More names than the group has ids: the last id takes the 255th, and the
// names after it get no item.
TEST_F(MainMenuTest, ScriptNamesPastTheLastIdGetNoItem) {
  TKorvelMenu* menu = build(c_menu_edition{});
  menu->sources.menu_scripts = []() -> std::optional<std::vector<std::string>> {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("s" + std::to_string(i));
    return names;
  };
  menu->script->Click();
  ASSERT_EQ(menu->script->Count(), 1 + 255);
  TMenuItem* last = menu->script->Items(255);
  EXPECT_EQ(last->Tag, 0x91FE);
  EXPECT_EQ(last->Caption(), "s254");
}

// The Window menu offers the three plug-in windows, after "パネル2", only
// while a plug-in is loaded when the menu is built.
TEST_F(MainMenuTest, PluginWindowItemsComeWithALoadedPlugin) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded);
    c_menu_sources sources;
    sources.plugin_loaded = [loaded] { return loaded; };
    TKorvelMenu* menu = build(c_menu_edition{}, 0, sources);
    TMenuItem* panel2 = find(menu->window, 0x8D1C);
    ASSERT_NE(panel2, nullptr);
    // Caption and tag of each item up to "キー設定2".
    std::vector<std::pair<std::string, int>> after;
    for (int i = panel2->MenuIndex() + 1; i < menu->window->Count() && menu->window->Items(i)->Tag != 0x8D21; ++i)
      after.emplace_back(menu->window->Items(i)->Caption(), menu->window->Items(i)->Tag);
    using items = std::vector<std::pair<std::string, int>>;
    const items plugin_items{{"kv_plus0", 0x8D90}, {"kv_plus1", 0x8D91}, {"kv_plus2", 0x8D92}};
    EXPECT_EQ(after, loaded ? plugin_items : items{});
  }
}

TEST_F(MainMenuTest, CheckMarksFollowTheStateWhenTheMenuOpens) {
  TKorvelMenu* menu = build(c_menu_edition{});
  TMenuItem* show_selection = find(menu->select, 0x8613);
  TMenuItem* autosave_10 = find(menu->alpha, 0x90C2);
  TMenuItem* multitouch = find(menu->alpha, 0x9055);
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    set_param_int(30403, on);
    set_param_int(30610, on ? 10 : 0);
    set_param_int(30550, on);
    menu->select->Click();
    menu->alpha->Click();
    autosave_10->Parent()->Click();
    EXPECT_EQ(show_selection->Checked(), bool(on));
    EXPECT_EQ(autosave_10->Checked(), bool(on));
    EXPECT_EQ(multitouch->Checked(), bool(on));
  }
}

// The Window menu checks the windows that are shown: a panel window while it
// exists and is visible, the tool box's colour item while the colour box is
// visible, and the Panel 1 items while the simple panel exists and shows the
// part.
TEST_F(MainMenuTest, WindowItemsAreCheckedWhileTheirWindowIsShown) {
  struct window_state : c_command_ui {
    TForm* brush_form = nullptr;
    bool color_box = false, simple = false;
    bool parts[3] = {false, false, false};
    TForm* panel_form(int id) override { return id == 0x8D01 ? brush_form : nullptr; }
    bool is_tool_box_color_box_visible() override { return color_box; }
    bool simple_panel_exists() override { return simple; }
    bool is_simple_panel_part_visible(int part) override { return parts[part]; }
  };
  auto owned = std::make_unique<window_state>();
  window_state* state = owned.get();
  services.add<c_command_ui>(std::move(owned));
  TForm brush_form(nullptr);
  state->brush_form = &brush_form;
  TKorvelMenu* menu = build(c_menu_edition{});
  const int ids[] = {0x8D01, 0x8D02, 0x8D61, 0x8D70, 0x8D71, 0x8D72};
  struct row {
    const char* name;
    bool brush_shown, color_box, simple;
    bool parts[3];
    std::vector<bool> checked;  // in the order of ids
  } rows[] = {
      {"all hidden", false, false, false, {true, true, true}, {false, false, false, false, false, false}},
      {"shown", true, true, true, {true, false, true}, {true, false, true, true, false, true}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    brush_form.SetVisible(r.brush_shown);
    state->color_box = r.color_box;
    state->simple = r.simple;
    std::copy(std::begin(r.parts), std::end(r.parts), state->parts);
    menu->window->Click();
    find(menu->window, 0x8D61)->Parent()->Click();
    find(menu->window, 0x8D70)->Parent()->Click();
    for (std::size_t i = 0; i < std::size(ids); ++i)
      EXPECT_EQ(find(menu->window, ids[i])->Checked(), r.checked[i]) << std::hex << ids[i];
  }
  services.remove<c_command_ui>();
}

// The grey edition offers its own preset list when it has one, and a chosen
// preset's third number is its resolution, kept in the edition's own
// parameter.
TEST_F(MainMenuTest, GreyEditionReadsItsOwnPresetsAndResolution) {
  kvtest::write_file(dir.path() + "/config/preset_sizes.txt", "colour 100 200 300\r\n");
  c_menu_edition grey;
  grey.grey = true;
  auto preset_captions = [&](c_menu_edition edition) {
    TKorvelMenu* menu = build(edition);
    std::vector<TMenuItem*> sizes;
    for (int i = 0; i < menu->file->Count(); ++i)
      if (menu->file->Items(i)->Tag == 0x8205) sizes.push_back(menu->file->Items(i));
    return sizes;
  };
  std::vector<TMenuItem*> sizes = preset_captions(grey);
  ASSERT_EQ(sizes.size(), 2u) << "no grey list yet: the common one";
  EXPECT_EQ(sizes[1]->Caption(), "colour 100 200 300");

  kvtest::write_file(dir.path() + "/config/preset_sizes_gray.txt", "grey 50 60 350\r\ngrey2 70 80\r\n");
  sizes = preset_captions(grey);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[1]->Caption(), "grey 50 60 350");
  EXPECT_EQ(sizes[2]->Caption(), "grey2 70 80");
  const double colour_resolution = get_param_double(20003);
  sizes[1]->Click();
  EXPECT_EQ(get_param_int(20001), 50);
  EXPECT_EQ(get_param_int(20002), 60);
  EXPECT_EQ(get_param_double(20004), 350);
  EXPECT_EQ(get_param_double(20003), colour_resolution);

  sizes = preset_captions(c_menu_edition{});
  ASSERT_EQ(sizes.size(), 2u) << "the colour editions never read the grey list";
  EXPECT_EQ(sizes[1]->Caption(), "colour 100 200 300");
  sizes[1]->Click();
  EXPECT_EQ(get_param_double(20003), 300);
}

// The exit item closes the window through its message queue; it never runs
// the exit command.
TEST_F(MainMenuTest, ExitItemPostsCloseToTheWindow) {
  TKorvelMenu* menu = build(c_menu_edition{});
  TForm* form = forms.back().get();
  form->Show();
  pump();
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    action = caHide;
  };
  ASSERT_NE(menu->exit_item, nullptr);
  menu->exit_item->Click();
  EXPECT_EQ(closes, 0);  // posted, not sent
  pump();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
