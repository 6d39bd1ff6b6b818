// Files written by other programs open with the layers and pixels their
// writers put in: the ag-psd package (run with Node), ImageMagick and GIMP;
// and GIMP opens ours as we wrote them. Each test skips when its tool is not
// installed (`make peers` installs them all).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "doc_fixture.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/layer_mask.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/errors.h"
#include "psd_emitter.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile.h"
#include "support/source_tree.h"

using namespace paint;

namespace {

// The tests share one pattern: an outside program writes PSD files and, from its scripts, a plain
// text description of the layers into the test's temporary directory, load_file reads the PSD
// back, and the layers are compared with the description or with the formula that drew them. The
// scripts under this path, generate.js and gimp_peer.scm, and the node_modules folder that tells
// whether ag-psd is installed, come from the source tree.
const std::string peers_dir = kvtest::source_dir() + "/tests/formats/psd_peers";
// Fixed paths, not a PATH search: a tool installed elsewhere counts as missing and its test skips.
const char* const im_convert = "/usr/bin/convert";
const char* const gimp_console = "/usr/bin/gimp-console";

// The command goes through a shell, which is why callers quote paths, escape parentheses and
// redirect output. True only for exit status 0, so a shell that could not start (-1) is a failure
// as well.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// googletest builds a new fixture for each test, so services and directory are fresh each time.
// The constructor registers the services before a test body asks get_tile_mgr () for the tile
// manager, and the pictures a body holds are its locals, so they are destroyed before the services
// are.
class PsdPeerTest : public ::testing::Test {
protected:
  PsdPeerTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }

  // The loader returns a raw pointer that the caller owns, wrapped here at once. Its exceptions
  // pass through, so callers put the call inside ASSERT_NO_THROW.
  std::unique_ptr<Pic> load_file(const std::string& path) {
    auto stream = psdtest::stream_of(kvtest::read_file(path));
    return std::unique_ptr<Pic>(load_psd_picture(get_tile_mgr(), stream.get()));
  }

  c_services services;
  kvtest::temp_dir dir;
};

// One line of the text file generate.js writes beside its PSD. Rectangles are in canvas
// coordinates and may start left of or above it; mask_width 0 says that the layer has no mask.
struct expected_layer {
  int kind, hidden, opacity, clipping;
  std::string key;
  int left, top, width, height;
  int mask_left, mask_top, mask_width, mask_height, mask_default;
  std::string name;
};

// Line i describes layer i of the loaded picture. A file that cannot be opened gives an empty
// list, which the caller's layer count check then reports.
std::vector<expected_layer> read_expected(const std::string& path) {
  std::vector<expected_layer> list;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    expected_layer e;
    in >> e.kind >> e.hidden >> e.opacity >> e.clipping >> e.key >> e.left >> e.top >> e.width >>
        e.height >> e.mask_left >> e.mask_top >> e.mask_width >> e.mask_height >> e.mask_default;
    // The name comes last because it may hold blanks: after the separator is skipped, the rest of
    // the line is the name. With nothing left on the line it stays empty.
    std::getline(in >> std::ws, e.name);
    // Reading with >> stops at a blank, so a key that ends in one is written with an underscore:
    // "mul_" becomes "mul " here.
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
      // From canvas to layer coordinates: with left = -5, canvas column 0 is column 5 of the
      // writer's pixels.
      int ex = x - e.left, ey = y - e.top;
      // Outside the layer's rectangle the wanted alpha is 0, so a reader that spills pixels over
      // the edge is caught too.
      int want[4] = {0, 0, 0, 0};
      if (ex >= 0 && ey >= 0 && ex < e.width && ey < e.height)
        for (int c = 0; c < 4; c++) want[c] = uint8_t(rgba[size_t((ey * e.width + ex) * 4 + c)]);
      bool same = got[3] == want[3] &&
                  (want[3] == 0 || (got[0] == want[0] && got[1] == want[1] && got[2] == want[2]));
      // The increment runs for each mismatch and only the printing stops after three, so the total
      // checked below is still the full count.
      if (!same && mismatches++ < 3)
        ADD_FAILURE() << e.name << " at " << x << "," << y << ": got " << int(got[0]) << ","
                      << int(got[1]) << "," << int(got[2]) << "," << int(got[3]) << " want "
                      << want[0] << "," << want[1] << "," << want[2] << "," << want[3];
    }
  EXPECT_EQ(mismatches, 0) << e.name;
}

