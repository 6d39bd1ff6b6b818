// The PSD writer: a picture with every feature read back by our reader, the
// same bytes when the read picture is written again, golden bytes of the
// fixed parts, names cut for their length byte, failing streams, our files
// as ImageMagick reads them, and the picture written as its layers are now,
// redrawn or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "base/services.h"
#include "doc_fixture.h"
#include "formats/apd.h"
#include "formats/kvi.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/blend_funcs.h"
#include "picture/ports/mode_flags.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "picture/image_object.h"
#include "../support/test_util.h"
#include "support/source_tree.h"

using namespace paint;
using namespace doctest;

namespace {

std::string be16(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }
std::string be32(int64_t v) {
  return {char((v >> 24) & 0xFF), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
int rd16(const std::string& s, size_t at) { return uint8_t(s[at]) << 8 | uint8_t(s[at + 1]); }
int64_t rd32(const std::string& s, size_t at) {
  return int64_t(uint8_t(s[at])) << 24 | uint8_t(s[at + 1]) << 16 | uint8_t(s[at + 2]) << 8 |
         uint8_t(s[at + 3]);
}

// Where the blocks of a written PSD start.
struct psd_offsets {
  size_t resources, layers, merged;
};

psd_offsets offsets_of(const std::string& f) {
  psd_offsets o;
  o.resources = 26 + 4;
  o.layers = o.resources + 4 + size_t(rd32(f, o.resources));
  o.merged = o.layers + 4 + size_t(rd32(f, o.layers));
  return o;
}

// Unpacks PackBits rows; false when a row does not use exactly its count.
bool unpack_rows(const std::string& f, size_t at, int rows, int width, int channels,
                 std::vector<std::string>& out) {
  std::vector<int> counts;
  for (int i = 0; i < rows * channels; i++) counts.push_back(rd16(f, at + size_t(i) * 2));
  size_t p = at + size_t(rows * channels) * 2;
  for (int i = 0; i < rows * channels; i++) {
    std::string row;
    size_t end = p + size_t(counts[size_t(i)]);
    while (p < end) {
      int h = int8_t(f[p++]);
      if (h >= 0) {
        row += f.substr(p, size_t(h + 1));
        p += size_t(h + 1);
      } else {
        row += std::string(size_t(1 - h), f[p++]);
      }
    }
    if (p != end || int(row.size()) != width) return false;
    out.push_back(row);
  }
  return true;
}

class PsdWriterTest : public ::testing::Test, protected document_services {
protected:

  static std::string save(Pic* pic) {
    return write_bytes([pic](c_write_stream* s) { ASSERT_TRUE(save_psd(pic, s)); });
  }
  static std::unique_ptr<Pic> load(const std::string& bytes) {
    auto s = read_stream_of(bytes);
    return std::unique_ptr<Pic>(load_psd_picture(get_tile_mgr(), s.get()));
  }

};

TEST_F(PsdWriterTest, RoundTripKeepsEveryFeatureAndWritesTheSameBytesAgain) {
  auto pic = make_full_picture(plugin);
  std::string bytes = save(pic.get());
  auto back = load(bytes);
  // The save composed the picture for its merged image, which gives folders
  // their composed views; the copy read back is brought to the same state.
  back->compose_unwritten();

  expect_same_layers(*pic, *back);
  expect_same_channels(*pic, *back);
  EXPECT_EQ(back->h_res, 350 << 16);
  EXPECT_EQ(back->v_res, 350 << 16);
  EXPECT_EQ(back->get_current_layer(), back->get_layer(5));
  EXPECT_EQ(back->get_layer(2)->blend_func, plugin);
  EXPECT_EQ(back->get_layer(7)->blend_key, blend_key("pass"));

  EXPECT_TRUE(same_bytes(save(back.get()), bytes));
}

TEST_F(PsdWriterTest, LayerRectanglesAreWholeTilesAndMergedImageIsTheFlattenedImage) {
  auto pic = make_full_picture(plugin);
  // A recognisable flattened image: R = x, G = y, B = x ^ y (over a first
  // composition, which no save then repeats).
  pic->compose_unwritten();
  for (int y = 0; y < pic->height; y++)
    for (int x = 0; x < pic->width; x++) {
      unsigned char* p = pic->flat_image->get_ptr(x + 1, y + 1);
      p[0] = uint8_t(x ^ y);
      p[1] = uint8_t(y);
      p[2] = uint8_t(x);
    }
  std::string f = save(pic.get());
  EXPECT_EQ(rd16(f, 12), 5);  // 3 colour channels and 2 alpha channels

  // The first record: layer "bg" covers tiles (0,0) … (2,1): 0, 0, 128, 192,
  // past the 130 × 70 canvas.
  psd_offsets o = offsets_of(f);
  size_t rec = o.layers + 4 + 4 + 2;
  EXPECT_EQ(rd32(f, rec), 0);
  EXPECT_EQ(rd32(f, rec + 4), 0);
  EXPECT_EQ(rd32(f, rec + 8), 128);
  EXPECT_EQ(rd32(f, rec + 12), 192);

  ASSERT_EQ(rd16(f, o.merged), 1);
  std::vector<std::string> rows;
  ASSERT_TRUE(unpack_rows(f, o.merged + 2, pic->height, pic->width, 5, rows));
  int wrong = 0;
  for (int y = 0; y < pic->height; y++)
    for (int x = 0; x < pic->width; x++) {
      if (uint8_t(rows[size_t(y)][size_t(x)]) != uint8_t(x)) wrong++;
      if (uint8_t(rows[size_t(70 + y)][size_t(x)]) != uint8_t(y)) wrong++;
      if (uint8_t(rows[size_t(140 + y)][size_t(x)]) != uint8_t(x ^ y)) wrong++;
      if (uint8_t(rows[size_t(210 + y)][size_t(x)]) != channel_byte(pic->channels[0], x, y)) wrong++;
      if (uint8_t(rows[size_t(280 + y)][size_t(x)]) != channel_byte(pic->channels[1], x, y)) wrong++;
    }
  EXPECT_EQ(wrong, 0);
}

// A composed picture whose folder holds a half-transparent layer over an
// opaque one, 130 × 70, bottom first: "under", the folder's end, "half",
// "folder". Composing leaves the folder's own tiles holding its contents.
std::unique_ptr<Pic> make_composed_folder() {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 130, 70);
  for (int i = 0; i < 4; i++) pic->layers->new_layer(i);
  Layer* under = pic->get_layer(0);
  under->name = "under";
  for (int col : {0, 1, 2}) paint_pattern(under, col, 0, 1);
  pic->get_layer(1)->name = folder_end_name;
  pic->get_layer(1)->kind = layer_kind_folder_end;
  Layer* half = pic->get_layer(2);
  half->name = "half";
  for (int col : {1, 2})
    for (int row : {0, 1})
      paint_tile(half, col, row, [](int x, int y, uint8_t* p) {
        p[0] = pattern(x, y, 4), p[1] = pattern(x, y, 5), p[2] = pattern(x, y, 6);
        p[3] = uint8_t(40 + (x + y) % 160);
      });
  Layer* folder = pic->get_layer(3);
  folder->name = "folder";
  folder->kind = layer_kind_open_folder;
  pic->current_layer = half;
  compose_loaded_picture(pic.get());
  return pic;
}

// Each layer record of a written file: its rectangle and its channels' data lengths.
struct record_summary {
  int64_t top, left, bottom, right;
  std::vector<int64_t> channel_lengths;
};

std::vector<record_summary> layer_records(const std::string& f) {
  std::vector<record_summary> out;
  size_t p = offsets_of(f).layers + 8;
  const int count = int16_t(rd16(f, p));
  p += 2;
  for (int i = 0; i < std::abs(count); i++) {
    record_summary r{rd32(f, p), rd32(f, p + 4), rd32(f, p + 8), rd32(f, p + 12), {}};
    const int channels = rd16(f, p + 16);
    p += 18;
    for (int c = 0; c < channels; c++, p += 6) r.channel_lengths.push_back(rd32(f, p + 2));
    p += 12;
    p += 4 + size_t(rd32(f, p));  // the extra data
    out.push_back(r);
  }
  return out;
}

std::vector<uint8_t> flat_pixels(Pic& pic) {
  std::vector<uint8_t> out;
  for (int y = 0; y < pic.height; y++) {
    const unsigned char* row = pic.flat_image->get_ptr(1, y + 1);
    out.insert(out.end(), row, row + pic.width * 3);
  }
  return out;
}

TEST_F(PsdWriterTest, FolderRecordsCarryNoPixelsAndReadBackTheSameDrawing) {
  auto pic = make_composed_folder();
  Layer* folder = pic->get_layer(3);
  ASSERT_NE(folder->get_tile(1, 0)->data, nullptr);  // the composed contents
  const std::string f = save(pic.get());
  const std::vector<record_summary> records = layer_records(f);
  ASSERT_EQ(records.size(), 4u);
  for (int i : {1, 3}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[size_t(i)].bottom - records[size_t(i)].top, 0);
    EXPECT_EQ(records[size_t(i)].right - records[size_t(i)].left, 0);
    EXPECT_EQ(records[size_t(i)].channel_lengths, (std::vector<int64_t>{2, 2, 2, 2}));  // compression only
  }
  EXPECT_EQ(records[2].right, 192);
  EXPECT_GT(records[2].channel_lengths[0], 2);

  // Read back and composed, the drawing is the same, and so is the file
  // written from it.
  auto back = load(f);
  compose_loaded_picture(back.get());
  expect_same_layers(*pic, *back);  // the folder's composed contents too
  EXPECT_EQ(flat_pixels(*back), flat_pixels(*pic));
  EXPECT_TRUE(same_bytes(save(back.get()), f));
}

// The composed folder picture with a floating selection made by the move
// tool: lifted through a selection of (40, 10, 60, 40), from the layer "half"
// or from the folder, and moved by (30, 20).
std::unique_ptr<Pic> make_moved_selection(bool folder) {
  auto pic = make_composed_folder();
  pic->current_layer = pic->get_layer(folder ? 3 : 2);
  c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
  for (int y = 10; y < 50; y++) std::memset(mask->row(y) + 40, 255, 60);
  pic->paper->mask_changed(40, 10, 60, 40);
  pic->has_selection = 1;
  pic->commit_layer_op();
  pic->set_object_bounds(30, 20);
  EXPECT_NE(pic->floating, nullptr);
  return pic;
}

// Each plain layer's pixels (colour only under some alpha).
std::vector<std::vector<int>> plain_layer_pixels(Pic& pic) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < pic.get_layer_count(); i++) {
    Layer* l = pic.get_layer(i);
    if (l->kind != layer_kind_layer) continue;
    std::vector<int> v;
    for (int y = 0; y < pic.height; y++)
      for (int x = 0; x < pic.width; x++) {
        unsigned char p[4];
        l->get_pixel(p, x, y);
        v.insert(v.end(), {p[3] ? p[0] : 0, p[3] ? p[1] : 0, p[3] ? p[2] : 0, p[3]});
      }
    out.push_back(v);
  }
  return out;
}

