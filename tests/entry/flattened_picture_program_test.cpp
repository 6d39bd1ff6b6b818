// The flattened picture as whoever reads it outside the views' redraw meets
// it, in the running program: a start-up script's edits, saved by the script
// or auto-saved at the first idle after it, give a PSD whose merged image is
// its layers composed; a script's get_color right after a layer colour
// change reads the new colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../formats/psd_emitter.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "formats/psd_loader.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/services.h"

namespace {

using namespace paint;

constexpr int width = 256, height = 128;

// The picture the scripts open: an opaque brick-red ground and, above it, a
// layer holding a green square at (16 … 47, 16 … 47) on nothing.
std::string two_layer_psd() {
  using namespace psdtest;
  auto plain = [](const std::string& name, auto alpha, int r, int g, int b) {
    layer l;
    l.bottom = height;
    l.right = width;
    l.name = name;
    l.channels = {make_channel(-1, width, height, alpha), flat_channel(0, width, height, r),
                  flat_channel(1, width, height, g), flat_channel(2, width, height, b)};
    return l;
  };
  document d;
  d.width = width;
  d.height = height;
  d.layers = {plain("ground", [](int, int) { return 255; }, 200, 40, 40),
              plain("square", [](int x, int y) { return x >= 16 && x < 48 && y >= 16 && y < 48 ? 255 : 0; }, 0,
                    160, 0)};
  return emit(d);
}

int rd16(const std::string& f, size_t at) { return uint8_t(f[at]) << 8 | uint8_t(f[at + 1]); }
size_t rd32(const std::string& f, size_t at) {
  return size_t(uint8_t(f[at])) << 24 | size_t(uint8_t(f[at + 1])) << 16 | size_t(uint8_t(f[at + 2])) << 8 |
         uint8_t(f[at + 3]);
}

// The merged image of a PSD the program wrote: its first three channels
// (red, green, blue), each height rows of width bytes; empty when it is not
// PackBits rows of that size.
std::vector<std::string> merged_rows(const std::string& f) {
  if (f.size() < 30 || f.compare(0, 4, "8BPS") != 0) return {};
  const int channels = rd16(f, 12);
  const size_t layers = 30 + 4 + rd32(f, 30);
  size_t at = layers + 4 + rd32(f, layers);
  if (at + 2 > f.size() || rd16(f, at) != 1) return {};
  at += 2;
  const size_t count = size_t(channels) * height;
  size_t p = at + count * 2;
  std::vector<std::string> rows;
  for (size_t i = 0; i < count && p <= f.size(); i++) {
    const size_t end = p + size_t(rd16(f, at + i * 2));
    std::string row;
    while (p < end && p < f.size()) {
      const int n = int8_t(f[p++]);
      if (n >= 0) {
        row += f.substr(p, size_t(n + 1));
        p += size_t(n + 1);
      } else {
        row += std::string(size_t(1 - n), f[p++]);
      }
    }
    if (p != end || row.size() != size_t(width)) return {};
    if (i < 3 * size_t(height)) rows.push_back(row);
  }
  return rows;
}

// The pixels where the file's merged image differs by more than 2 in a
// channel from its layers composed here, bottom up, each over what lies
// below in the normal blend with its opacity, over white; -1 when the file
// cannot be read.
int pixels_off_the_layers(const std::string& f) {
  const std::vector<std::string> merged = merged_rows(f);
  auto stream = psdtest::stream_of(f);
  std::unique_ptr<Pic> back(load_psd_picture(get_tile_mgr(), stream.get()));
  if (merged.size() != 3 * size_t(height) || !back) return -1;
  int off = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      int c[3] = {255, 255, 255};
      for (int i = 0; i < back->get_layer_count(); i++) {
        Layer* l = back->get_layer(i);
        if (l->kind != layer_kind_layer || !l->visible) continue;
        unsigned char p[4];
        l->get_pixel(p, x, y);
        const int a = p[3] * l->opacity / 255;
        for (int k = 0; k < 3; k++) c[k] = (p[k] * a + c[k] * (255 - a) + 127) / 255;
      }
      for (int k = 0; k < 3; k++)
        if (std::abs(uint8_t(merged[size_t(k * height + y)][size_t(x)]) - c[k]) > 2) {
          off++;
          break;
        }
    }
  return off;
}

class FlattenedPictureProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    std::filesystem::create_directories(dir.file("script"));
    test_hooks().debug_sink = [this](std::string_view text) {
      if (text.starts_with("script: ")) said.emplace_back(text.substr(8, text.size() - 9));
    };
  }
  // The start-up script: its global is set by calling edit(), whose body
  // is given.
  void start_up_script(const std::string& body) {
    kvtest::write_file(dir.file("script/kv.kas"), "int edited = edit();\nint edit() {\n" + body +
                                                      "  kv_dputs(\"script: done\");\n  return 1;\n}\n");
  }

  std::vector<std::string> said;  // what the script told the debug log
};

// The report's way: the two-layer picture opened, a black square filled on
// its upper layer, selected and nudged 100 pixels right, and saved, all by a
// start-up script before any redraw; or, without the save, auto-saved at the
// first idle step, while the square still floats. The merged image that
// viewers and thumbnailers show is the layers as written, the square where
// it was moved to.
TEST_F(FlattenedPictureProgramTest, AStartUpScriptsEditsAreInTheMergedImageSavedAndAutoSaved) {
  const std::string edits =
      "  kv_image im = open_image(get_kv_dir() + \"/two.psd\");\n"
      "  set_active_layer(im, get_layer(im, 1));\n"
      "  kv_canvas c = get_active_canvas();\n"
      "  set_select_color(0, 0, 0);\n"
      "  fill_rect(c, 64, 64, 96, 96);\n"
      "  select_rect(c, 64, 64, 96, 96);\n"
      "  for (int i = 0; i < 100; i++) kv_cmd(0x319);\n";
  struct row {
    const char* name;
    std::string more;  // the script's last lines
    std::string file;  // what it writes, in the program folder
  };
  const row rows[] = {
      {"saved", "  kv_cmd(0x203);\n", "two.psd"},
      {"auto-saved", "  kv_cmd(0x10C1);\n", "auto_save/auto_save_two.psd"},  // every 5 minutes
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    said.clear();
    kvtest::write_file(dir.file("two.psd"), two_layer_psd());
    std::filesystem::remove_all(dir.file("auto_save"));
    // Long past the 5 minutes: the first idle step saves a changed picture.
    test_hooks().clock = [] { return std::uint32_t(50000000); };
    start_up_script(edits + r.more);
    int off = -2;
    run([&] {
      ASSERT_EQ(said, std::vector<std::string>{"done"});
      Pic* pic = get_active_pic();
      ASSERT_NE(pic, nullptr);
      ASSERT_TRUE(std::filesystem::exists(dir.file(r.file)));
      const std::string f = kvtest::read_file(dir.file(r.file));
      auto stream = psdtest::stream_of(f);
      std::unique_ptr<Pic> back(load_psd_picture(get_tile_mgr(), stream.get()));
      ASSERT_NE(back, nullptr);
      unsigned char p[4];
      back->get_layer(1)->get_pixel(p, 180, 80);
      EXPECT_EQ(p[3], 255) << "the square was moved right before the file was written";
      back->get_layer(1)->get_pixel(p, 70, 80);
      EXPECT_EQ(p[3], 0);
      off = pixels_off_the_layers(f);
    });
    test_hooks().clock = nullptr;
    EXPECT_EQ(off, 0) << "pixels of the merged image not as the layers compose";
  }
}

// A one-bit layer filled red, then given blue as its colour (the layer
// command "レイヤー色変更"): get_color right after reads blue.
TEST_F(FlattenedPictureProgramTest, GetColorRightAfterALayerColourChangeReadsTheNewColour) {
  start_up_script(
      "  kv_image im = new_image(256, 128, 350);\n"
      "  set_select_color(255, 0, 0);\n"
      "  kv_cmd(0x513);\n"  // a new one-bit layer, of the current colour
      "  kv_canvas c = get_active_canvas();\n"
      "  fill_rect(c, 16, 16, 48, 48);\n"
      "  kv_rgb before = get_color(im, 32, 32);\n"
      "  set_select_color(0, 0, 255);\n"
      "  kv_cmd(0x516);\n"  // the layer's colour becomes the current one
      "  kv_rgb after = get_color(im, 32, 32);\n"
      "  kv_dputs(\"script: \" + to_s(before.r) + \" \" + to_s(before.g) + \" \" + to_s(before.b));\n"
      "  kv_dputs(\"script: \" + to_s(after.r) + \" \" + to_s(after.g) + \" \" + to_s(after.b));\n");
  run([] {});
  EXPECT_EQ(said, (std::vector<std::string>{"255 0 0", "0 0 255", "done"}));
}

}  // namespace