void expect_mask(Layer* layer, const expected_layer& e, const std::string& bytes, int w, int h) {
  // This assertion leaves only the helper, before the null mask would be used; the calling test
  // goes on with its next layer.
  ASSERT_TRUE(layer->mask) << e.name;
  EXPECT_EQ(layer->mask->fill_value, e.mask_default);
  int mismatches = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Mask tiles are 64 by 64 with one byte per pixel, row by row: pixel (70, 65) is in tile (1,
      // 1) at offset 1 * 64 + 6 = 70. A tile without data stands for the fill value throughout.
      t_tile<64, 1>* tile = layer->mask->tiles->tile_at(x / 64, y / 64);
      int got = tile->data ? tile->data[(y % 64) * 64 + x % 64] : layer->mask->fill_value;
      int ex = x - e.mask_left, ey = y - e.mask_top;
      // The writer's bytes cover only the mask's own rectangle; the rest of the canvas must read
      // as the default.
      int want = e.mask_default;
      if (ex >= 0 && ey >= 0 && ex < e.mask_width && ey < e.mask_height)
        want = uint8_t(bytes[size_t(ey * e.mask_width + ex)]);
      if (got != want) mismatches++;
    }
  EXPECT_EQ(mismatches, 0) << e.name;
}

// For the base name "layers" the script leaves layers.psd, layers.txt and, numbered by layer,
// .rgba and .mask files. The text file drives the comparison, and the pixel files are opened only
// where it calls for them.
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
    // Fatal, because the loop below indexes the picture's layers by the length of the expected
    // list.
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
      // Zero for every layer here, the pass-through folder included, since its key is not taken
      // from the 16-byte block.
      EXPECT_EQ(layer->pass_through, 0);
      // The pixel file is optional: a layer without one has just its fields and its mask checked.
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
  // The header is text and exactly one white space character separates it from the binary samples:
  // "P6 70 50 255\n" is followed by 70 * 50 * 3 = 10500 bytes, channels interleaved, top row
  // first.
  std::string s = std::string(channels == 3 ? "P6 " : "P5 ") + std::to_string(w) + " " +
                  std::to_string(h) + " 255\n";
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++) s += char(f(x, y, c));
  kvtest::write_file(path, s);
}