// Written while a selection floats (the auto-save), the file holds each
// layer as the drop would leave it, for a layer's floating selection and for
// a folder's; the picture still floats, with its layers and history as they
// were.
TEST_F(PsdWriterTest, AFloatingSelectionIsWrittenDroppedAndTheLayersKeepFloating) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder's" : "a layer's");
    auto pic = make_moved_selection(folder);
    const FloatObject* floating = pic->floating;
    const auto layers_before = plain_layer_pixels(*pic);
    const int records = pic->undo_stack.size();
    auto back = load(save(pic.get()));
    ASSERT_NE(back, nullptr);

    EXPECT_EQ(pic->floating, floating);
    EXPECT_EQ(pic->undo_stack.size(), records);
    EXPECT_EQ(plain_layer_pixels(*pic), layers_before);

    auto dropped = make_moved_selection(folder);
    dropped->commit_float();
    EXPECT_NE(plain_layer_pixels(*dropped), layers_before) << "the drop moves pixels";
    EXPECT_EQ(plain_layer_pixels(*back), plain_layer_pixels(*dropped));
  }
}

// Where a .kvi file's merged image starts: past the magic, its two sections
// of named integer items ("{", name, items "i" name value, "}") and the
// layer section with its length.
size_t kvi_merged_at(const std::string& f) {
  size_t p = 4;
  for (int section = 0; section < 2; section++) {
    p += 2 + uint8_t(f[p + 1]);
    while (f[p] == 'i') p += 2 + uint8_t(f[p + 1]) + 4;
    p += 1;
  }
  return p + 4 + size_t(rd32(f, p));
}

