// Undo paging in the running program while memory is short: when the page
// file of the first of two fills cannot be written past its middle, as on a
// full disk, Ctrl+Z still takes back both fills to the picture as it was
// opened, no page file is left, and paging pauses (the second fill's record
// is not written either). A named pipe put at a page file's name makes
// Ctrl+Z do nothing, at once, until the file is back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QKeyEvent>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../support/pipe_watchdog.h"
#include "../support/program_keys.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "canvas/view_handle.h"
#include "codec/cx_image.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "platform/core/command_line.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "raster/tiles/tile_view.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

class UndoPagingProgramTest : public kvtest::program_test {
protected:
  // The program starts with a picture of noise, which no packing shrinks
  // (100 tiles of 16 KB to page), memory short and the page files in
  // `pages`.
  void SetUp() override {
    program_test::SetUp();
    cx_image noise(640, 640, 24);
    std::mt19937 rng(11);
    for (int y = 0; y < noise.height; y++) {
      unsigned char* p = noise.pixel(0, y);
      for (int x = 0; x < 3 * noise.width; x++) p[x] = uint8_t(rng());
    }
    ASSERT_EQ(noise.save(picture, 90), 1);
    fs::create_directories(pages);
    const char* args[] = {"kv7", picture.c_str()};
    set_command_line(2, args);
    test_hooks().memory_status = [] {
      MEMORYSTATUS st{};
      st.dwMemoryLoad = 91;
      return st;
    };
  }
  void TearDown() override {
    static const char* const args[] = {"kv7"};
    set_command_line(1, args);
  }

  std::vector<std::string> page_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pages)) names.push_back(entry.path().string());
    return names;
  }

  const std::string picture = dir.file("noise.png");
  const std::string pages = dir.file("pages");
};

// Every byte of the layer's tiles, empty tiles as nothing.
std::vector<uint8_t> layer_bytes(Pic* pic, Layer* layer) {
  std::vector<uint8_t> out;
  for (int i = 0; i < pic->tile_cols * pic->tile_rows; ++i) {
    t_tile_r<64, pixel_bytes> v(&layer->image->tiles->tiles[i]);
    if (v.data) out.insert(out.end(), v.data, v.data + v.size);
  }
  return out;
}

void ctrl_z() {
  kvtest::send_key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  kvtest::send_key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
  kvtest::send_key(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
  kvtest::send_key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

// Idle steps of the program, as its loop runs them.
void idle_steps() {
  for (int i = 0; i < 20; i++) {
    bool done = true;
    Application->Idle(done);
  }
}

TEST_F(UndoPagingProgramTest, APageWriteThatFailsHalfWayCostsNoUndo) {
  // The first page file takes its count and 100 tiles in two writes each;
  // from its 101st write on (the middle of its tiles) the disk is full.
  std::string first_page;
  int writes = 0;
  test_hooks().fail_file_step = [&](file_step step, std::string_view path) {
    if (step != file_step::write || !path.starts_with(pages)) return false;
    if (first_page.empty()) first_page = path;
    return path == first_page && ++writes > 100;
  };

  run([&] {
    get_config_file()->set_string("temp_dir", pages);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->get_current_layer();
    const std::vector<uint8_t> opened = layer_bytes(pic, layer);
    ASSERT_EQ(opened.size(), 100u * 16384);
    execute_command(cmd::edit_fill);
    execute_command(cmd::edit_fill);
    kvtest::pump();
    ASSERT_NE(layer_bytes(pic, layer), opened);
    idle_steps();
    EXPECT_GT(writes, 100) << "the first page was written up to its middle";
    EXPECT_EQ(page_files(), std::vector<std::string>{});

    SetFocus(kvtest::active_canvas_handle());
    kvtest::pump();
    ctrl_z();
    ctrl_z();
    EXPECT_EQ(pic->undo_stack.size(), 1);
    EXPECT_TRUE(layer_bytes(pic, layer) == opened) << "both fills taken back";
  });
}

TEST_F(UndoPagingProgramTest, ANamedPipeAtAPagesNameMakesCtrlZWaitForNothing) {
  run([&] {
    get_config_file()->set_string("temp_dir", pages);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->get_current_layer();
    const std::vector<uint8_t> opened = layer_bytes(pic, layer);
    execute_command(cmd::edit_fill);
    kvtest::pump();
    const std::vector<uint8_t> filled = layer_bytes(pic, layer);
    idle_steps();
    ASSERT_EQ(page_files().size(), 1u);
    const std::string page = page_files()[0];
    const std::string bytes = kvtest::read_file(page);
    fs::remove(page);
    ASSERT_EQ(mkfifo(page.c_str(), 0600), 0);

    SetFocus(kvtest::active_canvas_handle());
    kvtest::pump();
    {
      kvtest::pipe_watchdog watchdog(page);
      ctrl_z();
      EXPECT_FALSE(watchdog.stop()) << "Ctrl+Z waited on the pipe";
    }
    EXPECT_EQ(pic->undo_stack.size(), 2);
    EXPECT_TRUE(layer_bytes(pic, layer) == filled);

    fs::remove(page);
    kvtest::write_file(page, bytes);
    ctrl_z();
    EXPECT_EQ(pic->undo_stack.size(), 1);
    EXPECT_TRUE(layer_bytes(pic, layer) == opened);
  });
}

}  // namespace