TEST_F(PsdPeerTest, ImageMagickFilesOpenAsWritten) {
  if (!std::filesystem::exists(im_convert)) GTEST_SKIP() << "ImageMagick is not installed";
  // 70 columns reach past the first 64-pixel tile, so the second tile column is tested as well.
  const int w = 70, h = 50;
  // On this canvas no value wraps: the largest are 69 * 3 = 207, 49 * 5 = 245 and, for grey, 69 +
  // 98 = 167. A wrong row or column therefore shows as a wrong value.
  auto colour = [](int x, int y, int c) { return c == 0 ? (x * 3) & 255 : c == 1 ? (y * 5) & 255 : 99; };
  auto grey = [](int x, int y, int) { return (x + y * 2) & 255; };
  write_pnm(dir.file("a.ppm"), w, h, 3, colour);
  write_pnm(dir.file("g.pgm"), w, h, 1, grey);
  // A single colour, 200, 11, 12, which the checks on the top layer look for.
  write_pnm(dir.file("b.ppm"), 20, 10, 3, [](int, int, int c) { return c == 0 ? 200 : 10 + c; });
  // Raw, and packed: ImageMagick ends its packed rows with the header -128,
  // which is no run.
  for (const std::string prefix : {"", "rle_"}) {
    const std::string c = std::string(im_convert) + (prefix.empty() ? "" : " -compress RLE");
    ASSERT_TRUE(run(c + " " + dir.file("a.ppm") + " " + dir.file(prefix + "flat.psd")));
    ASSERT_TRUE(run(c + " " + dir.file("g.pgm") + " " + dir.file(prefix + "grey.psd")));
    // Three images go in and two layers are expected back: ImageMagick stores the first as the
    // merged image, which is why a.ppm is given twice. The escaped parentheses keep the page
    // offset +30+20 to b.ppm alone.
    ASSERT_TRUE(run(c + " " + dir.file("a.ppm") + " " + dir.file("a.ppm") + " \\( " + dir.file("b.ppm") +
                    " -repage +30+20 \\) " + dir.file(prefix + "layered.psd")));
  }

  // The number of layers the reader must make and which of the two patterns the bottom one holds.
  // A file without layers still opens as one layer.
  struct im_case {
    const char* file;
    int layers;
    bool grey;
  };
  for (const im_case& k : {im_case{"flat.psd", 1, false}, im_case{"grey.psd", 1, true},
                           im_case{"layered.psd", 2, false}, im_case{"rle_flat.psd", 1, false},
                           im_case{"rle_grey.psd", 1, true}, im_case{"rle_layered.psd", 2, false}}) {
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
        // A grey file must give its single value in all three colour channels.
        for (int ch = 0; ch < 3; ch++) {
          int want = k.grey ? grey(x, y, 0) : colour(x, y, ch);
          if (p[ch] != want) mismatches++;
        }
        if (p[3] != 255) mismatches++;
      }
    EXPECT_EQ(mismatches, 0);
    // The top layer is 20 by 10 at (30, 20), so it covers columns 30 to 49 and rows 20 to 29. Its
    // first and last pixel must be there, and the column just left of it must be transparent.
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

// Lines of a GIMP description (gimp_peer.scm), top first.
struct gimp_item {
  // Depth counts the groups around the item, and opacity is in percent where our layers use 0 to
  // 255.
  int depth;
  std::string kind;
  int x, y, width, height, opacity, visible;
  std::string name;
  // Compares member by member, which lets the test check the whole list with one EXPECT_EQ.
  bool operator==(const gimp_item&) const = default;
};

std::vector<gimp_item> read_gimp_items(const std::string& path) {
  std::vector<gimp_item> items;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    gimp_item e;
    in >> e.depth >> e.kind >> e.x >> e.y >> e.width >> e.height >> e.opacity >> e.visible;
    std::getline(in >> std::ws, e.name);
    items.push_back(e);
  }
  return items;
}

// googletest finds this by the type's namespace and uses it to print items when the lists differ;
// without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& o, const gimp_item& e) {
  return o << e.depth << " " << e.kind << " " << e.x << " " << e.y << " " << e.width << " " << e.height << " "
           << e.opacity << " " << e.visible << " " << e.name;
}

// The layer of that name (the first from the bottom), or null.
Layer* layer_named(Pic& pic, const std::string& name) {
  for (int i = 0; i < pic.get_layer_count(); i++)
    if (pic.get_layer(i)->name == name) return pic.get_layer(i);
  return nullptr;
}

