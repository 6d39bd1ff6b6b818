// New canvases and saves in the running program, as a user reaches them:
// kv7's own start-up with its real objects, in a fresh program folder each
// run, as edition B and (the grey build) as the grey edition. A refused
// canvas size tells only a side of 0, a number a dialog refuses is told in
// the dialog's words, a save over a document keeps or drops the backup as
// set, two saves of one file at once both succeed, a layer file or layer
// image that cannot be written is reported as a failed save, and start-up
// clears what killed saves left and nothing a save still writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../sgui/modal_driver.h"
#include "../support/program_test.h"
#include "../support/stand_in_process.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/files/stale_temps.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/config_file.h"
#include "base/settings/kvconfig.h"
#include "base/settings/param_registry.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/paths.h"
#include "platform/core/sysinfo.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "plugin_host/host_api.h"
#include "plugin_host/plugin_interface.h"
#include "script/script_form.h"
#include "script/script_host.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/korvel_paint_form.h"
#include "support/source_tree.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

const std::string save_failed = "ファイルの保存に失敗しました";

class FileProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    fs::create_directories(dir.file("config"));
  }
  // Answers the next file dialogs with the path.
  void answer_dialogs(const std::string& path) {
    test_hooks().file_dialog = [path](const file_dialog_call&, std::string& name, int&) {
      name = path;
      return true;
    };
  }
};

// The script console's output lines, once it is made.
std::vector<std::string> console_lines() {
  std::vector<std::string> out;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<kas::TScriptForm*>(Screen->Forms(i)))
      for (int k = 0; k < f->output_memo->Lines()->Count(); ++k) out.push_back(f->output_memo->Lines()->Strings(k));
  return out;
}

// The file menu's size item with the caption, or null.
TMenuItem* size_item(const std::string& caption) {
  sgui::TKorvelPaintForm* w = get_active_main_form();
  TMenuItem* bar = w && w->Menu() ? w->Menu()->Items() : nullptr;
  for (int i = 0; bar && i < bar->Count(); ++i)
    for (int k = 0; k < bar->Items(i)->Count(); ++k) {
      TMenuItem* item = bar->Items(i)->Items(k);
      if (item->Tag == cmd::file_new_with_last_size && item->Caption() == caption) return item;
    }
  return nullptr;
}

// A size the canvas cannot have makes no picture, whoever asks for it: the
// file menu's preset sizes, a script or a plug-in. Only a side of 0 is told;
// any other size out of range is refused without a word.
TEST_F(FileProgramTest, ANewCanvasOfARefusedSizeTellsOnlyASideOfZero) {
  kvtest::write_file(dir.file("config/preset_sizes.txt"),
                     "100000 x 100000\r\n30001 x 10\r\n10 x 30001\r\n0 x 0\r\n10 x 0\r\n30000 x 1\r\n");
  plugin_interface block{};
  init_plugin_api(&block);
  struct row {
    std::string what;
    std::function<void()> ask;
    std::vector<std::string> messages;
    bool made;
  };
  auto preset = [](const char* caption) {
    return [caption] {
      TMenuItem* item = size_item(caption);
      ASSERT_NE(item, nullptr);
      item->Click();
    };
  };
  auto script = [](const char* text) {
    return [text] {
      kas::n_angel_script* host = kas::get_angel_script();
      ASSERT_NE(host, nullptr);
      host->run_console(std::string("puts(get_width(") + text + "));");
    };
  };
  auto plugin = [&block](int width, int height) {
    return [&block, width, height] { block.host_new_pic(width, height, nullptr); };
  };
  const std::vector<row> rows = {
      {"preset 100000 x 100000", preset("100000 x 100000"), {}, false},
      {"preset 30001 x 10", preset("30001 x 10"), {}, false},
      {"preset 10 x 30001", preset("10 x 30001"), {}, false},
      {"preset 0 x 0", preset("0 x 0"), {"幅が0です"}, false},
      {"preset 10 x 0", preset("10 x 0"), {"高さが0です"}, false},
      {"preset 30000 x 1", preset("30000 x 1"), {}, true},
      {"script -5 x 10", script("new_image(-5, 10, 72)"), {}, false},
      {"script 10 x 40000", script("new_image(10, 40000, 72)"), {}, false},
      {"script 0 x 10", script("new_image(0, 10, 72)"), {"幅が0です"}, false},
      {"script 20 x 10", script("new_image(20, 10, 72)"), {}, true},
      {"plug-in 40000 x 10", plugin(40000, 10), {}, false},
      {"plug-in 10 x -1", plugin(10, -1), {}, false},
      {"plug-in 10 x 0", plugin(10, 0), {"高さが0です"}, false},
      {"plug-in 30 x 20", plugin(30, 20), {}, true},
  };
  std::vector<std::string> printed;
  run([&] {
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      messages.clear();
      const std::size_t pictures = app->pictures.size();
      r.ask();
      EXPECT_EQ(messages, r.messages);
      EXPECT_EQ(app->pictures.size(), pictures + (r.made ? 1 : 0));
    }
    printed = console_lines();
  });
  // The width of the picture the script got back: none (a width of 0) for a
  // refused size.
  EXPECT_EQ(printed, (std::vector<std::string>{"0", "0", "0", "20"}));
}

