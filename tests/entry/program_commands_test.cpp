// The running program's menus and commands as a user reaches them: kv7's own
// start-up with its real objects, in a fresh program folder each run. The
// script menu runs a menu script, the tool box widens and keeps its width
// from start to start, a layout slot keeps the key window, the preferences
// and every panel show their captions whole, the current path is stroked
// onto the layer, a vector-layer file loads into a new vector layer, the undo
// limit is kept across starts, a picture a script turned the save question
// off for closes without it, the brush settings copied with Shift held come
// with their lines quoted, a hidden selection's ants leave the view at once,
// trimming to a selection that touches every edge keeps the canvas, and a
// view closed in a window that is not the active one leaves the active view
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../sgui/caption_fit.h"
#include "../support/program_run.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/keys/key_form.h"
#include "entry/program.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_param.h"
#include "brush/record/brush_settings_text.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "script/script_host.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/ui_mgr.h"
#include "tools/tool_ids.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

class ProgramCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // "Save the changes?": no, and counted.
    test_hooks().message_box = [this](const message_box_call& call) {
      if (call.text.find("保存しますか") != std::string::npos) ++save_questions;
      return IDNO;
    };
  }
  // One run of the program with the scenario once its windows exist; the run
  // ends by closing window 0.
  void run(std::function<void()> scenario) {
    EXPECT_EQ(kvtest::run_program_with(program_start_hooks(), scenario), 0);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  int save_questions = 0;
};

TMenuItem* find_item(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i) {
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
    if (TMenuItem* inner = find_item(parent->Items(i), tag)) return inner;
  }
  return nullptr;
}

TMenuItem* find_caption(TMenuItem* parent, const std::string& caption) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Caption() == caption) return parent->Items(i);
  return nullptr;
}

// Window 0's menu bar.
TMenuItem* menu_bar() {
  sgui::TKorvelPaintForm* w = get_active_main_form();
  return w && w->Menu() ? w->Menu()->Items() : nullptr;
}

TEST_F(ProgramCommandsTest, AMenuScriptShowsInTheScriptMenuAndRunsFromIt) {
  std::filesystem::create_directories(dir.file("script/menu"));
  kvtest::write_file(dir.file("script/menu/list.txt"), "wide.kas  make_wide #tools/wide picture\n");
  kvtest::write_file(dir.file("script/menu/wide.kas"), "void make_wide() { new_image(48, 16, 72); }\n");
  run([] {
    TMenuItem* bar = menu_bar();
    ASSERT_NE(bar, nullptr);
    TMenuItem* script = find_caption(bar, "ｽｸﾘﾌﾟﾄ");
    ASSERT_NE(script, nullptr);
    script->Click();  // the first opening fills it
    TMenuItem* tools = find_caption(script, "tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->Count(), 1);
    TMenuItem* item = tools->Items(0);
    EXPECT_EQ(item->Caption(), "wide picture");
    EXPECT_EQ(item->Tag, 0x9100);
    EXPECT_EQ(get_active_pic(), nullptr);
    item->Click();
    Pic* made = get_active_pic();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 48);
    EXPECT_EQ(made->height, 16);
  });
}

TEST_F(ProgramCommandsTest, TheToolBoxWidthItemsWidenAndNarrowTheToolBox) {
  run([] {
    TToolBoxForm* box = get_app()->tool_box_form;
    ASSERT_NE(box, nullptr);
    TMenuItem* alpha = find_caption(menu_bar(), "α");
    ASSERT_NE(alpha, nullptr);
    TMenuItem* wider = find_item(alpha, 0x9026);
    TMenuItem* narrower = find_item(alpha, 0x9027);
    ASSERT_NE(wider, nullptr);
    ASSERT_NE(narrower, nullptr);
    const int width = box->Width();
    alpha->Click();
    EXPECT_TRUE(wider->Enabled());
    wider->Click();
    EXPECT_EQ(box->Width(), width + 1);
    wider->Click();
    EXPECT_EQ(box->Width(), width + 2);
    narrower->Click();
    EXPECT_EQ(box->Width(), width + 1);
    execute_command(0x9027);
    execute_command(0x9027);
    EXPECT_EQ(box->Width(), width - 1);
  });
}