// The first colour byte (red, or grey) of a merged image's pixel.
int merged_first_byte(const std::string& f, size_t at, int width, int height, int x, int y) {
  std::vector<std::string> rows;
  if (rd16(f, at) != 1 || !unpack_rows(f, at + 2, height, width, pixel_format::colours, rows)) return -1;
  return uint8_t(rows[size_t(y)][size_t(x)]);
}

// A picture composed once, as a view shows it, then its top layer hidden
// with no redraw since, as a script's or a plug-in's edit leaves it: every
// writer takes the picture as its layers are now, not as the redraw left
// it. The PSD's and the .kvi's merged image and the .apd's thumbnail (which
// is the canvas itself while both sides are small) show the grey layer
// below where the hidden black one lay.
TEST_F(PsdWriterTest, EveryWriterTakesThePictureAsItsLayersAreNow) {
  struct writer {
    const char* name;
    bool (*save)(CPicture*, c_write_stream*);
    // The first colour byte of the written composite at (x, y).
    std::function<int(const std::string&, int, int)> composite;
  };
  constexpr int w = 128, h = 64;
  const writer writers[] = {
      {"psd", save_psd,
       [](const std::string& f, int x, int y) { return merged_first_byte(f, offsets_of(f).merged, w, h, x, y); }},
      {"kvi", save_kvi_picture,
       [](const std::string& f, int x, int y) { return merged_first_byte(f, kvi_merged_at(f), w, h, x, y); }},
      {"apd", save_apd_picture,
       [](const std::string& f, int x, int y) {
         // B, G, R, 255 per pixel (grey: the grey thrice), bottom row first.
         return int(uint8_t(f[30 + (size_t(h - 1 - y) * w + size_t(x)) * 4 + 2]));
       }},
  };
  for (const writer& wr : writers) {
    SCOPED_TRACE(wr.name);
    auto pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    Layer* grey = pic->layers->new_layer(0);
    Layer* black = pic->layers->new_layer(1);
    for (int col = 0; col < 2; col++)
      paint_tile(grey, col, 0, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 200, p[3] = 255; });
    paint_tile(black, 0, 0, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 0, p[3] = 255; });
    pic->current_layer = black;
    pic->rebuild_layer_tree();
    pic->mark_all_tiles();
    pic->compose_unwritten();
    ASSERT_EQ(pic->get_flat_pixel(10, 10).r, 0) << "composed with the black layer";

    pic->layer_edit.set_visible(black, false);
    const std::string f = write_bytes([&](c_write_stream* s) { ASSERT_TRUE(wr.save(pic.get(), s)); });
    EXPECT_EQ(wr.composite(f, 10, 10), 200) << "the hidden layer is gone";
    EXPECT_EQ(wr.composite(f, 100, 10), 200);
  }
}