// A number a dialog refuses is told in the dialog's own words, never as an
// unknown error: the new canvas's sizes out of range or no number, a canvas
// size count and a selection amount that are no whole number. Nothing
// changes: no picture is made, the picture keeps its size and selection.
TEST_F(FileProgramTest, ANumberADialogRefusesIsToldInItsOwnWords) {
  const std::string sizes = "幅と高さは1～30000、解像度は1～2400で指定してください。";
  struct row {
    const char* what;
    int command;
    int field;  // the edit box typed in; -1: the new canvas's width box
    const char* typed;
    std::string message;
  };
  const row rows[] = {
      {"new canvas, width 0", cmd::file_new, -1, "0", sizes},
      {"new canvas, width 40000", cmd::file_new, -1, "40000", sizes},
      {"new canvas, width 12x", cmd::file_new, -1, "12x", sizes},
      {"canvas size, abc above", cmd::image_canvas_size, 0, "abc", "「上に追加」には整数を入力してください。"},
      {"canvas size, 2.5 below", cmd::image_canvas_size, 3, "2.5", "「下に追加」には整数を入力してください。"},
      {"expand selection, 1e9", cmd::select_modify_expand, 0, "1e9", "「拡張量」には整数を入力してください。"},
  };
  run([&] {
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    Pic* picture = new_canvas(300, 200, 72, "");
    ASSERT_NE(picture, nullptr);
    execute_command(cmd::select_all);
    const int selected = picture->selection_right();
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      messages.clear();
      const std::size_t pictures = app->pictures.size();
      auto app_idle = Application->OnIdle;
      int shows = 0;
      {
        kvtest::modal_driver fill([&](TForm* f) {
          if (r.field < 0)
            app->new_form.builder->width_combo->SetText(r.typed);
          else
            kvtest::nth_control<TEdit>(f, r.field)->SetText(r.typed);
          std::vector<TButton*> buttons;
          kvtest::collect_controls(f, buttons);
          for (TButton* b : buttons)
            if (b->Caption() == "OK") b->Click();
        });
        execute_command(r.command);
        shows = fill.shows;
      }
      Application->OnIdle = app_idle;
      EXPECT_EQ(shows, 1);
      EXPECT_EQ(messages, std::vector<std::string>{r.message});
      EXPECT_EQ(app->pictures.size(), pictures);
      EXPECT_EQ(picture->width, 300);
      EXPECT_EQ(picture->height, 200);
      EXPECT_EQ(picture->selection_right(), selected);
    }
  });
}

// The width of a PSD file, from its header; 0 when it is none.
std::uint32_t psd_width(const std::string& path) {
  const std::string bytes = kvtest::read_file(path);
  if (bytes.size() < 26 || bytes.compare(0, 4, "8BPS") != 0) return 0;
  std::uint32_t w = 0;
  for (int i = 18; i < 22; ++i) w = w << 8 | std::uint8_t(bytes[std::size_t(i)]);
  return w;
}