// The tool box keeps its width: one the layout stores, and one the width
// items made, which the exit stores, are the next start's.
TEST_F(ProgramCommandsTest, TheToolBoxKeepsItsStoredWidthFromStartToStart) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"), "tool_box_form.form_width=90\r\n");
  run([] {
    TToolBoxForm* box = get_app()->tool_box_form;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Width(), 90);
    execute_command(0x9026);
    execute_command(0x9026);
    EXPECT_EQ(box->Width(), 92);
  });
  EXPECT_NE(kvtest::read_file(dir.file("config/layout.cfg")).find("tool_box_form.form_width=92\r\n"),
            std::string::npos);
  run([] { EXPECT_EQ(get_app()->tool_box_form->Width(), 92); });
}

// A layout slot keeps the key window's place, size and whether it shows,
// within the run (the slot's store) and into the next (the slot's file).
TEST_F(ProgramCommandsTest, ALayoutSlotKeepsTheKeyWindow) {
  auto bounds = [](TForm* f) { return std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height()}; };
  const std::vector<int> saved{140, 120, 320, 160};
  run([&] {
    TKeyForm* keys = get_key_form();
    ASSERT_NE(keys, nullptr);
    keys->SetBounds(saved[0], saved[1], saved[2], saved[3]);
    show_key_form();
    execute_command(0x8D32);  // save layout 2
    keys->SetBounds(300, 260, 280, 130);
    keys->Hide();
    execute_command(0x8D42);  // load layout 2
    EXPECT_EQ(bounds(keys), saved);
    EXPECT_TRUE(keys->Visible());
    // Elsewhere and hidden at exit: the next start begins there.
    keys->SetBounds(300, 260, 280, 130);
    keys->Hide();
  });
  const std::string slot = kvtest::read_file(dir.file("config/layout2.cfg"));
  EXPECT_NE(slot.find("key2_form.form_left=140\r\n"), std::string::npos);
  EXPECT_NE(slot.find("key2_form.visible=1\r\n"), std::string::npos);
  run([&] {
    TKeyForm* keys = get_key_form();
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->Visible());
    execute_command(0x8D42);
    EXPECT_EQ(bounds(keys), saved);
    EXPECT_TRUE(keys->Visible());
  });
}

// The preferences as the user opens them: every check box and slider shows
// its caption whole, a slider's beside its number.
TEST_F(ProgramCommandsTest, ThePreferencesShowEveryCaptionWhole) {
  run([] {
    std::vector<std::string> cut;
    int shows = 0;
    auto app_idle = Application->OnIdle;
    {
      kvtest::modal_driver look([&](TForm* f) {
        ++shows;
        cut = kvtest::clipped_captions(f);
        f->ModalResult = mrCancel;
      });
      execute_command(0x8211);
    }
    Application->OnIdle = app_idle;
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(cut, std::vector<std::string>{});
  });
}