// The drop worked out beside the picture for the file takes about as many
// blocks as the floating selection holds; once the file is written the tile
// manager lists no more free blocks than before (they went back to the
// heap), and writing again takes them anew.
TEST_F(PsdWriterTest, WritingAFloatingSelectionKeepsNoBlocksAfterwards) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder's" : "a layer's");
    auto pic = make_moved_selection(folder);
    save(pic.get());  // the composite and the render tiles made once
    TileMgr* mgr = get_tile_mgr();
    mgr->trim(1);  // what earlier work left listed goes, but for one block
    const TileMgr::free_counts before = mgr->listed();
    const int64_t made = mgr->blocks_made;
    save(pic.get());
    EXPECT_GT(mgr->blocks_made, made) << "the dropped tiles took blocks";
    EXPECT_FALSE(mgr->lists_more_than(before))
        << mgr->free_raw.size() << " raw, " << mgr->free_bits.size() << " one-bit, " << mgr->free_alpha.size()
        << " alpha blocks listed, before " << before.raw << ", " << before.bits << ", " << before.alpha;
  }
}

// ImageMagick's flatten of our layers over white is our merged image: a
// folder is not drawn as one more layer.
TEST_F(PsdWriterTest, ImageMagickFlattensOurLayersToOurMergedImage) {
  if (std::system("/usr/bin/convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  auto pic = make_composed_folder();
  kvtest::temp_dir dir;
  const std::string path = dir.file("folder.psd"), raw = dir.file("flat.rgb");
  kvtest::write_file(path, save(pic.get()));
  // The merged image (frame 0) painted white gives the canvas; the layers go
  // over it at their offsets.
  ASSERT_EQ(std::system(("/usr/bin/convert '" + path + "[0]' -fill white -colorize 100% '" + path +
                         "[1--1]' -background white -flatten -depth 8 rgb:'" + raw + "'").c_str()),
            0);
  const std::string px = kvtest::read_file(raw);
  ASSERT_EQ(px.size(), size_t(pic->width) * size_t(pic->height) * 3);
  int worst = 0;
  for (int y = 0; y < pic->height; y++)
    for (int x = 0; x < pic->width; x++) {
      const unsigned char* ours = pic->flat_image->get_ptr(x + 1, y + 1);  // B, G, R
      const unsigned char* theirs = reinterpret_cast<const unsigned char*>(px.data()) + (y * pic->width + x) * 3;
      for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(int(ours[2 - c]) - int(theirs[c])));
    }
  EXPECT_LE(worst, 1);
}

// The fixed parts of a 1 × 1 picture with one empty layer named "a".
TEST_F(PsdWriterTest, GoldenBytesOfAnEmptyLayerAndTheResources) {
  Pic pic(get_tile_mgr(), 1, 1);
  pic.layers->new_layer(0)->name = "a";
  pic.current_layer = pic.get_layer(0);
  std::string f = save(&pic);

  std::string header = "8BPS" + be16(1) + std::string(6, '\0') + be16(3) + be32(1) + be32(1) +
                       be16(8) + be16(3) + be32(0);
  std::string r1005 = "8BIM" + be16(1005) + be16(0) + be32(16) + be32(600 << 16) + be16(1) +
                      be16(1) + be32(600 << 16) + be16(1) + be16(1);
  std::string r1024 = "8BIM" + be16(1024) + char(11) + "Layer State" + be32(2) + be16(0);
  ASSERT_EQ(r1005.size(), 28u);
  ASSERT_EQ(r1024.size(), 24u);
  std::string record = be32(0) + be32(0) + be32(0) + be32(0) + be16(4);
  for (int id : {-1, 0, 1, 2}) record += be16(id) + be32(2);
  record += std::string("8BIM") + "norm" + char(255) + char(0) + char(0) + char(0);
  record += be32(12) + be32(0) + be32(0) + char(1) + "a" + std::string(2, '\0');
  std::string info = be16(1) + record + be16(1) + be16(1) + be16(1) + be16(1);
  std::string layers = be32(int64_t(info.size())) + info + be32(0);
  // Merged: three white rows of one pixel, each packed as 00 FF.
  std::string merged = be16(1) + be16(2) + be16(2) + be16(2) + std::string("\0\xff\0\xff\0\xff", 6);
  std::string expected = header + be32(52) + r1005 + r1024 + be32(int64_t(layers.size())) +
                         layers + merged;
  EXPECT_TRUE(same_bytes(f, expected));
}

TEST_F(PsdWriterTest, ChannelNamesResourcePadsAnOddSize) {
  Pic pic(get_tile_mgr(), 1, 1);
  pic.layers->new_layer(0);
  add_alpha_channel(&pic, "ab", 1);  // S = 3
  std::string f = save(&pic);
  size_t at = 30 + 4 + 28;
  EXPECT_EQ(f.substr(at, 12), "8BIM" + be16(1006) + be16(0) + be32(3));
  EXPECT_EQ(f.substr(at + 12, 4), std::string("\x02" "ab\0", 4));
  EXPECT_EQ(f.substr(at + 16, 6), "8BIM" + be16(1024));
  EXPECT_EQ(rd32(f, 30), 28 + 16 + 24);
}

TEST_F(PsdWriterTest, LayerNamesAreTaggedAndCutBeforeTheTag) {
  Pic pic(get_tile_mgr(), 64, 64);
  Layer* l = pic.layers->new_layer(0);
  auto name_of = [&] { return psd_layer_name(l); };
  struct name_case {
    const char* what;
    std::string name;
    uint8_t kind;
    std::string expected;
  };
  std::string long_name(300, 'a');
  std::string kana;  // 100 three-byte characters: 300 bytes
  for (int i = 0; i < 100; i++) kana += "あ";
  const name_case cases[] = {
      {"one-bit gets its tag", "Ink", pixel_kind_1bit, "Ink[1bit][#255,0,0]"},
      {"a tag already there stays", "Ink[1bit][#9,9,9]", pixel_kind_1bit, "Ink[1bit][#9,9,9]"},
      {"eight-bit", "T", pixel_kind_8bit, "T[8bit][#255,0,0]"},
      {"colour layers keep their names", "plain", pixel_kind_color, "plain"},
      {"300 bytes with a tag: cut before the tag", long_name, pixel_kind_1bit,
       std::string(239, 'a') + "[1bit][#255,0,0]"},
      {"300 bytes without a tag", long_name, pixel_kind_color, std::string(255, 'a')},
      {"cut on a character boundary", kana, pixel_kind_color, kana.substr(0, 255)},
      {"cut on a boundary before the tag", kana, pixel_kind_8bit,
       kana.substr(0, 237) + "[8bit][#255,0,0]"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.what);
    l->name = c.name;
    l->pixel_kind = c.kind;
    l->kind_color[0] = 255;
    l->kind_color[1] = l->kind_color[2] = 0;
    std::string got = name_of();
    EXPECT_EQ(got, c.expected);
    EXPECT_LE(got.size(), 255u);
  }

  // On file: length byte 255, the bytes and no padding (1 + 255 is a multiple of 4);
  // read back, the layer is one-bit again with the cut name.
  l->name = long_name;
  l->pixel_kind = pixel_kind_1bit;
  l->image->tiles->set_constant_color(1 | 255 << 8);
  std::string f = save(&pic);
  size_t at = offsets_of(f).layers + 4 + 4 + 2 + 16 + 2 + 24 + 12 + 4 + 4 + 4;
  ASSERT_EQ(uint8_t(f[at]), 255);
  EXPECT_EQ(f.substr(at + 1, 255), std::string(239, 'a') + "[1bit][#255,0,0]");
  auto back = load(f);
  EXPECT_EQ(back->get_layer(0)->name, std::string(239, 'a'));
  EXPECT_EQ(back->get_layer(0)->pixel_kind, pixel_kind_1bit);
  EXPECT_EQ(back->get_layer(0)->kind_color[0], 255);
}

TEST_F(PsdWriterTest, EdgeCasesOfTheLayout) {
  auto pic = make_full_picture(plugin);
  std::string f = save(pic.get());
  psd_offsets o = offsets_of(f);
  // Walk the records for the facts the format's corners ask for.
  size_t p = o.layers + 4 + 4;
  int count = rd16(f, p);
  ASSERT_EQ(count, 11);
  p += 2;
  struct record_view {
    int64_t top, left, bottom, right;
    int channels;
    std::string key;
    int64_t mask_size = 0, mask_top = 0;
    std::string extra;
  };
  std::vector<record_view> recs;
  for (int i = 0; i < count; i++) {
    record_view r;
    r.top = rd32(f, p);
    r.left = rd32(f, p + 4);
    r.bottom = rd32(f, p + 8);
    r.right = rd32(f, p + 12);
    r.channels = rd16(f, p + 16);
    p += 18 + size_t(r.channels) * 6;
    r.key = f.substr(p + 4, 4);
    p += 12;
    int64_t extra = rd32(f, p);
    p += 4;
    r.mask_size = rd32(f, p);
    if (r.mask_size) r.mask_top = rd32(f, p + 4);
    r.extra = f.substr(p, size_t(extra));
    p += size_t(extra);
    recs.push_back(r);
  }
  EXPECT_EQ(recs[10].top + recs[10].left + recs[10].bottom + recs[10].right, 0);  // empty layer
  EXPECT_EQ(recs[2].channels, 5);
  EXPECT_EQ(recs[2].key, "xdif");
  EXPECT_EQ(recs[3].mask_size, 20);
  EXPECT_EQ(int32_t(recs[3].mask_top), -64);  // a mask grid without pixels
  EXPECT_EQ(recs[7].key, "pass");
  EXPECT_NE(recs[7].extra.find("lsct" + be32(12) + be32(1) + "8BIMpass"), std::string::npos);
  EXPECT_NE(recs[8].extra.find("lsct" + be32(4) + be32(2)), std::string::npos);
  EXPECT_EQ(recs[9].key, "mul ");
  EXPECT_EQ(recs[0].right, 192);  // the partial last tile column, past the 130 canvas

  // Channel data: the empty layer's four channels hold only their compression.
  EXPECT_EQ(f.substr(o.merged - 4 - 8, 8), be16(1) + be16(1) + be16(1) + be16(1));
}

// A stream that takes a fixed number of bytes and then writes short.
class short_stream : public TStream {
public:
  explicit short_stream(int64_t room) : room_(room) {}
  int Read(void*, int) override { return 0; }
  int Write(const void*, int count) override {
    int64_t n = std::min<int64_t>(count, room_ - pos_);
    if (n < 0) n = 0;
    pos_ += n;
    size_ = std::max(size_, pos_);
    return int(n);
  }
  int64_t Seek(int64_t offset, int origin) override {
    pos_ = origin == soFromBeginning ? offset : origin == soFromCurrent ? pos_ + offset : size_ + offset;
    return pos_;
  }

private:
  int64_t room_, pos_ = 0, size_ = 0;
};

TEST_F(PsdWriterTest, AShortWriteAnywhereThrows) {
  auto pic = make_full_picture(plugin);
  size_t full = save(pic.get()).size();
  for (int64_t room : {int64_t(0), int64_t(10), int64_t(full / 3), int64_t(full - 1)}) {
    SCOPED_TRACE(room);
    EXPECT_THROW(
        {
          c_write_stream s(new short_stream(room));
          save_psd(pic.get(), &s);
        },
        std::exception);
  }
  c_write_stream s(new short_stream(int64_t(full)));
  EXPECT_TRUE(save_psd(pic.get(), &s));
}

TEST_F(PsdWriterTest, NullOrForeignPicturesAreRefused) {
  c_write_stream s(new TMemoryStream);
  EXPECT_FALSE(save_psd(nullptr, &s));
}

TEST_F(PsdWriterTest, AMaskWithoutItsChannelEntryIsAProgramError) {
  Pic pic(get_tile_mgr(), 64, 64);
  Layer* l = pic.layers->new_layer(0);
  l->mask = new LayerMask(l);
  c_write_stream s(new TMemoryStream);
  PsdSaver saver(&pic, &s);
  try {
    saver.write_layer_mask_data(l);
    FAIL();
  } catch (const kv_error& e) {
    EXPECT_STREQ(e.what(), "program error");
  }
}

// ImageMagick reads each layer with its page offset; inside the canvas its
// pixels are ours.
TEST_F(PsdWriterTest, ImageMagickReadsOurLayersAndOffsets) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  Pic pic(get_tile_mgr(), 100, 70);
  Layer* a = pic.layers->new_layer(0);
  a->name = "a";
  paint_pattern(a, 0, 0, 1);
  paint_pattern(a, 1, 0, 2);
  Layer* b = pic.layers->new_layer(1);
  b->name = "b";
  paint_pattern(b, 1, 1, 3);  // reaches past the canvas on both sides
  pic.current_layer = a;
  kvtest::temp_dir dir;
  std::string path = dir.file("peer.psd");
  kvtest::write_file(path, save(&pic));

  std::string geometry = dir.file("geometry.txt");
  ASSERT_EQ(std::system(("identify -format '%X %Y %w %h\\n' '" + path + "' > '" + geometry + "'").c_str()), 0);
  std::string g = kvtest::read_file(geometry);
  // Frame 0 is the merged image; then the layers.
  EXPECT_NE(g.find("+0 +0 128 64\n"), std::string::npos) << g;
  EXPECT_NE(g.find("+64 +64 64 64\n"), std::string::npos) << g;

  for (int index : {1, 2}) {
    Layer* layer = pic.get_layer(index - 1);
    std::string raw = dir.file("layer.rgba");
    ASSERT_EQ(std::system(("convert '" + path + "[" + std::to_string(index) + "]' -depth 8 rgba:'" +
                           raw + "'").c_str()),
              0);
    std::string px = kvtest::read_file(raw);
    int x0 = index == 1 ? 0 : 64, y0 = index == 1 ? 0 : 64, w = index == 1 ? 128 : 64;
    int wrong = 0, seen = 0;
    for (int y = y0; y < std::min(70, y0 + 64); y++)
      for (int x = x0; x < std::min(100, x0 + w); x++) {
        size_t at = size_t(((y - y0) * w + (x - x0)) * 4);
        if (at + 4 > px.size()) {
          wrong++;
          continue;
        }
        unsigned char p[4];
        layer->get_pixel(p, x, y);
        seen++;
        if (uint8_t(px[at + 3]) != p[3] || uint8_t(px[at]) != p[0] || uint8_t(px[at + 1]) != p[1] ||
            uint8_t(px[at + 2]) != p[2])
          wrong++;
      }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(wrong, 0) << "layer " << index;
  }
}

}  // namespace

