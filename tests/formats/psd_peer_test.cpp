// Files written by other programs open with the layers and pixels their
// writers put in: the ag-psd package (run with Node) and ImageMagick. Each test
// skips when its tool is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "formats/psd_loader.h"
#include "picture/layer_mask.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "psd_emitter.h"
#include "raster/services.h"
#include "raster/tile.h"

using namespace paint;

namespace {

const std::string peers_dir = std::string(KV_SOURCE_DIR) + "/tests/formats/psd_peers";
const char* const im_convert = "/usr/bin/convert";

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

class PsdPeerTest : public ::testing::Test {
protected:
  PsdPeerTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }

  std::unique_ptr<Pic> load_file(const std::string& path) {
    auto stream = psdtest::stream_of(kvtest::read_file(path));
    return std::unique_ptr<Pic>(load_psd_picture(get_tile_mgr(), stream.get()));
  }

  c_services services;
  kvtest::temp_dir dir;
};

struct expected_layer {
  int kind, hidden, opacity, clipping;
  std::string key;
  int left, top, width, height;
  int mask_left, mask_top, mask_width, mask_height, mask_default;
  std::string name;
};

std::vector<expected_layer> read_expected(const std::string& path) {
  std::vector<expected_layer> list;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    expected_layer e;
    in >> e.kind >> e.hidden >> e.opacity >> e.clipping >> e.key >> e.left >> e.top >> e.width >>
        e.height >> e.mask_left >> e.mask_top >> e.mask_width >> e.mask_height >> e.mask_default;
    std::getline(in >> std::ws, e.name);
    for (char& c : e.key)
      if (c == '_') c = ' ';
    list.push_back(e);
  }
  return list;
}

// Every canvas pixel of the layer against the writer's pixels: alpha always,
// colour where the pixel is not transparent.
void expect_layer_pixels(Layer* layer, const expected_layer& e, const std::string& rgba, int w, int h) {
  int mismatches = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char got[4];
      layer->get_pixel(got, x, y);
      int ex = x - e.left, ey = y - e.top;
      int want[4] = {0, 0, 0, 0};
      if (ex >= 0 && ey >= 0 && ex < e.width && ey < e.height)
        for (int c = 0; c < 4; c++) want[c] = uint8_t(rgba[size_t((ey * e.width + ex) * 4 + c)]);
      bool same = got[3] == want[3] &&
                  (want[3] == 0 || (got[0] == want[0] && got[1] == want[1] && got[2] == want[2]));
      if (!same && mismatches++ < 3)
        ADD_FAILURE() << e.name << " at " << x << "," << y << ": got " << int(got[0]) << ","
                      << int(got[1]) << "," << int(got[2]) << "," << int(got[3]) << " want "
                      << want[0] << "," << want[1] << "," << want[2] << "," << want[3];
    }
  EXPECT_EQ(mismatches, 0) << e.name;
}

void expect_mask(Layer* layer, const expected_layer& e, const std::string& bytes, int w, int h) {
  ASSERT_TRUE(layer->mask) << e.name;
  EXPECT_EQ(layer->mask->fill_value, e.mask_default);
  int mismatches = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      t_tile<64, 1>* tile = layer->mask->tiles->tile_at(x / 64, y / 64);
      int got = tile->data ? tile->data[(y % 64) * 64 + x % 64] : layer->mask->fill_value;
      int ex = x - e.mask_left, ey = y - e.mask_top;
      int want = e.mask_default;
      if (ex >= 0 && ey >= 0 && ex < e.mask_width && ey < e.mask_height)
        want = uint8_t(bytes[size_t(ey * e.mask_width + ex)]);
      if (got != want) mismatches++;
    }
  EXPECT_EQ(mismatches, 0) << e.name;
}