// Every panel standing alone in a panel window at the width the panels take
// there, and every tool's option panel in the tool option window: each shows
// its captions whole (one of them named, to be sure the panel is there).
TEST_F(ProgramCommandsTest, EveryPanelShowsItsCaptionsWhole) {
  struct shown_in_window {
    const char* what;
    std::function<TToolForm*(c_paint_app*)> show;
    const char* caption;
  };
  auto content = [](const char* keyword) {
    return [keyword](c_paint_app* app) {
      app->apply_custom_panel("custom1", keyword);
      return app->custom_forms[1];
    };
  };
  auto options = [](int tool) {
    return [tool](c_paint_app* app) {
      app->place_tool_option_panel(tool);
      return app->tool_option_form;
    };
  };
  const std::vector<shown_in_window> rows = {
      {"layers", content("layer"), "不透明度"},
      {"brush", content("brush1"), "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ"},
      {"colour", content("color"), "R"},
      {"navigator", content("navi"), "ズーム"},
      {"modifier clicks", content("keys"), "alt+space+ｸﾘｯｸ"},
      {"text", content("text_"), "フォント"},
      {"rulers", content("ruler"), "分割1"},
      {"brush tool", options(tool_brush), "回転対称"},
      {"magic wand", options(tool_magic_wand), "隙間を閉じる"},
      {"bucket", options(tool_bucket), "色の範囲"},
      {"lasso", options(tool_lasso), "塗りつぶし 濃度"},
      {"shapes", options(tool_shape), "削除 濃度"},
      {"gradation", options(tool_gradation), "不透明度"},
  };
  run([&] {
    for (const shown_in_window& r : rows) {
      SCOPED_TRACE(r.what);
      TToolForm* form = r.show(get_app());
      ASSERT_NE(form, nullptr);
      form->Show();
      form->SetClientWidth(200);
      form->SetClientHeight(800);
      Application->ProcessMessages();
      const std::vector<std::string> shown = kvtest::shown_captions(form);
      EXPECT_NE(std::find(shown.begin(), shown.end(), r.caption), shown.end());
      EXPECT_EQ(kvtest::clipped_captions(form), std::vector<std::string>{});
    }
  });
}

TEST_F(ProgramCommandsTest, StrokeAndFillPathPaintTheCurrentPathOnTheLayer) {
  run([] {
    execute_command(0x8205);  // a new picture
    Pic* p = get_active_pic();
    ASSERT_NE(p, nullptr);
    Layer* layer = p->get_current_layer();
    ASSERT_NE(layer, nullptr);
    auto alpha_at = [&](int x, int y) {
      unsigned char px[4] = {0, 0, 0, 0};
      layer->get_pixel(px, x, y);
      return int(px[3]);
    };
    EXPECT_FALSE(is_command_enabled(0x8703));  // no current path yet
    execute_command(0x8701);
    ASSERT_EQ(p->get_path_count(), 1);
    Path* path = p->get_path(0);
    p->set_current_path(path);
    // A closed square from (40, 40) to (120, 120), corners only.
    auto* square = new SubPath;
    for (c_path_point c : {c_path_point{40, 40}, c_path_point{120, 40}, c_path_point{120, 120},
                           c_path_point{40, 120}, c_path_point{40, 40}})
      square->add_item(c, c, c, 1.0, 2.0);
    path->add_sub_path(square);
    ASSERT_TRUE(is_command_enabled(0x8703));

    const std::size_t undo = p->undo_stack.size();
    execute_command(0x8703);
    EXPECT_GT(alpha_at(80, 40), 0);   // on the top edge
    EXPECT_GT(alpha_at(120, 80), 0);  // on the right edge
    EXPECT_EQ(alpha_at(80, 80), 0);   // inside, not filled by a stroke
    EXPECT_EQ(p->undo_stack.size(), undo + 1);

    execute_command(0x8704);
    EXPECT_GT(alpha_at(80, 80), 0);
    EXPECT_EQ(alpha_at(20, 20), 0);  // outside
    EXPECT_EQ(p->undo_stack.size(), undo + 2);
  });
}