// Two saves of one file at once (the second starts while the first is
// writing, as another kv7 saving the same file would) each write a temporary
// file of their own: both succeed, the file holds the one that finished last,
// and no temporary file stays.
TEST_F(FileProgramTest, TwoSavesOfOneFileAtOnceBothSucceed) {
  const std::string target = dir.file("same.psd");
  run([&] {
    c_param_registry* params = get_param_registry();
    ASSERT_NE(params, nullptr);
    Pic* pictures[2] = {};
    for (int i = 0; i < 2; ++i) {
      params->set_param_double(20001, 100 + 20 * i);
      params->set_param_double(20002, 80);
      execute_command(cmd::file_new_with_last_size);
      pictures[i] = get_active_pic();
      ASSERT_NE(pictures[i], nullptr);
      pictures[i]->folder = dir.path() + "/";
      pictures[i]->name = "same.psd";
    }
    Pic* first = pictures[1];  // the active one, saved with the command
    Pic* second = pictures[0];
    bool second_saved = false, second_ran = false;
    test_hooks().fail_file_step = [&](file_step step, std::string_view path) {
      if (!second_ran && step == file_step::write && temp_file_target(ExtractFileName(path)) == "same.psd") {
        second_ran = true;
        second_saved = get_app()->save(second);
      }
      return false;
    };
    messages.clear();
    execute_command(cmd::file_save);
    test_hooks().fail_file_step = nullptr;
    EXPECT_TRUE(second_ran);
    EXPECT_TRUE(second_saved);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(psd_width(target), std::uint32_t(first->width));
    EXPECT_EQ(kvtest::save_temp_files(dir.path()), std::vector<std::string>{});
  });
}

// Saving over a document: with backups on, the document it replaces becomes
// the backup; with them off, the backup an older save left goes with it, so
// that no backup older than the document stays behind it.
TEST_F(FileProgramTest, ASaveOverADocumentKeepsOrDropsTheBackupAsTheSettingSays) {
  const std::string target = dir.file("doc.psd"), backup = target + ".bak";
  run([&] {
    c_kvconfig* settings = get_kvconfig();
    ASSERT_NE(settings, nullptr);
    for (const bool keep : {true, false}) {
      SCOPED_TRACE(keep ? "backups on" : "backups off");
      settings->set_int("create_bak_file", keep);
      kvtest::write_file(target, "the previous document");
      kvtest::write_file(backup, "an older backup");
      execute_command(cmd::file_new_with_last_size);
      Pic* picture = get_active_pic();
      ASSERT_NE(picture, nullptr);
      picture->folder = dir.path() + "/";
      picture->name = "doc.psd";
      messages.clear();
      execute_command(cmd::file_save);
      EXPECT_EQ(messages, std::vector<std::string>{});
      EXPECT_EQ(psd_width(target), std::uint32_t(picture->width));
      if (keep)
        EXPECT_EQ(kvtest::read_file(backup), "the previous document");
      else
        EXPECT_FALSE(fs::exists(backup));
      execute_command(cmd::file_close);
      kvtest::pump();
    }
  });
}

// A vector layer file or a layer image that cannot be written (into a folder
// that is not there, or onto a disk that takes none of it) is reported as a
// failed save and leaves no file behind; one that can is written without a
// word.
TEST_F(FileProgramTest, ALayerFileThatCannotBeWrittenIsReported) {
  struct file_kind {
    const char* what;
    int command;
    const char* name;
  };
  const file_kind kinds[] = {
      {"vector layer file", cmd::layer_save_vector, "strokes.kw"},
      {"layer image", cmd::layer_save, "layer.png"},
  };
  struct place {
    const char* what;
    const char* folder;
    bool disk_full;
    bool written;
  };
  const place places[] = {
      {"a folder that is not there", "missing", false, false},
      {"a full disk", "", true, false},
      {"a folder that takes it", "", false, true},
  };
  run([&] {
    execute_command(cmd::file_new_with_last_size);
    ASSERT_NE(get_active_pic(), nullptr);
    // A vector layer with strokes, the kind whose strokes go to a file.
    answer_dialogs(kvtest::test_data_dir() + "/kw/two_strokes.kw");
    execute_command(cmd::layer_load_vector);
    ASSERT_EQ(get_active_pic()->get_current_layer()->pen_strokes.size(), 2);
    for (const file_kind& k : kinds)
      for (const place& p : places) {
        SCOPED_TRACE(std::string(k.what) + " into " + p.what);
        const std::string target = dir.file(std::string(p.folder) + (*p.folder ? "/" : "") + k.name);
        answer_dialogs(target);
        // The disk takes none of the bytes: every write and every sync of a
        // file there fails.
        test_hooks().fail_file_step = [&](file_step step, std::string_view) {
          return p.disk_full && (step == file_step::write || step == file_step::sync);
        };
        messages.clear();
        execute_command(k.command);
        test_hooks().fail_file_step = nullptr;
        EXPECT_EQ(messages, p.written ? std::vector<std::string>{} : std::vector<std::string>{save_failed});
        EXPECT_EQ(fs::exists(target), p.written);
        EXPECT_EQ(kvtest::save_temp_files(dir.path()), std::vector<std::string>{});
        fs::remove(target);
      }
  });
}


