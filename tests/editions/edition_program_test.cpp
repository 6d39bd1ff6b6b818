// The whole program started as each edition from an empty program folder (a
// new user: no settings): its title, edition A's notebook at start-up, and
// the page commands, which only edition A enables and only within the
// notebook's pages, whoever asks: the menu, a key binding, a plug-in (host
// functions 3 and 24) or a script's kv_cmd.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/paint_app.h"
#include "entry/program.h"
#include "commands/config.h"
#include "commands/shortcut.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "plugin_host/host_api.h"
#include "script/script_host.h"
#include "sgui/app_message.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"
#include "support/edition_scope.h"
#include "support/program_run.h"

namespace {

using namespace paint;

constexpr int kNextPage = 0x8212, kPrevPage = 0x8213;
// A key no default shortcut uses, bound to a page command for the key route.
constexpr int kFreeKey = 0x7B;  // F12

class EditionProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDNO; };
  }
  // Runs the program as the edition with the scenario posted once its
  // windows exist; the scenario ends by closing the active main window.
  void run(const c_edition_settings& edition, std::function<void()> scenario) {
    kvtest::edition_scope as(edition);
    EXPECT_EQ(kvtest::run_program_with(program_start_hooks(), scenario), 0);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TMenuItem* find_item(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i) {
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
    if (TMenuItem* inner = find_item(parent->Items(i), tag)) return inner;
  }
  return nullptr;
}

// The active notebook page, -1 without a notebook.
int page() {
  c_paint_app* app = get_app();
  return app && app->note ? app->note->active_page : -1;
}

// One way of asking for a command: whether it is offered as enabled (where
// that asker can see it), and running it the way that asker would.
struct c_route {
  const char* name;
  std::function<bool(int id)> enabled;
  std::function<void(int id)> run;
};

std::vector<c_route> routes() {
  auto menu_item = [](int id) -> TMenuItem* {
    sgui::TKorvelPaintForm* form = get_active_main_form();
    TMainMenu* menu = form ? form->Menu() : nullptr;
    if (!menu) return nullptr;
    // Opening the File menu refreshes its items' states.
    menu->Items()->Items(0)->Click();
    return find_item(menu->Items(), id);
  };
  auto plugin_block = [] {
    static plugin_interface block{};
    init_plugin_api(&block);
    return &block;
  };
  return {
      {"menu",
       [menu_item](int id) {
         TMenuItem* item = menu_item(id);
         return item && item->Enabled();
       },
       [menu_item](int id) {
         if (TMenuItem* item = menu_item(id); item && item->Enabled()) item->Click();
       }},
      {"key binding",
       nullptr,
       [](int id) {
         c_cmd_info_list* list = get_config()->cmd_info_list.get();
         for (int other : {kNextPage, kPrevPage}) list->find_by_id(other)->shortcuts[0] = c_shortcut();
         list->find_by_id(id)->shortcuts[0] = make_shortcut(c_key_mods(), kFreeKey);
         get_app()->key_down(kFreeKey, 0);
         get_app()->key_up(kFreeKey, 0);
       }},
      {"plug-in",
       [plugin_block](int id) {
         int state[2] = {-1, -1};
         plugin_block()->host_get_command_state(id - 0x8000, state);
         return state[0] == 1;
       },
       [plugin_block](int id) { plugin_block()->host_exec_command(id - 0x8000); }},
      {"script",
       nullptr,
       [](int id) { kas::get_angel_script()->run_console("kv_cmd(" + std::to_string(id - 0x8000) + ");"); }},
  };
}

// Edition A opens "book01" at page 0 by itself; the others open no notebook.
// The windows carry the edition's English title.
TEST_F(EditionProgramTest, ANewUserSeesTheEditionsTitleAndEditionAItsNotebook) {
  const struct {
    const c_edition_settings& edition;
    bool notebook;
  } cases[] = {{edition_a_settings, true}, {edition_b_settings, false}, {edition_grey_settings, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition.english_title);
    run(c.edition, [&] {
      c_paint_app* app = get_app();
      ASSERT_NE(app, nullptr);
      EXPECT_EQ(app->note != nullptr, c.notebook);
      if (app->note) {
        EXPECT_EQ(app->note->name, "book01");
        EXPECT_EQ(app->note->active_page, 0);
      }
      // The captions are refreshed in the idle step.
      bool done = true;
      app->idle(done);
      sgui::TKorvelPaintForm* form = get_active_main_form();
      ASSERT_NE(form, nullptr);
      const std::string title = c.edition.english_title;
      EXPECT_TRUE(form->Caption() == title || ends_with(form->Caption(), ") - " + title)) << form->Caption();
      if (c.notebook) { EXPECT_NE(form->Caption(), title) << "the page's picture is shown"; }
    });
  }
}

// The page commands over (edition, notebook page) and every way of asking:
// enabled only in edition A, next below page 999 and previous above page 0.
// Editions B and grey keep them off even with a notebook open.
TEST_F(EditionProgramTest, PageCommandsOnlyInEditionAWithinTheNotebook) {
  constexpr int kNone = -1;
  const struct {
    const c_edition_settings& edition;
    bool notebook_mode;
  } editions[] = {{edition_a_settings, true}, {edition_b_settings, false}, {edition_grey_settings, false}};
  for (const auto& e : editions) {
    SCOPED_TRACE(e.edition.english_title);
    run(e.edition, [&] {
      c_paint_app* app = get_app();
      ASSERT_NE(app, nullptr);
      for (int start : {0, 500, 999, kNone}) {
        for (const c_route& route : routes()) {
          for (int id : {kNextPage, kPrevPage}) {
            SCOPED_TRACE(std::string(route.name) + " page " + std::to_string(start) +
                         (id == kNextPage ? " next" : " prev"));
            if (start == kNone)
              app->note.reset();
            else
              app->open_notebook("book01", start);
            ASSERT_EQ(page(), start);
            const bool in_range = id == kNextPage ? start >= 0 && start < 999 : start > 0;
            const bool expected = e.notebook_mode && in_range;
            if (route.enabled) { EXPECT_EQ(route.enabled(id), expected); }
            route.run(id);
            EXPECT_EQ(page(), expected ? start + (id == kNextPage ? 1 : -1) : start);
          }
        }
      }
    });
  }
}

}  // namespace