TEST_F(ProgramCommandsTest, LoadingAVectorLayerFilePutsItsStrokesOnANewVectorLayerAboveTheCurrentOne) {
  test_hooks().file_dialog = [](const file_dialog_call&, std::string& name, int&) {
    name = kvtest::test_data_dir() + "/kw/two_strokes.kw";
    return true;
  };
  run([] {
    execute_command(0x8205);
    Pic* p = get_active_pic();
    ASSERT_NE(p, nullptr);
    Layer* below = p->get_current_layer();
    const int count = p->get_layer_count();
    execute_command(0x8540);
    ASSERT_EQ(p->get_layer_count(), count + 1);
    Layer* added = p->get_current_layer();
    ASSERT_NE(added, below);
    EXPECT_EQ(p->index_of_layer(added), p->index_of_layer(below) + 1);
    EXPECT_EQ(added->vector_layer, 1);
    EXPECT_EQ(added->vector_stroke_layer, 1);
    EXPECT_EQ(added->pen_strokes.size(), 2);
  });
}

TEST_F(ProgramCommandsTest, TheUndoLimitStartsAtTwentyAndAChangedLimitSurvivesARestart) {
  run([] {
    EXPECT_EQ(get_undo_limit(), 20);
    // As the preferences dialog sets it.
    get_undo_settings()->undo_limit = 35;
  });
  const std::string kv = kvtest::read_file(dir.file("config/kv.cfg"));
  EXPECT_NE(kv.find("n30003=35\r\n"), std::string::npos);
  run([] { EXPECT_EQ(get_undo_limit(), 35); });
  // A limit written into the settings by hand is taken as it stands.
  kvtest::write_file(dir.file("config/kv.cfg"), "n30003=7\r\n");
  run([] {
    EXPECT_EQ(get_undo_limit(), 7);
    // The picture's history keeps that many records.
    execute_command(0x8205);
    Pic* p = get_active_pic();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 12; ++i) execute_command(0x8501);
    EXPECT_EQ(int(p->undo_stack.size()), 8);
  });
}

TEST_F(ProgramCommandsTest, AScriptTurnsTheSaveQuestionOffForItsPicture) {
  run([this] {
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    for (bool asked : {true, false}) {
      SCOPED_TRACE(asked);
      execute_command(0x8205);
      Pic* p = get_active_pic();
      ASSERT_NE(p, nullptr);
      execute_command(0x8501);  // an unsaved change
      if (!asked) host->run_console("set_confirm_save_changes(get_active_image(), false);");
      EXPECT_EQ(p->confirm_save_changes, asked);
      save_questions = 0;
      const std::size_t views = get_app()->views.size();
      close_active_view();
      EXPECT_EQ(save_questions, asked ? 1 : 0);
      EXPECT_EQ(get_app()->views.size(), views - 1);
    }
  });
}

// The clipboard's text, empty when it holds none.
std::string clipboard_text() {
  std::string out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const auto* text = static_cast<const char*>(GlobalLock(block)))
      out.assign(text, strnlen(text, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Shift pressed or let go in the main window.
void shift_key(bool down) {
  kvtest::key(get_active_main_form()->Handle(), down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
              down ? Qt::ShiftModifier : Qt::NoModifier);
  kvtest::pump();
}

// "Copy brush settings" chosen from the menu with Shift held puts the lines
// in double quotes, for pasting into source text; without Shift the plain
// text, which "paste brush settings" reads back. Shift also makes the freehand
// brush its line eraser while it is held: the brush copied is still the one
// the user chose, not the eraser. The brush text a key binding saves stays
// plain while Shift is held.
TEST_F(ProgramCommandsTest, CopyBrushSettingsQuotesItsLinesWhileShiftIsHeld) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::tool_brush);
    c_brush* brush = get_current_brush();
    ASSERT_NE(brush, nullptr);
    c_brush* eraser = get_brush_mgr()->brush_for_tool(tool_eraser);
    ASSERT_NE(eraser, nullptr);
    ASSERT_NE(eraser, brush);
    brush->params[bp::opacity].value_u32 = 133;
    brush->set_size(80, false);
    eraser->set_size(20, false);
    TMenuItem* copy = find_item(menu_bar(), cmd::option_copy_brush);
    ASSERT_NE(copy, nullptr);

    copy->Click();
    kvtest::pump();
    const std::string plain = clipboard_text();
    EXPECT_EQ(plain, brush_to_text());
    const std::vector<std::string> lines = lines_of(plain);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(plain.find('"'), std::string::npos);

    shift_key(true);
    ASSERT_EQ(get_current_brush(), eraser) << "Shift made the brush its line eraser";
    const std::string held = brush_to_text();
    copy->Click();
    kvtest::pump();
    const std::vector<std::string> quoted = lines_of(clipboard_text());
    shift_key(false);
    EXPECT_EQ(held.find('"'), std::string::npos);
    EXPECT_NE(held, plain);
    ASSERT_EQ(quoted.size(), lines.size());
    for (size_t i = 0; i < quoted.size(); ++i) {
      const std::string open = i == 0 ? "\"" : "\"|";
      EXPECT_EQ(quoted[i], open + lines[i] + "\"") << "line " << i;
    }

    // The plain text reads back: the brush changed meanwhile comes back.
    ASSERT_EQ(get_current_brush(), brush);
    brush->params[bp::opacity].value_u32 = 20;
    brush->set_size(20, false);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, plain.size() + 1);
    std::memcpy(GlobalLock(block), plain.c_str(), plain.size() + 1);
    GlobalUnlock(block);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    execute_command(cmd::option_paste_brush);
    EXPECT_EQ(brush->params[bp::opacity].value_u32, 133u);
    EXPECT_EQ(brush->size, 80);
  });
}

