// New canvases and saves in the running program, as a user reaches them:
// kv7's own start-up with its real objects, in a fresh program folder each
// run, as edition B and (the grey build) as the grey edition. A refused
// canvas size says why, two saves of one file at once both succeed, and a
// layer file or layer image that cannot be written is reported as a failed
// save.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "base/files/stale_temps.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/menus.h"
#include "script/script_host.h"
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
    // Every message box is answered "no" (the save question at the end).
    test_hooks().message_box = [this](const message_box_call& call) {
      messages.push_back(call.text);
      return IDNO;
    };
    fs::create_directories(dir.file("config"));
  }
  // Answers the next file dialogs with the path.
  void answer_dialogs(const std::string& path) {
    test_hooks().file_dialog = [path](const file_dialog_call&, std::string& name, int&) {
      name = path;
      return true;
    };
  }

  std::vector<std::string> messages;
};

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

// A size the canvas cannot have is refused with a message that names the
// side: chosen from the file menu's preset sizes, or asked for by a script
// (the only way to a negative size). A side of 0 keeps its own message.
TEST_F(FileProgramTest, ANewCanvasOfARefusedSizeSaysWhy) {
  kvtest::write_file(dir.file("config/preset_sizes.txt"),
                     "100000 x 100000\r\n30001 x 10\r\n10 x 30001\r\n0 x 0\r\n10 x 0\r\n30000 x 1\r\n");
  const std::string wide = "幅は1から30000までです", high = "高さは1から30000までです";
  struct row {
    const char* preset;  // a preset caption, or null for the script
    const char* script;
    std::vector<std::string> messages;  // none: the picture is made
  };
  const row rows[] = {
      {"100000 x 100000", nullptr, {wide}},
      {"30001 x 10", nullptr, {wide}},
      {"10 x 30001", nullptr, {high}},
      {"0 x 0", nullptr, {"幅が0です"}},
      {"10 x 0", nullptr, {"高さが0です"}},
      {"30000 x 1", nullptr, {}},
      {nullptr, "new_image(-5, 10, 72);", {wide}},
      {nullptr, "new_image(10, -1, 72);", {high}},
      {nullptr, "new_image(20, 10, 72);", {}},
  };
  run([&] {
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    for (const row& r : rows) {
      SCOPED_TRACE(r.preset ? r.preset : r.script);
      messages.clear();
      const std::size_t pictures = app->pictures.size();
      if (r.preset) {
        TMenuItem* item = size_item(r.preset);
        ASSERT_NE(item, nullptr);
        item->Click();
      } else {
        kas::n_angel_script* host = kas::get_angel_script();
        ASSERT_NE(host, nullptr);
        host->run_console(r.script);
      }
      EXPECT_EQ(messages, r.messages);
      EXPECT_EQ(app->pictures.size(), pictures + (r.messages.empty() ? 1 : 0));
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

}  // namespace