// Saves killed while writing leave their temporary files; as the program
// starts, those whose process id no process here holds go once unwritten for
// a minute, wherever the user's documents are saved: beside the recent
// files, in the backup folder and among the autosaves. Every other goes only
// after ten minutes without a write: a save of a live process is going on,
// whatever its program's name (a kv7 started under another name), and so may
// a fresh one of a process that is not here (of another machine sharing the
// folder). Nothing goes in a folder that holds none of the user's documents,
// nor any link.
TEST_F(FileProgramTest, StartUpSweepsTheTemporaryFilesOfKilledSavesOnly) {
  using kvtest::stand_in_process;
  using namespace std::chrono_literals;
  for (const char* folder : {"docs", "backups", "auto_save", "elsewhere", "kvconfig"})
    fs::create_directories(dir.file(folder));
  kvtest::write_file(dir.file("config/recent_files.txt"), dir.file("docs/picture.psd") + "\r\n");
  {
    c_config_file settings;
    settings.set("bak_file_folder", dir.file("backups"));
    settings.save_binary(dir.file("kvconfig/kvconfig.cfgb"));
  }
  stand_in_process other_kv7(stand_in_process::running, dir.path(), kvtest::own_program_name());
  stand_in_process other_program(stand_in_process::running, dir.path(), "kv7-under-another-name");
  stand_in_process killed(stand_in_process::ended);
  for (const stand_in_process* p : {&other_kv7, &other_program, &killed}) ASSERT_GT(p->pid(), 0);
  auto temp = [](const char* target, pid_t pid) {
    return std::string(target) + "." + std::to_string(pid) + "-1.kvtmp";
  };
  // Unwritten for 0, 5 minutes (over one, under ten) or an hour.
  struct planted {
    std::string path;
    std::chrono::seconds unwritten;
    bool removed;
  } const files[] = {
      {temp("docs/picture.psd", killed.pid()), 5min, true},
      {temp("docs/another machine's.psd", killed.pid()), 0s, false},
      {temp("docs/other.kvi", other_program.pid()), 0s, false},
      {temp("docs/slow.kvi", other_program.pid()), 5min, false},
      {temp("docs/saving.psd", other_kv7.pid()), 0s, false},
      {temp("docs/stalled.psd", other_kv7.pid()), 1h, true},
      {temp("docs/this.psd", pid_t(GetCurrentProcessId())), 0s, false},
      {"docs/earlier.psd.kvtmp", 5min, false},  // untagged: by age alone
      {"docs/earlier.kvi.kvtmp", 1h, true},
      {temp("backups/picture.psd.bak", killed.pid()), 5min, true},
      {temp("auto_save/untitled.psd", killed.pid()), 5min, true},
      {temp("elsewhere/picture.psd", killed.pid()), 1h, false},
  };
  for (const planted& f : files) {
    kvtest::write_file(dir.file(f.path), "partial");
    fs::last_write_time(dir.file(f.path), fs::file_time_type::clock::now() - f.unwritten);
  }
  kvtest::write_file(dir.file("docs/linked.psd"), "a document");
  const std::string link = temp("docs/link.psd", killed.pid());
  fs::create_symlink(dir.file("docs/linked.psd"), dir.file(link));
  run([&] {
    for (const planted& f : files) EXPECT_EQ(fs::exists(dir.file(f.path)), !f.removed) << f.path;
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(link))));
    EXPECT_EQ(kvtest::read_file(dir.file("docs/linked.psd")), "a document");
  });
}

}  // namespace