// One GIMP session: it opens a document of ours (a folder over a layer, a
// hidden layer, partial alpha, records reaching past the canvas) and saves
// what it made of it, and it writes a document of its own; we read both.
TEST_F(PsdPeerTest, GimpAndWeOpenEachOthersFiles) {
  if (!std::filesystem::exists(gimp_console)) GTEST_SKIP() << "GIMP is not installed";
  // Ours, 130 × 70, bottom first: "under", the folder's end, "half" at half
  // opacity, "folder", "top" hidden. Composed, as a painted picture is.
  Pic ours(get_tile_mgr(), 130, 70);
  for (int i = 0; i < 5; i++) ours.layers->new_layer(i);
  Layer* under = ours.get_layer(0);
  under->name = "under";
  // Three tiles make the layer 192 by 64 on a canvas 130 wide, so its record reaches 62 columns
  // past the right edge.
  for (int col : {0, 1, 2}) doctest::paint_pattern(under, col, 0, 1);
  // In a bottom-first list the end marker opens the folder's range: the members follow it and the
  // folder itself comes after them.
  ours.get_layer(1)->name = folder_end_name;
  ours.get_layer(1)->kind = layer_kind_folder_end;
  Layer* half = ours.get_layer(2);
  half->name = "half";
  half->opacity = 128;
  // Tile column 1, rows 0 and 1: a rectangle of 64 by 128 at (64, 0). Alpha runs from 40 to 199
  // and is never 0, so colour is compared at every pixel of it.
  for (int row : {0, 1})
    doctest::paint_tile(half, 1, row, [](int x, int y, uint8_t* p) {
      p[0] = doctest::pattern(x, y, 4), p[1] = doctest::pattern(x, y, 5), p[2] = doctest::pattern(x, y, 6);
      p[3] = uint8_t(40 + (x + y) % 160);
    });
  ours.get_layer(3)->name = "folder";
  ours.get_layer(3)->kind = layer_kind_open_folder;
  Layer* top = ours.get_layer(4);
  top->name = "top";
  top->visible = 0;
  doctest::paint_pattern(top, 0, 1, 7);
  ours.current_layer = half;
  compose_loaded_picture(&ours);
  const std::string written = doctest::write_bytes([&](c_write_stream* s) { ASSERT_TRUE(save_psd(&ours, s)); });
  kvtest::write_file(dir.file("ours.psd"), written);

  const std::string script = peers_dir + "/gimp_peer.scm";
  // The shell's single quotes keep the Scheme text whole, double quotes included. GIMP runs the
  // two -b commands in order without a window, and gimp-quit ends the session so that the test can
  // go on.
  ASSERT_TRUE(run("'" + std::string(gimp_console) + "' -i -d -f -b '(begin (load \"" + script + "\") (kv-peer \"" +
                  dir.path() + "\"))' -b '(gimp-quit 0)' > '" + dir.file("gimp.log") + "' 2>&1"));

  // GIMP sees our layers and folder with their names, rectangles (whole
  // tiles, past the canvas too), opacities and visibility...
  const std::vector<gimp_item> seen = read_gimp_items(dir.file("ours.txt"));
  // The folder end is no item of its own; it shows only as depth 1 for "half". The group's
  // rectangle is that of its one member, and opacity 128 of 255 reads as 50 percent.
  EXPECT_EQ(seen, (std::vector<gimp_item>{{0, "layer", 0, 64, 64, 64, 100, 0, "top"},
                                          {0, "group", 64, 0, 64, 128, 100, 1, "folder"},
                                          {1, "layer", 64, 0, 64, 128, 50, 1, "half"},
                                          {0, "layer", 0, 0, 192, 64, 100, 1, "under"}}));
  // ...and their pixels: what it saves of them is what we wrote.
  std::unique_ptr<Pic> resaved;
  ASSERT_NO_THROW(resaved = load_file(dir.file("ours_by_gimp.psd")));
  for (Layer* mine : {under, half, top}) {
    SCOPED_TRACE(mine->name);
    // Looked up by name, so the check does not rest on GIMP keeping the layer positions.
    Layer* back = layer_named(*resaved, mine->name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->opacity, mine->opacity);
    EXPECT_EQ(back->visible, mine->visible);
    int differ = 0;
    for (int y = 0; y < ours.height; y++)
      for (int x = 0; x < ours.width; x++) {
        unsigned char p[4], q[4];
        mine->get_pixel(p, x, y);
        back->get_pixel(q, x, y);
        if (p[3] != q[3] || (p[3] && (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]))) differ++;
      }
    EXPECT_EQ(differ, 0);
  }
  ASSERT_NE(layer_named(*resaved, "folder"), nullptr);
  EXPECT_TRUE(layer_named(*resaved, "folder")->is_folder());

  // GIMP's own document, as gimp_peer.scm draws it: each layer a colour with
  // a rectangle of a second one, at an offset.
  struct drawn_layer {
    // The second rectangle, rx to rh, is relative to the layer and not to the canvas; opacity is
    // in percent.
    const char* name;
    int x, y, w, h;
    uint8_t colour[3], second[3];
    int rx, ry, rw, rh, opacity;
  };
  // "edge" starts at (-10, -5), so columns 0 to 19 and rows 0 to 14 of the canvas show it. Its
  // inner rectangle starts at layer (10, 5), which is canvas (0, 0), and fills just that part:
  // only the second colour can be seen.
  const drawn_layer drawn[] = {
      {"bottom", 0, 0, 90, 60, {200, 180, 20}, {10, 20, 30}, 5, 5, 30, 20, 100},
      {"inside", 40, 10, 30, 30, {0, 128, 255}, {255, 255, 255}, 10, 10, 10, 10, 100},
      {"see-through", 20, 25, 50, 20, {255, 0, 0}, {0, 255, 0}, 0, 0, 25, 20, 50},
      {"edge", -10, -5, 30, 20, {90, 90, 90}, {250, 240, 230}, 10, 5, 20, 15, 75},
  };
  std::unique_ptr<Pic> theirs;
  ASSERT_NO_THROW(theirs = load_file(dir.file("gimp.psd")));
  EXPECT_EQ(theirs->width, 90);
  EXPECT_EQ(theirs->height, 60);
  // Bottom first: the group's end, its contents and the group itself.
  const std::vector<std::string> order = {"bottom", "", "inside", "see-through", "folder", "edge"};
  ASSERT_EQ(theirs->get_layer_count(), int(order.size()));
  for (int i = 0; i < theirs->get_layer_count(); i++) {
    Layer* l = theirs->get_layer(i);
    if (order[size_t(i)].empty()) {
      EXPECT_EQ(l->kind, layer_kind_folder_end) << i;
      continue;
    }
    EXPECT_EQ(l->name, order[size_t(i)]);
    EXPECT_EQ(l->is_folder(), order[size_t(i)] == "folder") << l->name;
  }
  for (const drawn_layer& d : drawn) {
    SCOPED_TRACE(d.name);
    Layer* l = layer_named(*theirs, d.name);
    ASSERT_NE(l, nullptr);
    // Percent does not map to whole bytes: 50 gives 127.5, so 127 and 128 both pass.
    EXPECT_NEAR(l->opacity, d.opacity * 255 / 100.0, 1);
    int differ = 0;
    for (int y = 0; y < theirs->height; y++)
      for (int x = 0; x < theirs->width; x++) {
        const int lx = x - d.x, ly = y - d.y;
        const bool inside = lx >= 0 && ly >= 0 && lx < d.w && ly < d.h;
        const bool in_rect = lx >= d.rx && ly >= d.ry && lx < d.rx + d.rw && ly < d.ry + d.rh;
        const uint8_t* c = in_rect ? d.second : d.colour;
        unsigned char p[4];
        l->get_pixel(p, x, y);  // R, G, B, A
        // Layer opacity is kept apart from pixel alpha: "see-through" has opacity 50 percent and
        // still alpha 255 in each of its pixels.
        if (p[3] != (inside ? 255 : 0) || (inside && (p[0] != c[0] || p[1] != c[1] || p[2] != c[2]))) {
          if (differ++ < 2)
            ADD_FAILURE() << "at " << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << ","
                          << int(p[2]) << "," << int(p[3]);
        }
      }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