// The selection's marching ants, hidden with "選択範囲表示": the view is drawn
// again at once without them (they used to stay, frozen, until a scroll).
TEST_F(ProgramCommandsTest, HidingTheSelectionTakesItsAntsOffTheView) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::view_fit_to_window);  // the whole canvas, edges and all
    CanvasView* cv = kvtest::active_canvas_view();
    ASSERT_NE(cv, nullptr);
    auto window = [&] {
      std::vector<COLORREF> v;
      HDC dc = GetDC(kvtest::active_canvas_handle());
      for (int y = 0; y < cv->client_height; ++y)
        for (int x = 0; x < cv->client_width; ++x) v.push_back(GetPixel(dc, x, y));
      ReleaseDC(kvtest::active_canvas_handle(), dc);
      return v;
    };
    // The outline's next band, as the application's timer and idle step draw it.
    auto outline_bands = [&] {
      cv->outline_band_row = 0;
      for (int row = 0; row < cv->client_height; row += 100) cv->redraw_next_band(cv->outline_phase + 1);
      kvtest::pump();
    };
    kvtest::pump();
    const std::vector<COLORREF> bare = window();
    execute_command(cmd::select_all);
    kvtest::pump();
    outline_bands();
    ASSERT_NE(window(), bare) << "the ants are shown";

    TMenuItem* show = find_item(menu_bar(), cmd::select_show);
    ASSERT_NE(show, nullptr);
    show->Parent()->Click();  // the menu opens and checks its items
    EXPECT_TRUE(show->Checked());
    show->Click();
    kvtest::pump();
    show->Parent()->Click();
    EXPECT_FALSE(show->Checked());
    EXPECT_EQ(window(), bare) << "the ants are gone";
    outline_bands();
    EXPECT_EQ(window(), bare) << "and stay gone";
    EXPECT_TRUE(get_active_pic()->has_selection);
  });
}