namespace {

// The ag-psd package reads our file with the same layer tree.
TEST_F(PsdWriterTest, AgPsdReadsTheSameTree) {
  const std::string peers = kvtest::source_dir() + "/tests/formats/psd_peers";
  if (std::system("node --version > /dev/null 2>&1") != 0 ||
      !std::filesystem::exists(peers + "/node_modules/ag-psd"))
    GTEST_SKIP() << "no Node or no ag-psd";
  auto pic = make_full_picture(plugin);
  // A plug-in's key is ours alone; other programs know the built-in keys.
  pic->get_layer(2)->blend_func = nullptr;
  pic->get_layer(2)->blend_key = blend_keys::scrn;
  kvtest::temp_dir dir;
  std::string path = dir.file("tree.psd"), out = dir.file("tree.txt");
  kvtest::write_file(path, save(pic.get()));
  ASSERT_EQ(std::system(("node '" + peers + "/read_tree.js' '" + path + "' > '" + out + "'").c_str()), 0);
  // Top first, children after their folder, with depth, rectangle, opacity,
  // hidden and clipping flags and blend mode.
  EXPECT_EQ(kvtest::read_file(out),
            "130 70\n"
            "0 layer \"empty\" 0 0 0 0 255 0 0 \"normal\"\n"
            "0 layer \"clip\" 128 0 192 64 128 1 1 \"multiply\"\n"
            "0 closed \"closed\" 0 0 0 0 255 0 0 \"normal\"\n"
            "1 open \"open\" 0 0 0 0 255 0 0 \"pass through\"\n"
            "2 layer \"tone[8bit][#1,2,3]\" 64 0 128 64 255 0 0 \"normal\"\n"
            "2 layer \"Ink[1bit][#255,0,0]\" 64 0 128 64 255 0 0 \"normal\"\n"
            "1 layer \"blank mask\" 0 64 64 128 255 0 0 \"normal\"\n"
            "1 layer \"masked\" 64 64 128 128 255 0 0 \"screen\"\n"
            "0 layer \"bg\" 0 0 192 128 255 0 0 \"normal\"\n");
}

}  // namespace