TEST_F(PsdPeerTest, AgPsdDocumentsOpenAsWritten) {
  if (!run("command -v node >/dev/null 2>&1") ||
      !std::filesystem::exists(peers_dir + "/node_modules/ag-psd"))
    GTEST_SKIP() << "node or the ag-psd package is not installed (npm ci in " << peers_dir << ")";
  ASSERT_TRUE(run("node '" + peers_dir + "/generate.js' '" + dir.path() + "'"));
  for (const char* name : {"layers"}) {
    SCOPED_TRACE(name);
    std::string base = dir.file(name);
    std::vector<expected_layer> expected = read_expected(base + ".txt");
    std::unique_ptr<Pic> pic;
    ASSERT_NO_THROW(pic = load_file(base + ".psd"));
    ASSERT_EQ(pic->get_layer_count(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); i++) {
      const expected_layer& e = expected[size_t(i)];
      Layer* layer = pic->get_layer(i);
      SCOPED_TRACE(e.name);
      EXPECT_EQ(layer->name, e.name);
      EXPECT_EQ(layer->kind, e.kind);
      EXPECT_EQ(layer->visible, e.hidden ? 0 : 1);
      EXPECT_EQ(layer->opacity, e.opacity);
      EXPECT_EQ(layer->group_prev, e.clipping);
      // ag-psd marks a pass-through folder in a 16-byte "lsct" block and
      // writes "norm" in the record; only a 12-byte block is read for its key.
      bool pass_folder = e.key == "pass" && layer->is_folder();
      EXPECT_EQ(std::string(layer->blend_key_text), pass_folder ? "norm" : e.key);
      EXPECT_EQ(layer->pass_through, 0);
      std::string rgba_path = base + "." + std::to_string(i) + ".rgba";
      if (e.kind == layer_kind_layer && std::filesystem::exists(rgba_path))
        expect_layer_pixels(layer, e, kvtest::read_file(rgba_path), pic->width, pic->height);
      if (e.mask_width > 0)
        expect_mask(layer, e, kvtest::read_file(base + "." + std::to_string(i) + ".mask"), pic->width,
                    pic->height);
      else
        EXPECT_FALSE(layer->mask);
    }
  }
}

// A binary PPM or PGM of w × h whose pixels f (x, y, channel) gives.
template <class F>
void write_pnm(const std::string& path, int w, int h, int channels, F f) {
  std::string s = std::string(channels == 3 ? "P6 " : "P5 ") + std::to_string(w) + " " +
                  std::to_string(h) + " 255\n";
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++) s += char(f(x, y, c));
  kvtest::write_file(path, s);
}

TEST_F(PsdPeerTest, ImageMagickFilesOpenAsWritten) {
  if (!std::filesystem::exists(im_convert)) GTEST_SKIP() << "ImageMagick is not installed";
  const int w = 70, h = 50;
  auto colour = [](int x, int y, int c) { return c == 0 ? (x * 3) & 255 : c == 1 ? (y * 5) & 255 : 99; };
  auto grey = [](int x, int y, int) { return (x + y * 2) & 255; };
  write_pnm(dir.file("a.ppm"), w, h, 3, colour);
  write_pnm(dir.file("g.pgm"), w, h, 1, grey);
  write_pnm(dir.file("b.ppm"), 20, 10, 3, [](int, int, int c) { return c == 0 ? 200 : 10 + c; });
  const std::string c = im_convert;
  ASSERT_TRUE(run(c + " " + dir.file("a.ppm") + " " + dir.file("flat.psd")));
  ASSERT_TRUE(run(c + " " + dir.file("g.pgm") + " " + dir.file("grey.psd")));
  ASSERT_TRUE(run(c + " " + dir.file("a.ppm") + " " + dir.file("a.ppm") + " \\( " +
                  dir.file("b.ppm") + " -repage +30+20 \\) " + dir.file("layered.psd")));

  struct im_case {
    const char* file;
    int layers;
    bool grey;
  };
  for (const im_case& k : {im_case{"flat.psd", 1, false}, im_case{"grey.psd", 1, true},
                           im_case{"layered.psd", 2, false}}) {
    SCOPED_TRACE(k.file);
    std::unique_ptr<Pic> pic;
    ASSERT_NO_THROW(pic = load_file(dir.file(k.file)));
    ASSERT_EQ(pic->get_layer_count(), k.layers);
    Layer* bottom = pic->get_layer(0);
    int mismatches = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        unsigned char p[4];
        bottom->get_pixel(p, x, y);
        for (int ch = 0; ch < 3; ch++) {
          int want = k.grey ? grey(x, y, 0) : colour(x, y, ch);
          if (p[ch] != want) mismatches++;
        }
        if (p[3] != 255) mismatches++;
      }
    EXPECT_EQ(mismatches, 0);
    if (k.layers == 2) {
      Layer* top = pic->get_layer(1);
      unsigned char p[4];
      top->get_pixel(p, 30, 20);
      EXPECT_EQ(p[0], 200);
      EXPECT_EQ(p[3], 255);
      top->get_pixel(p, 49, 29);
      EXPECT_EQ(p[2], 12);
      top->get_pixel(p, 29, 20);
      EXPECT_EQ(p[3], 0);
    }
  }
}

}  // namespace