// Trimming the canvas to the selection keeps the box of what is selected on
// the canvas: a selection touching all four edges (everything selected, or a
// rectangle inverted) leaves the size as it is, whatever the selection mask
// holds past the edges up to whole tiles; a rectangle inside becomes the
// canvas.
TEST_F(ProgramCommandsTest, TrimmingToTheSelectionKeepsTheCanvasWhenTheSelectionTouchesEveryEdge) {
  struct row {
    const char* what;
    const char* script;  // makes the selection on the active canvas c
    int width, height;
  };
  const row rows[] = {
      {"everything", "kv_cmd(KV_SELECT_ALL);", 300, 200},
      {"a rectangle inverted", "select_rect(c, 40, 30, 140, 80); kv_cmd(KV_SELECT_INVERSE);", 300, 200},
      {"a rectangle", "select_rect(c, 40, 30, 140, 80);", 100, 50},
  };
  run([&] {
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      Pic* picture = new_canvas(300, 200, 72, "");
      ASSERT_NE(picture, nullptr);
      host->run_console(std::string("kv_canvas c = get_active_canvas();") + r.script);
      ASSERT_TRUE(picture->has_selection);
      execute_command(cmd::image_trim_to_selection);
      EXPECT_EQ(picture->width, r.width);
      EXPECT_EQ(picture->height, r.height);
    }
  });
}

// The program's idle step, as its loop runs it when no input waits.
void idle() {
  for (int k = 0; k < 3; ++k) {
    bool done = true;
    Application->Idle(done);
    kvtest::pump();
  }
}

// View > new view shows the picture in a second window, which becomes the
// active one. Closing a view in the other, inactive window (the last tab's
// close button, or the window closed from the window list) leaves the active
// view as the active window shows it: the commands go on acting on that view,
// and Undo is offered for a stroke just painted there and takes it back.
TEST_F(ProgramCommandsTest, AViewClosedInAnInactiveWindowLeavesTheActiveWindowsView) {
  struct row {
    const char* what;
    bool first_window_stays_active;  // else the new view's window is the active one
  };
  const row rows[] = {
      {"the last tab of the first window closed", false},
      {"the second window closed from outside", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A first start each: the layout a run leaves opens its second window again.
    kvtest::temp_dir folder;
    test_hooks().program_folder = folder.path();
    run([&] {
      c_paint_app* app = get_app();
      c_ui_mgr* m = get_ui_mgr();
      execute_command(cmd::file_new_with_last_size);
      execute_command(cmd::tool_brush);
      Pic* picture = get_active_pic();
      ASSERT_NE(picture, nullptr);
      sgui::TKorvelPaintForm* first = get_active_main_form();
      ASSERT_EQ(first->window_index, 0);
      c_view* first_view = app->active_view;
      execute_command(cmd::view_new_view);
      sgui::TKorvelPaintForm* second = get_active_main_form();
      c_view* second_view = app->active_view;
      ASSERT_NE(second, first);
      ASSERT_NE(second_view, first_view);
      ASSERT_EQ(m->find_form_of_view(second_view), second);

      // The view that stays, in the window that stays active.
      c_view* kept = second_view;
      if (r.first_window_stays_active) {
        m->set_active_main_form(first);  // a click on the first window
        ASSERT_EQ(app->active_view, first_view);
        kept = first_view;
        second->Close();
      } else {
        first->pages->FindViewTab(first_view)->close_button->Click();
      }
      idle();
      ASSERT_EQ(count_views_of_picture(picture), 1);
      EXPECT_EQ(app->active_view, kept);
      EXPECT_EQ(get_active_pic(), picture);

      // A stroke on the view that stays, then Undo.
      const HWND canvas = kept->get_window()->Handle();
      auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        kvtest::mouse(canvas, type, x, 60, button, held);
        kvtest::pump();
      };
      mouse(QEvent::MouseButtonPress, 20, Qt::LeftButton, Qt::LeftButton);
      for (int x = 40; x <= 160; x += 20) mouse(QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
      mouse(QEvent::MouseButtonRelease, 160, Qt::LeftButton, Qt::NoButton);
      idle();
      EXPECT_FALSE(is_picture_unmodified(picture));
      EXPECT_TRUE(is_command_enabled(cmd::edit_undo));
      execute_command(cmd::edit_undo);
      EXPECT_TRUE(is_picture_unmodified(picture)) << "Undo took the stroke back";

      // The run ends by closing window 0, made the active one.
      m->set_active_main_form(first);
    });
  }
}

}  // namespace
