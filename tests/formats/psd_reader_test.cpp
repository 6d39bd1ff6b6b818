// The PSD reader on documents built by the test's own emitter: the cases the
// format's corners call for, as one table, then files that must fail cleanly.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/dib/dib.h"
#include "base/services.h"
#include "formats/psd_loader.h"
#include "picture/layer_image.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/errors.h"
#include "platform/core/debug.h"
#include "../support/test_util.h"
#include "psd_emitter.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"
#include "support/source_tree.h"

using namespace paint;
using namespace psdtest;

namespace {

// Each test turns a document description into bytes with the emitter, may damage or cut those
// bytes, and passes them to load, which returns the picture, or to outcome, which reduces the
// attempt to a word. Services are registered in the constructor because load asks for the tile
// manager. All loads of one test share that manager, which the tests on reused blocks depend on.
class PsdReaderTest : public ::testing::Test {
protected:
  PsdReaderTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }

  // Takes ownership of the loader's raw pointer at once. A kv_error passes through to the caller,
  // or to outcome.
  std::unique_ptr<Pic> load(const std::string& bytes) {
    auto stream = stream_of(bytes);
    return std::unique_ptr<Pic>(load_psd_picture(get_tile_mgr(), stream.get()));
  }

  // The text of the failure, or "ok".
  std::string outcome(const std::string& bytes) {
    // The picture is dropped as soon as it has loaded. Only kv_error is turned into text; any
    // other exception leaves this method and fails the test, so a stray standard library exception
    // cannot pass for a clean refusal.
    try {
      load(bytes);
      return "ok";
    } catch (const kv_error& e) {
      return e.what();
    }
  }

  c_services services;
};

// Plain ints, so that failures print numbers and not characters.
struct rgba {
  int r, g, b, a;
};

rgba pixel(Layer* layer, int x, int y) {
  unsigned char p[4];
  layer->get_pixel(p, x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The layer must have a mask. Pixel (99, 69) is in tile (1, 1) at offset 5 * 64 + 35 = 355; a tile
// without data reads as the mask's fill value.
int mask_at(Layer* layer, int x, int y) {
  t_tile<64, 1>* tile = layer->mask->tiles->tile_at(x / 64, y / 64);
  if (!tile->data) return layer->mask->fill_value;
  return tile->data[(y % 64) * 64 + x % 64];
}

// Works like mask_at, except that a tile without data reads as 0, as a channel has no fill value
// here.
int alpha_channel_at(AlphaChannel* channel, int x, int y) {
  t_tile<64, 1>* tile = channel->tiles->tile_at(x / 64, y / 64);
  return tile->data ? tile->data[(y % 64) * 64 + x % 64] : 0;
}

// An RGB layer with alpha: colour (r, g, b), alpha a over its rectangle.
layer solid_layer(int top, int left, int bottom, int right, int r, int g, int b, int a,
                  const std::string& name = "L") {
  // The rectangle comes in the order of the file, top, left, bottom, right, with the last two
  // exclusive.
  layer l;
  l.top = top;
  l.left = left;
  l.bottom = bottom;
  l.right = right;
  int w = right - left, h = bottom - top;
  // Cases rely on this order: channels[0] is alpha (id -1), and [1], [2] and [3] are red, green
  // and blue (ids 0, 1 and 2). A mask channel (id -2) is appended after them.
  l.channels = {flat_channel(-1, w, h, a), flat_channel(0, w, h, r), flat_channel(1, w, h, g),
                flat_channel(2, w, h, b)};
  l.name = name;
  return l;
}

// Layers are listed bottom first: the first one is get_layer (0) of the loaded picture. Fields not
// set here keep the emitter's defaults.
document layered(int w, int h, std::vector<layer> layers) {
  document d;
  d.width = w;
  d.height = h;
  d.layers = std::move(layers);
  return d;
}

// Names are stored back to back, each as a length byte and its text: "sel" becomes 3, 's', 'e',
// 'l'. A name must fit the one-byte length.
std::string text_1006(std::initializer_list<std::string> names) {
  std::string s;
  for (const std::string& n : names) s += char(n.size()) + n;
  return s;
}

// Two bytes, high byte first, as the format stores its numbers: 1 becomes 00 01.
std::string u16_resource(int v) {
  std::string s;
  be16(s, v);
  return s;
}

// make runs only when the loop reaches the case. check runs only for the outcome "ok" and may be
// null where loading at all is what is tested; for the other outcomes the error's text must equal
// the word.
struct reader_case {
  const char* what;
  std::function<document()> make;
  const char* outcome;  // "ok", "error" or "nop"
  std::function<void(Pic&)> check;
};

// Adding a case takes only a table entry, since the loop after the table emits, loads and checks
// each one. An ASSERT inside a check ends that check alone, and the loop goes on to the next case.
TEST_F(PsdReaderTest, DocumentCases) {
  const reader_case cases[] = {
      {"a layer's colour and alpha land in its tiles",
       [] { return layered(8, 8, {solid_layer(1, 2, 5, 6, 10, 20, 30, 200)}); }, "ok",
       [](Pic& pic) {
         ASSERT_EQ(pic.get_layer_count(), 1);
         Layer* l = pic.get_layer(0);
         // The rectangle is top 1, left 2, bottom 5, right 6, so (2, 1) is its first pixel. Column
         // 1 is just left of it, and column 6 is the exclusive right edge.
         rgba p = pixel(l, 2, 1);
         EXPECT_EQ(p.r, 10);
         EXPECT_EQ(p.g, 20);
         EXPECT_EQ(p.b, 30);
         EXPECT_EQ(p.a, 200);
         EXPECT_EQ(pixel(l, 1, 1).a, 0);
         EXPECT_EQ(pixel(l, 6, 4).a, 0);
         EXPECT_EQ(l->name, "L");
         EXPECT_EQ(pic.get_current_layer(), l);
       }},
      {"layer count -2 reads two records",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255, "a"),
                                     solid_layer(0, 0, 2, 2, 2, 2, 2, 255, "b")});
         // The count field is written as -2: its size is the number of records, and its sign says
         // that the first extra channel of the merged image is transparency.
         d.negative_count = true;
         return d;
       },
       "ok",
       [](Pic& pic) {
         ASSERT_EQ(pic.get_layer_count(), 2);
         EXPECT_EQ(pic.get_layer(0)->name, "a");
         EXPECT_EQ(pic.get_layer(1)->name, "b");
         EXPECT_EQ(pixel(pic.get_layer(1), 1, 1).r, 2);
       }},
      {"Ink[1bit][#255,0,0]: one-bit layer named Ink in red",
       [] { return layered(4, 4, {solid_layer(0, 0, 2, 2, 0, 0, 0, 255, "Ink[1bit][#255,0,0]")}); },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         // Both bracketed parts are taken off the name once [1bit] has been recognised.
         EXPECT_EQ(l->name, "Ink");
         EXPECT_EQ(l->pixel_kind, pixel_kind_1bit);
         EXPECT_EQ(l->kind_color[0], 255);
         EXPECT_EQ(l->kind_color[1], 0);
         t_tile<64, 4>* tile = l->get_tile(0, 0);
         EXPECT_EQ(tile->kind, tile_kind_bits);
         // The stored colour is black, so the red must come from the name: the tile holds bits,
         // and get_pixel answers a set bit with the layer's colour and alpha 255.
         rgba p = pixel(l, 1, 1);
         EXPECT_EQ(p.r, 255);
         EXPECT_EQ(p.a, 255);
         EXPECT_EQ(pixel(l, 3, 3).a, 0);
       }},
      {"Ink[#1,2,3] keeps its name and sets the colour only",
       [] { return layered(4, 4, {solid_layer(0, 0, 2, 2, 9, 9, 9, 255, "Ink[#1, 2,3]")}); }, "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         // Without [1bit] the name stays whole and the pixels keep their stored value 9. The blank
         // after the first comma shows that blanks between the numbers are accepted.
         EXPECT_EQ(l->name, "Ink[#1, 2,3]");
         EXPECT_EQ(l->pixel_kind, pixel_kind_color);
         EXPECT_EQ(l->kind_color[0], 1);
         EXPECT_EQ(l->kind_color[2], 3);
         EXPECT_EQ(pixel(l, 0, 0).r, 9);
       }},
      {"[# without three numbers is plain text",
       [] { return layered(4, 4, {solid_layer(0, 0, 2, 2, 9, 9, 9, 255, "a[#red]")}); }, "ok",
       [](Pic& pic) {
         EXPECT_EQ(pic.get_layer(0)->name, "a[#red]");
         EXPECT_EQ(pic.get_layer(0)->kind_color[0], 0);
       }},
      {"a mask whose right and bottom edges are not multiples of 64",
       [] {
         layer l = solid_layer(0, 0, 100, 100, 5, 5, 5, 255);
         l.has_mask = true;
         // Record size 20, top 10, left 20, bottom 70, right 100, default 255, flags 0. The
         // channel therefore has 100 - 20 = 80 columns and 70 - 10 = 60 rows.
         l.mask = {20, 10, 20, 70, 100, 255, 0};
         l.channels.push_back(make_channel(-2, 80, 60, [](int x, int y) { return (x + y) % 200; }));
         return layered(128, 128, {l});
       },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         ASSERT_TRUE(l->mask);
         EXPECT_EQ(l->mask->fill_value, 255);
         EXPECT_EQ(mask_at(l, 20, 10), 0);
         // Canvas (99, 69) is the mask's last byte, column 79 and row 59, so 138. Canvas (70, 65)
         // is column 50, row 55, so 105, and it lies in the second tile both ways. Column 100 is
         // the first one outside and reads as the default.
         EXPECT_EQ(mask_at(l, 99, 69), (79 + 59) % 200);
         EXPECT_EQ(mask_at(l, 70, 65), (50 + 55) % 200);
         EXPECT_EQ(mask_at(l, 100, 69), 255);
         EXPECT_EQ(mask_at(l, 5, 5), 255);
         // The upper left mask tile differs from the default only inside the rectangle.
         EXPECT_TRUE(l->mask->tiles->tile_at(1, 1)->data);
       }},
      {"a mask channel without mask data is skipped",
       [] {
         layer l = solid_layer(0, 0, 4, 4, 5, 5, 5, 255);
         // The layer has no mask record, but its channel list names a mask channel and the bytes
         // are in the file.
         l.channels.push_back(flat_channel(-2, 4, 4, 7));
         return layered(4, 4, {l, solid_layer(0, 0, 4, 4, 6, 6, 6, 255)});
       },
       "ok",
       [](Pic& pic) {
         EXPECT_FALSE(pic.get_layer(0)->mask);
         // The second layer's data follows the skipped mask bytes, so its colour is right only if
         // the skip had the right length.
         EXPECT_EQ(pixel(pic.get_layer(1), 0, 0).r, 6);
       }},
      {"a 36-byte mask record",
       [] {
         layer l = solid_layer(0, 0, 4, 4, 5, 5, 5, 255);
         l.has_mask = true;
         // Only the record size sets this case apart from the next: 36 is refused with "nop", and
         // 24, which is no known size, with "error".
         l.mask = {36, 0, 0, 4, 4, 0, 0};
         return layered(4, 4, {l});
       },
       "nop", nullptr},
      {"a mask record of another size",
       [] {
         layer l = solid_layer(0, 0, 4, 4, 5, 5, 5, 255);
         l.has_mask = true;
         l.mask = {24, 0, 0, 4, 4, 0, 0};
         return layered(4, 4, {l});
       },
       "error", nullptr},
      {"a raw merged image that must be read",
       [] {
         // Without layers the merged image is the only source of pixels, so it has to be read, and
         // raw data there is refused.
         document d;
         d.merged_compression = 0;
         for (int c = 0; c < 3; c++) d.merged.push_back(flat_channel(c, 4, 4, 1, 0));
         return d;
       },
       "nop", nullptr},
      {"layers and three channels: the merged image is never read (raw, which a read refuses)",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.merged_compression = 0;
         for (int c = 0; c < 3; c++) d.merged.push_back(flat_channel(c, 4, 4, 1, 0));
         return d;
       },
       "ok", nullptr},
      {"negative count with one extra channel: the merged transparency is not read",
       [] {
         // The one channel beyond the three colours is the merged transparency, so nothing in the
         // merged image is wanted. Its raw data would end in "nop" if it were read.
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.negative_count = true;
         d.channels = 4;
         d.merged_compression = 0;
         for (int c = 0; c < 4; c++) d.merged.push_back(flat_channel(c, 4, 4, 1, 0));
         return d;
       },
       "ok", [](Pic& pic) { EXPECT_EQ(pic.channels.size(), 0); }},
      // Nothing of a merged image that is not read need be there: whatever
      // follows the layer section, the layers open.
      {"layers and a merged image of an unknown compression",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.merged_compression = 7;
         return d;
       },
       "ok", [](Pic& pic) { EXPECT_EQ(pixel(pic.get_layer(0), 3, 3).r, 1); }},
      {"layers and no merged rows after the compression",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.blank_merged = false;
         return d;
       },
       "ok", nullptr},
      {"layers and a raw merged image cut short",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         // Two raw planes where the header announces three.
         d.merged_compression = 0;
         for (int c = 0; c < 2; c++) d.merged.push_back(flat_channel(c, 4, 4, 1, 0));
         return d;
       },
       "ok", nullptr},
      {"layers and merged rows shorter than a row can pack to",
       [] {
         document d = layered(300, 2, {solid_layer(0, 0, 2, 2, 1, 1, 1, 255)});
         // 300 bytes take at least three runs; these rows say one.
         for (int c = 0; c < 3; c++) d.merged.push_back(flat_channel(c, 128, 2, 0));
         return d;
       },
       "ok", nullptr},
      {"layers and a deflated merged image",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.merged_compression = 2;
         d.merged.push_back(flat_channel(0, 4, 1, 0, 0));
         return d;
       },
       "ok", nullptr},
      // A merged image that is read (no layers, or alpha channels) must be
      // there whole, its decoded rows each at least what a packed row takes.
      {"no layers and no merged rows after the compression",
       [] {
         document d;
         d.merged_compression = 1;
         return d;
       },
       "error", nullptr},
      {"layers and an alpha channel whose merged rows are missing",
       [] {
         // The count is positive here, so the fourth channel is a saved selection and the merged
         // image has to be read although there are layers.
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.channels = 4;
         d.blank_merged = false;
         return d;
       },
       "error", nullptr},
      {"layers and an alpha channel whose rows are shorter than a row can pack to",
       [] {
         document d = layered(300, 2, {solid_layer(0, 0, 2, 2, 1, 1, 1, 255)});
         d.channels = 4;
         // The colour planes have their full width and only the fourth is short. A PackBits run
         // covers at most 128 bytes, so 300 need three runs of at least two bytes, 6 in all, while
         // a flat row of 128 fits in one run of 2.
         for (int c = 0; c < 3; c++) d.merged.push_back(flat_channel(c, 300, 2, 0));
         d.merged.push_back(flat_channel(3, 128, 2, 0));
         return d;
       },
       "error", nullptr},
      {"layers and an alpha channel: colour rows that are not decoded are stepped over by their counts",
       [] {
         document d = layered(300, 2, {solid_layer(0, 0, 2, 2, 1, 1, 1, 255)});
         d.channels = 4;
         // These colour rows are as short as those in the case before, but with layers present
         // they are not decoded. The value 99 at the last pixel shows that the reader used their
         // byte counts to find the start of the fourth plane.
         for (int c = 0; c < 3; c++) d.merged.push_back(flat_channel(c, 128, 2, 0));
         d.merged.push_back(flat_channel(3, 300, 2, 99));
         return d;
       },
       "ok",
       [](Pic& pic) {
         ASSERT_EQ(pic.channels.size(), 1);
         EXPECT_EQ(alpha_channel_at(pic.channels[0], 299, 1), 99);
       }},
      {"PackBits headers of -128 are no runs",
       [] {
         layer l = solid_layer(0, 0, 2, 3, 0, 0, 0, 255);
         channel& red = l.channels[1];
         red.use_override = true;
         // Two rows of three: -128 before, between and after the runs.
         std::string rows = std::string("\x80\xfe\x07\x80", 4) + std::string("\x01\x05\x06\x80\x00\x09", 6);
         red.raw_override.clear();
         // The packed length of each row comes before the rows, and the skipped -128 bytes count
         // in it.
         be16(red.raw_override, 4);
         be16(red.raw_override, 6);
         red.raw_override += rows;
         return layered(3, 2, {l});
       },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         EXPECT_EQ(pixel(l, 0, 0).r, 7);
         EXPECT_EQ(pixel(l, 2, 0).r, 7);
         EXPECT_EQ(pixel(l, 0, 1).r, 5);
         EXPECT_EQ(pixel(l, 1, 1).r, 6);
         EXPECT_EQ(pixel(l, 2, 1).r, 9);
         EXPECT_EQ(pixel(l, 2, 1).a, 255);
       }},
      {"negative count with two extra channels: the second is a saved selection",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 4, 4, 1, 1, 1, 255)});
         d.negative_count = true;
         d.channels = 5;
         // The planes hold 0, 10, 20, 30 and 40. Plane 3 is the merged transparency and is passed
         // over, so the single channel must hold 40 and must take the first name in the resource,
         // "sel".
         for (int c = 0; c < 5; c++) d.merged.push_back(flat_channel(c, 4, 4, 10 * c));
         d.resources.push_back({1006, text_1006({"sel"})});
         return d;
       },
       "ok",
       [](Pic& pic) {
         ASSERT_EQ(pic.channels.size(), 1);
         EXPECT_EQ(pic.channels[0]->name, "sel");
         EXPECT_EQ(alpha_channel_at(pic.channels[0], 3, 3), 40);
       }},
      {"a flat file: one opaque layer and an alpha channel named from 1006",
       [] {
         document d;
         d.width = 70;
         d.height = 3;
         d.channels = 4;
         d.merged.push_back(make_channel(0, 70, 3, [](int x, int) { return x; }));
         d.merged.push_back(flat_channel(1, 70, 3, 20));
         d.merged.push_back(flat_channel(2, 70, 3, 30));
         d.merged.push_back(make_channel(3, 70, 3, [](int x, int y) { return x + y; }));
         // Two names for one extra channel: the second has nothing to name and is ignored.
         d.resources.push_back({1006, text_1006({"Alpha 1", "unused"})});
         return d;
       },
       "ok",
       [](Pic& pic) {
         ASSERT_EQ(pic.get_layer_count(), 1);
         Layer* l = pic.get_layer(0);
         // Column 66 is in the second tile column, where red, which equals x, shows whether the
         // row went on at the right place.
         rgba p = pixel(l, 66, 2);
         EXPECT_EQ(p.r, 66);
         EXPECT_EQ(p.g, 20);
         EXPECT_EQ(p.b, 30);
         EXPECT_EQ(p.a, 255);
         ASSERT_EQ(pic.channels.size(), 1);
         EXPECT_EQ(pic.channels[0]->name, "Alpha 1");
         // The last pixel of the plane: 69 + 2.
         EXPECT_EQ(alpha_channel_at(pic.channels[0], 69, 2), 71);
       }},
      {"a flat greyscale file",
       [] {
         document d;
         // Mode 1 is greyscale: the one plane is copied to red, green and blue, and the layer is
         // opaque.
         d.mode = 1;
         d.channels = 1;
         d.merged.push_back(flat_channel(0, 4, 4, 77));
         return d;
       },
       "ok",
       [](Pic& pic) {
         rgba p = pixel(pic.get_layer(0), 3, 3);
         EXPECT_EQ(p.r, 77);
         EXPECT_EQ(p.g, 77);
         EXPECT_EQ(p.b, 77);
         EXPECT_EQ(p.a, 255);
       }},
      {"a greyscale file with layers and one channel: every layer grey",
       [] {
         layer l;
         l.bottom = 2;
         l.right = 2;
         l.channels = {flat_channel(-1, 2, 2, 255), flat_channel(0, 2, 2, 90)};
         document d = layered(4, 4, {l});
         d.mode = 1;
         d.channels = 1;
         // One channel in greyscale leaves nothing beyond the colours, so the raw merged image is
         // not read and cannot refuse the file.
         d.merged_compression = 0;
         d.merged.push_back(flat_channel(0, 4, 4, 1, 0));
         return d;
       },
       "ok",
       [](Pic& pic) {
         rgba p = pixel(pic.get_layer(0), 1, 1);
         EXPECT_EQ(p.r, 90);
         EXPECT_EQ(p.g, 90);
         EXPECT_EQ(p.b, 90);
       }},
      {"Layer State names the current layer",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "a"),
                                     solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "b")});
         // The index counts from 0 at the bottom: 1 is "b".
         d.resources.push_back({1024, u16_resource(1)});
         return d;
       },
       "ok", [](Pic& pic) { EXPECT_EQ(pic.get_current_layer()->name, "b"); }},
      {"Layer State out of range makes layer 0 current",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "a"),
                                     solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "b")});
         // With two layers the valid indices are 0 and 1, so 2 is the first one out of range.
         d.resources.push_back({1024, u16_resource(2)});
         return d;
       },
       "ok", [](Pic& pic) { EXPECT_EQ(pic.get_current_layer()->name, "a"); }},
      {"PackBits -128 repeats nothing: -128, 42 is no row of 129",
       [] {
         layer l = solid_layer(0, 0, 1, 129, 1, 2, 3, 255);
         channel& red = l.channels[1];
         red.use_override = true;
         red.raw_override.clear();
         be16(red.raw_override, 2);
         // Taken as a run, -128 would repeat the next byte 1 + 128 = 129 times and fill this row
         // exactly. As it is no run, the row's two bytes leave it short and the load fails.
         red.raw_override += "\x80\x2a";
         return layered(130, 1, {l});
       },
       "error", nullptr},
      {"lsct of length 12 with pass: an open folder passing through",
       [] {
         layer l = solid_layer(0, 0, 0, 0, 0, 0, 0, 0, "group");
         // The 12 bytes are the type, the signature "8BIM" and the key, four bytes each. Type 1 is
         // an open folder.
         l.extra = lsct(1, "pass");
         return layered(4, 4, {l});
       },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         EXPECT_EQ(l->kind, layer_kind_open_folder);
         EXPECT_EQ(l->pass_through, 1);
       }},
      {"lsct of length 16 sets the kind only",
       [] {
         layer l = solid_layer(0, 0, 0, 0, 0, 0, 0, 0, "group");
         std::string d;
         // Type 2 is a closed folder. Type, signature, key and a last number make 16 bytes, and at
         // that length the key "pass" is left unused.
         be32(d, 2);
         d += "8BIMpass";
         be32(d, 0);
         l.extra = block("8BIM", "lsct", d);
         return layered(4, 4, {l});
       },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         EXPECT_EQ(l->kind, layer_kind_closed_folder);
         EXPECT_EQ(l->pass_through, 0);
       }},
      {"the folder tree is built: a layer inside a folder has it as its parent",
       [] {
         // Bottom first: the end marker (type 3), the contents, then the folder record (type 1).
         // The tree can only be built once the folder above the contents has been read.
         layer end = solid_layer(0, 0, 0, 0, 0, 0, 0, 0, "</Layer group>");
         end.extra = lsct(3);
         layer inner = solid_layer(0, 0, 2, 2, 1, 2, 3, 255, "inner");
         inner.opacity = 128;
         layer folder = solid_layer(0, 0, 0, 0, 0, 0, 0, 0, "folder");
         folder.extra = lsct(1);
         return layered(4, 4, {end, inner, folder});
       },
       "ok",
       [](Pic& pic) {
         Layer* inner = pic.get_layer(1);
         EXPECT_EQ(inner->parent, pic.get_layer(2));
         EXPECT_EQ(inner->level, 1);
         // The folder takes nothing off here, so the effective opacity is the layer's own 128, and
         // the table maps full alpha 255 to 128.
         EXPECT_EQ(inner->effective_opacity, 128);
         EXPECT_EQ(inner->opacity_table[255], 128);
       }},
      {"record fields: blend key, opacity, clipping, flags, blending ranges",
       [] {
         layer l = solid_layer(0, 0, 1, 1, 1, 1, 1, 255);
         // The length is given so that the zero byte stays in the key; the reader takes that byte
         // for a blank and arrives at "mul ".
         l.key = std::string("mul\0", 4);
         l.opacity = 128;
         l.clipping = 1;
         // Bit 1 protects transparency and bit 2 hides the layer, hence preserve_transparency 1
         // and visible 0 below.
         l.flags = 1 | 2;
         l.custom_blending = true;
         // Five pairs of source and destination: one for the whole layer and one for each of its
         // four channels. They are numbered from 0xFFFF up, so the last channel's destination is
         // the tenth number, 0xFFFF + 9.
         for (int i = 0; i < 5 * 2; i++) be32(l.blending_ranges, 0xFFFF + i);
         return layered(4, 4, {l});
       },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         EXPECT_EQ(l->blend_key, blend_keys::mul);
         EXPECT_STREQ(l->blend_key_text, "mul ");
         EXPECT_EQ(l->opacity, 128);
         EXPECT_EQ(l->group_prev, 1);
         EXPECT_EQ(l->preserve_transparency, 1);
         EXPECT_EQ(l->visible, 0);
         EXPECT_EQ(l->psd_data.blend_source, 0xFFFF);
         EXPECT_EQ(l->psd_data.channels[3]->blend_dest, 0xFFFF + 9);
       }},
      {"a key stored byte-reversed is that key; an unknown key stays unknown",
       [] {
         layer reversed = solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "reversed");
         // "mul " back to front. "xyzw" is no key in either direction, so it is kept as it stands
         // and gets no blend function.
         reversed.key = " lum";
         layer unknown = solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "unknown");
         unknown.key = "xyzw";
         layer plain = solid_layer(0, 0, 1, 1, 1, 1, 1, 255, "plain");
         plain.key = "scrn";
         return layered(4, 4, {reversed, unknown, plain});
       },
       "ok",
       [](Pic& pic) {
         EXPECT_EQ(pic.get_layer(0)->blend_key, blend_keys::mul);
         EXPECT_STREQ(pic.get_layer(0)->blend_key_text, "mul ");
         EXPECT_EQ(pic.get_layer(1)->blend_key, blend_key("xyzw"));
         EXPECT_EQ(pic.get_layer(1)->blend_func, nullptr);
         EXPECT_STREQ(pic.get_layer(1)->blend_key_text, "xyzw");
         EXPECT_STREQ(pic.get_layer(2)->blend_key_text, "scrn");
       }},
      {"blending ranges longer than the channels are skipped",
       [] {
         layer l = solid_layer(0, 0, 1, 1, 1, 1, 1, 255);
         l.custom_blending = true;
         // Seven pairs of 8 bytes, where a layer with four channels has use for five. The reader
         // must still step over all 56 bytes to find the name and the pixels.
         l.blending_ranges = std::string(8 * 7, '\x01');
         return layered(4, 4, {l});
       },
       "ok", [](Pic& pic) { EXPECT_EQ(pixel(pic.get_layer(0), 0, 0).r, 1); }},
      {"a layer partly outside the canvas loads its visible part; an empty one has no pixels",
       [] {
         // 72 columns by 6 rows starting at (-70, -3): canvas (0, 0) is the layer's column 70, row
         // 3, so red is 73 there. Columns 0 and 1 are the only visible ones.
         layer off = solid_layer(-3, -70, 3, 2, 1, 1, 1, 255);
         // Red is raw while the other channels are packed, so both ways of stepping over the
         // hidden rows and columns are used.
         off.channels[1] = make_channel(0, 72, 6, [](int x, int y) { return x + y; }, 0);
         return layered(4, 4, {off, solid_layer(2, 2, 2, 2, 0, 0, 0, 0)});
       },
       "ok",
       [](Pic& pic) {
         Layer* l = pic.get_layer(0);
         EXPECT_EQ(pixel(l, 0, 0).r, 70 + 3);
         EXPECT_EQ(pixel(l, 1, 2).r, 71 + 5);
         EXPECT_EQ(pixel(l, 2, 0).a, 0);
         EXPECT_FALSE(pic.get_layer(1)->get_tile(0, 0)->data);
       }},
      {"a layer without alpha is opaque over its rectangle",
       [] {
         layer l = solid_layer(0, 0, 2, 2, 50, 60, 70, 0);
         // Removes the alpha channel, the first in solid_layer's order. Alpha must then be 255
         // inside the rectangle and 0 outside it.
         l.channels.erase(l.channels.begin());
         return layered(4, 4, {l});
       },
       "ok",
       [](Pic& pic) {
         EXPECT_EQ(pixel(pic.get_layer(0), 1, 1).a, 255);
         EXPECT_EQ(pixel(pic.get_layer(0), 2, 2).a, 0);
       }},
      {"a fully transparent layer keeps no blocks",
       [] { return layered(4, 4, {solid_layer(0, 0, 4, 4, 9, 9, 9, 0)}); }, "ok",
       [](Pic& pic) { EXPECT_FALSE(pic.get_layer(0)->get_tile(0, 0)->data); }},
      {"resolution", [] {
         document d = layered(4, 4, {solid_layer(0, 0, 1, 1, 1, 1, 1, 255)});
         std::string r;
         // Resolutions are 16.16 fixed point, so 300 is stored as 300 << 16. The order is
         // horizontal value, its unit, width unit, then the same three for the vertical; the units
         // differ so that a swapped pair shows.
         be32(r, 300 << 16);
         be16(r, 1);
         be16(r, 2);
         be32(r, 150 << 16);
         be16(r, 2);
         be16(r, 1);
         d.resources.push_back({1005, r});
         return d;
       },
       "ok",
       [](Pic& pic) {
         EXPECT_EQ(pic.h_res, 300 << 16);
         EXPECT_EQ(pic.width_unit, 2);
         EXPECT_EQ(pic.v_res, 150 << 16);
         EXPECT_EQ(pic.v_res_unit, 2);
       }},
      {"compression 2 in a layer channel",
       [] {
         document d = layered(4, 4, {solid_layer(0, 0, 1, 1, 1, 1, 1, 255)});
         d.layers[0].channels[0].compression = 2;
         d.layers[0].channels[0].use_override = true;
         return d;
       },
       "nop", nullptr},
      {"a 16-bit document", [] {
         document d = layered(4, 4, {});
         d.depth = 16;
         return d;
       },
       "error", nullptr},
      {"57 channels in the header", [] {
         document d;
         // One more than the 56 channels the format allows.
         d.channels = 57;
         return d;
       },
       "error", nullptr},
      {"an inverted layer rectangle", [] { return layered(4, 4, {solid_layer(3, 0, 1, 1, 0, 0, 0, 0)}); },
       "error", nullptr},
      {"a huge layer rectangle that the file cannot hold",
       [] {
         layer l = solid_layer(0, 0, 1, 1, 1, 1, 1, 255);
         // Set after the channels were built, so the file still holds one pixel's data. The
         // claimed size, width times height, does not fit in 32 bits, and the reader must find it
         // too large without wrapping.
         l.bottom = 0x7FFFFFFF;
         l.right = 0x7FFFFFFF;
         for (channel& c : l.channels) c.compression = 0;
         return layered(4, 4, {l});
       },
       "error", nullptr},
      {"a run overflowing its row",
       [] {
         layer l = solid_layer(0, 0, 1, 2, 1, 1, 1, 255);
         l.channels[1].use_override = true;
         l.channels[1].raw_override.clear();
         be16(l.channels[1].raw_override, 2);
         l.channels[1].raw_override += "\xfd\x01";  // 4 bytes into a row of 2
         return layered(4, 4, {l});
       },
       "error", nullptr},
      {"row counts past the end of the file",
       [] {
         layer l = solid_layer(0, 0, 1, 2, 1, 1, 1, 255);
         l.channels[3].use_override = true;
         l.channels[3].raw_override.clear();
         // Blue is the last channel, so the 30000 bytes claimed for its row run past everything
         // that is left in this small file.
         be16(l.channels[3].raw_override, 30000);
         return layered(4, 4, {l});
       },
       "error", nullptr},
      {"an unsupported colour mode", [] {
         document d;
         d.mode = 4;
         return d;
       },
       "error", nullptr},
  };
  // SCOPED_TRACE puts the case's title on each failure, including those raised inside its check.
  for (const reader_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = emit(c.make());
    if (std::string(c.outcome) != "ok") {
      EXPECT_EQ(outcome(bytes), c.outcome);
      continue;
    }
    std::unique_ptr<Pic> pic;
    ASSERT_NO_THROW(pic = load(bytes));
    if (c.check) c.check(*pic);
  }
}

// Tiles a layer's channels cover whole are not cleared before decoding, so
// its runs of zero colour must still be stored, also where all four bytes of
// whole rows of a tile are zero (rows from 100 on): blocks freed by an
// earlier picture come back with their old bytes.
TEST_F(PsdReaderTest, ZeroColourOverReusedBlocksReadsAsZero) {
  // The picture is destroyed at the end of this statement, which gives its blocks back full of
  // 255. Any byte that the next load leaves unwritten would show up as 255.
  ASSERT_NO_THROW(load(emit(layered(128, 128, {solid_layer(0, 0, 128, 128, 255, 255, 255, 255)}))));
  layer l;
  l.right = l.bottom = 128;
  l.name = "L";
  // Columns 20 to 39 are opaque black above row 100: zero colour that matters, in tiles that also
  // hold 200. From row 100 down all four channels are zero.
  const auto colour = [](int x, int y) { return x < 40 || y >= 100 ? 0 : 200; };
  const auto alpha = [](int x, int y) { return x < 20 || y >= 100 ? 0 : 255; };
  // Green is raw and the others packed, so both decoders have to store their zeros.
  l.channels = {make_channel(-1, 128, 128, alpha),
                make_channel(0, 128, 128, colour), make_channel(1, 128, 128, colour, 0),
                make_channel(2, 128, 128, colour)};
  std::unique_ptr<Pic> pic;
  ASSERT_NO_THROW(pic = load(emit(layered(128, 128, {l}))));
  Layer* loaded = pic->get_layer(0);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      const rgba p = pixel(loaded, x, y);
      // Where alpha is 0 the colour is 0 too, so a stored tile and a dropped one give the same
      // expected values.
      const int c = colour(x, y), a = alpha(x, y);
      // A transparent tile may be dropped, and then reads as all zero.
      ASSERT_TRUE(p.r == c && p.g == c && p.b == c && p.a == a) << x << "," << y;
    }
}

// A layer taller than a tile row, starting above and left of the canvas and
// ending inside it, with raw and packed channels in file order alpha, red,
// green, blue: each pixel must get its own channel's byte for its own row,
// across the tile rows the channels are decoded by, and the rows above the
// canvas stepped over in each channel's own form.
TEST_F(PsdReaderTest, ChannelsOverSeveralTileRowsLandOnTheirRows) {
  constexpr int top = -70, left = -5, bottom = 150, right = 131;
  // The three factors make neighbouring pixels, neighbouring rows and the four channels differ, so
  // a byte in a wrong place shows up.
  const auto value = [](int c) {
    return [c](int x, int y) { return (x * 7 + y * 13 + c * 61) & 255; };
  };
  // The steps are 0000, 0101, 1010 and 1111: none raw, alpha and green, red and blue, all raw.
  for (int raw_mask = 0; raw_mask < 16; raw_mask += 5) {  // which channels are raw
    layer l;
    l.top = top, l.left = left, l.bottom = bottom, l.right = right;
    l.name = "L";
    const int ids[4] = {-1, 0, 1, 2};
    for (int c = 0; c < 4; c++)
      l.channels.push_back(make_channel(ids[c], right - left, bottom - top, value(c), raw_mask >> c & 1 ? 0 : 1));
    std::unique_ptr<Pic> pic;
    ASSERT_NO_THROW(pic = load(emit(layered(140, 160, {l})))) << raw_mask;
    Layer* loaded = pic->get_layer(0);
    for (int y = 0; y < 160; y++)
      for (int x = 0; x < 140; x++) {
        const rgba p = pixel(loaded, x, y);
        // Canvas (0, 0) is the layer's column 5, row 70. The layer starts left of and above the
        // canvas, so only its right and bottom edges need testing.
        const int lx = x - left, ly = y - top;
        const bool in = x < right && y < bottom;
        const auto expect = [&](int c) { return in ? value(c)(lx, ly) : 0; };
        ASSERT_TRUE(p.a == expect(0) && p.r == expect(1) && p.g == expect(2) && p.b == expect(3))
            << raw_mask << ": " << x << "," << y;
      }
  }
}

// The same for a mask: tiles its bounds cover whole take no default before
// its rows, so blocks left by an earlier mask must not show through, and the
// tiles it covers in part keep the default around its bounds.
TEST_F(PsdReaderTest, MaskOverReusedBlocksReadsItsBytesAndDefault) {
  layer first = solid_layer(0, 0, 192, 192, 1, 2, 3, 255);
  first.has_mask = true;
  first.mask = {20, 0, 0, 192, 192, 0, 0};
  // Fills all nine mask tiles with 200; the picture is dropped at the end of the next statement,
  // and its blocks can then be used again.
  first.channels.push_back(flat_channel(-2, 192, 192, 200));
  ASSERT_NO_THROW(load(emit(layered(192, 192, {first}))));
  // Rows 10..150 and columns 20..190: the tile in column 1, row 1 is covered
  // whole, the tiles around it in part.
  const int top = 10, left = 20, bottom = 150, right = 190, fill = 77;
  // Takes canvas coordinates. make_channel counts from the mask's own corner, so the call below
  // adds left and top back.
  const auto value = [](int x, int y) { return (x * 7 + y * 3) & 255; };
  layer l = solid_layer(0, 0, 192, 192, 9, 9, 9, 255);
  l.has_mask = true;
  l.mask = {20, top, left, bottom, right, fill, 0};
  l.channels.push_back(make_channel(-2, right - left, bottom - top,
                                    [&](int x, int y) { return value(x + left, y + top); }));
  std::unique_ptr<Pic> pic;
  ASSERT_NO_THROW(pic = load(emit(layered(192, 192, {l}))));
  Layer* loaded = pic->get_layer(0);
  ASSERT_NE(loaded->mask, nullptr);
  for (int y = 0; y < 192; y++)
    for (int x = 0; x < 192; x++) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      // Neither 200, left from the first mask, nor a default written over real rows can pass:
      // inside the bounds the formula is wanted, and outside them 77.
      ASSERT_EQ(mask_at(loaded, x, y), inside ? value(x, y) : fill) << x << "," << y;
    }
}

// A small document with layers, a mask, names and a merged image, used as the
// base of the damaged files below.
document sample_document() {
  // The layer covers the 66 by 70 canvas exactly, and its mask stays one pixel inside the edges:
  // 64 by 68.
  layer a = solid_layer(0, 0, 70, 66, 10, 20, 30, 255, "base");
  a.has_mask = true;
  a.mask = {20, 1, 1, 69, 65, 0, 0};
  a.channels.push_back(make_channel(-2, 64, 68, [](int x, int y) { return x * y; }));
  // 85 by 15 starting at (-5, -5), so it passes the canvas on the left, top and right. Green is
  // stored raw and the rest packed, so cuts and damage reach both decoders.
  layer b = solid_layer(-5, -5, 10, 80, 90, 80, 70, 128, "top[1bit][#1,2,3]");
  b.channels[2].compression = 0;
  b.extra = lsct(0);
  document d = layered(66, 70, {a, b});
  // The fourth channel is a saved selection, which makes the reader go through the merged image.
  // Tests that want it left unread change this field or the sign of the layer count.
  d.channels = 4;
  d.resources.push_back({1006, text_1006({"sel"})});
  d.resources.push_back({1024, u16_resource(1)});
  // The planes hold 0, 3, 6 and 9; the selection is the last.
  for (int c = 0; c < 4; c++) d.merged.push_back(flat_channel(c, 66, 70, c * 3));
  return d;
}

TEST_F(PsdReaderTest, TruncatedAtEveryOffsetFailsWithError) {
  std::string bytes = emit(sample_document());
  // The whole file has to load, or the failures below would prove nothing about the cuts.
  ASSERT_EQ(outcome(bytes), "ok");
  // Even a file one byte short must fail, because the selection is the last plane and has to be
  // whole. "nop" is not accepted for a cut.
  for (size_t n = 0; n < bytes.size(); n++) {
    std::string cut = bytes.substr(0, n);
    std::string result = outcome(cut);
    if (result != "error") ADD_FAILURE() << "cut at " << n << ": " << result;
  }
}

// Documents whose merged image is not read (layers, and no channel beyond
// the colours and the merged transparency): cut anywhere before the end of
// the layer section, each fails with "error"; cut anywhere after it (the
// merged image missing or short), each opens with every layer as the whole
// file has it.
TEST_F(PsdReaderTest, CutInsideAMergedImageThatIsNotReadOpensWithItsLayers) {
  struct cut_case {
    const char* what;
    document d;
  };
  document grey = sample_document();
  grey.mode = 1;
  grey.channels = 1;
  grey.merged = {flat_channel(0, 66, 70, 5)};
  document transparency = sample_document();
  // The sign turns the fourth channel from a saved selection into the merged transparency, so the
  // merged image is no longer needed.
  transparency.negative_count = true;
  document raw = sample_document();
  raw.channels = 3;
  raw.merged_compression = 0;
  raw.merged = {flat_channel(0, 66, 70, 1, 0), flat_channel(1, 66, 70, 2, 0), flat_channel(2, 66, 70, 3, 0)};
  const cut_case cases[] = {
      {"RGB, packed", [] {
         document d = sample_document();
         d.channels = 3;
         d.merged.pop_back();
         return d;
       }()},
      {"RGB, raw", raw},
      {"greyscale", grey},
      {"a merged transparency", transparency},
  };
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = emit(c.d);
    // The same document without merged rows ends in the two-byte compression field, so its size
    // less 2 is the offset at which the layer section ends in the full file.
    document bare = c.d;
    bare.merged.clear();
    bare.blank_merged = false;
    const size_t section_end = emit(bare).size() - 2;  // before the merged image's compression field
    std::unique_ptr<Pic> whole;
    ASSERT_NO_THROW(whole = load(bytes));
    // Every cut before the merged image and in its first bytes; then some
    // 16 spread over the rest of it, down to its last byte missing (each of
    // those makes a picture).
    std::vector<size_t> cuts;
    // Eight bytes past the section's end take in a missing compression field, half of one, and the
    // first bytes after it.
    for (size_t n = 0; n < section_end + 8; n++) cuts.push_back(n);
    // At least 1, or the loop below would not move on when little is left of the file.
    const size_t step = std::max<size_t>(1, (bytes.size() - section_end) / 16);
    for (size_t n = section_end + 8; n < bytes.size() - 1; n += step) cuts.push_back(n);
    cuts.push_back(bytes.size() - 1);
    for (size_t n : cuts) {
      const std::string cut = bytes.substr(0, n);
      // A cut exactly at section_end keeps the whole layer section and so belongs to the files
      // that must open.
      if (n < section_end) {
        if (outcome(cut) != "error") ADD_FAILURE() << "cut at " << n << ": " << outcome(cut);
        continue;
      }
      std::unique_ptr<Pic> pic;
      ASSERT_NO_THROW(pic = load(cut)) << "cut at " << n;
      ASSERT_EQ(pic->get_layer_count(), whole->get_layer_count());
      // The index comes from resource 1024 and must hold although the end of the file is missing.
      EXPECT_EQ(pic->get_current_layer(), pic->get_layer(1));
      for (int i = 0; i < pic->get_layer_count(); i++) {
        Layer* a = pic->get_layer(i);
        Layer* b = whole->get_layer(i);
        ASSERT_EQ(a->name, b->name);
        ASSERT_EQ(a->has_mask(), b->has_mask());
        // Every third pixel of every third row is compared, with the mask at the same places.
        for (int y = 0; y < pic->height; y += 3)
          for (int x = 0; x < pic->width; x += 3) {
            const rgba p = pixel(a, x, y), q = pixel(b, x, y);
            ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a)
                << "cut at " << n << ", layer " << i << " at " << x << "," << y;
            if (a->has_mask()) {
              ASSERT_EQ(mask_at(a, x, y), mask_at(b, x, y));
            }
          }
      }
      EXPECT_EQ(pic->channels.size(), 0);
    }
  }
}

TEST_F(PsdReaderTest, HostileCountsFailWithoutAllocating) {
  // 32767 layers in a file of a few hundred bytes.
  // Header 26, colour mode data 4, resources 4, section and layer info lengths 8.
  std::string bytes = emit(layered(64, 64, {solid_layer(0, 0, 1, 1, 1, 1, 1, 255)}));
  // The count follows empty colour data and empty resources, so it sits at 26 + 4 + 4 + 8 = 42. A
  // default in the emitter that adds a resource would move it.
  const size_t count_at = 26 + 4 + 4 + 8;
  ASSERT_EQ(outcome(bytes), "ok");
  std::string many = bytes;
  // 0x7FFF is 32767, the largest positive count the two-byte field can hold.
  many[count_at] = '\x7f';
  many[count_at + 1] = '\xff';
  EXPECT_EQ(outcome(many), "error");

  // 32767 channels in a layer record.
  std::string channels = bytes;
  // In the first record, after the 2-byte count, the 16-byte rectangle comes before the channel
  // count: offset 42 + 2 + 16 = 60.
  channels[count_at + 2 + 16] = '\x7f';
  channels[count_at + 2 + 16 + 1] = '\xff';
  EXPECT_EQ(outcome(channels), "error");

  // A resource whose data size passes its section and the file.
  document res;
  res.resources.push_back({1005, std::string(4, '\0')});
  std::string resource = emit(res);
  // Past the header, the colour data length and the resource section length come signature (4), id
  // (2) and an empty padded name (2), then the data size. Its high byte turns 4 into 0x7F000004.
  resource[26 + 4 + 4 + 4 + 2 + 2] = '\x7f';
  EXPECT_EQ(outcome(resource), "error");

  // A section length past the end.
  std::string section = emit(layered(4, 4, {}));
  // The high byte of the resource section's length, which was 0 and now claims far more than the
  // file holds.
  section[26 + 4] = '\x7f';
  EXPECT_EQ(outcome(section), "error");
}

// Seeded random damage to a valid document: every load either succeeds or
// fails with "error" or "nop" (the sanitised build watches the memory).
TEST_F(PsdReaderTest, DamagedDocumentsFailCleanly) {
  std::string bytes = emit(sample_document());
  // A fixed seed: std::mt19937 gives the same numbers everywhere, so the round in a failure
  // message names the same damaged bytes on each run.
  std::mt19937 rng(20);
  int failed = 0;
  for (int round = 0; round < 1500; round++) {
    std::string damaged = bytes;
    // One to four edits, each a random byte, 0xFF, or a flipped top bit. The last two turn small
    // lengths into huge or negative ones.
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; e++) {
      size_t at = rng() % damaged.size();
      switch (rng() % 3) {
        case 0: damaged[at] = char(rng()); break;
        case 1: damaged[at] = char(0xFF); break;
        default: damaged[at] = char(damaged[at] ^ 0x80); break;
      }
    }
    std::string result = outcome(damaged);
    // Damage to pixel bytes or to a name can leave a valid document, so success is an accepted
    // result.
    if (result == "ok") continue;
    failed++;
    if (result != "error" && result != "nop") ADD_FAILURE() << "round " << round << ": " << result;
  }
  // If no round failed, the edits would not be reaching anything the reader checks.
  EXPECT_GT(failed, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Large claims in small files, read in a child whose address space is capped:
// each loads or fails cleanly instead of reserving what it only claims.
TEST_F(PsdReaderTest, HostileClaimsStayWithinAnAddressSpaceLimit) {
  // Not built under AddressSanitizer, whose shadow memory reserves far more address space than the
  // cap below leaves. The files are built before the fork, outside the cap.
  std::vector<std::string> corpus;
  {
    layer l = solid_layer(0, 0, 1, 1, 1, 1, 1, 255);
    l.bottom = 0x7FFFFFF0;
    l.right = 0x7FFFFFF0;
    corpus.push_back(emit(layered(64, 64, {l})));  // RLE: row counts past the end
    for (channel& c : l.channels) c.compression = 0;
    corpus.push_back(emit(layered(64, 64, {l})));  // raw data past the end
  }
  {
    layer l = solid_layer(0, 0, 0, 0, 1, 1, 1, 255);
    l.channels.clear();
    // About 268 million pixels on a side and no channels at all, over a canvas of 4096 by 4096.
    // The file may load; what counts is that the claimed rectangle is not allocated.
    l.top = l.left = -0x7FFFFFF;
    l.bottom = l.right = 0x7FFFFFF;
    corpus.push_back(emit(layered(4096, 4096, {l})));  // a huge empty-channel layer
  }
  {
    std::string bytes = emit(layered(4096, 4096, {solid_layer(0, 0, 1, 1, 1, 1, 1, 255)}));
    // The layer count, at the same offset 42 as in the test above.
    bytes[26 + 4 + 4 + 8] = '\x7f';  // 32767 layers
    bytes[26 + 4 + 4 + 8 + 1] = '\xff';
    corpus.push_back(bytes);
  }
  // The limit cannot be raised again by an ordinary process once the hard value is lowered, so it
  // is set in a child and the test program keeps its own address space.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 1 GiB for both the soft and the hard limit. A reservation past it fails in the child instead
    // of succeeding unnoticed.
    rlimit limit{size_t(1) << 30, size_t(1) << 30};
    setrlimit(RLIMIT_AS, &limit);
    // Counts files that ended in anything but a load or a kv_error; std::bad_alloc is the one to
    // expect when a claim is believed.
    int bad = 0;
    for (const std::string& bytes : corpus) {
      try {
        load(bytes);  // a huge layer without channel data is a valid file
      } catch (const kv_error&) {
      } catch (...) {
        bad++;
      }
    }
    // _exit skips exit handlers and stream flushing, so the child does not repeat output it copied
    // from the parent. The count, at most 4, fits in the exit status.
    _exit(bad);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // False when a signal killed the child, so a crash is told apart from a count of failures.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// The stored corpus: files of other writers and what fuzzing found. Each
// loads or fails with "error" or "nop".
TEST_F(PsdReaderTest, CorpusFilesLoadOrFailCleanly) {
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(kvtest::test_data_dir() + "/psd")) {
    // The .keep file only holds a directory in place and is no sample.
    if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
    files++;
    std::string result = outcome(kvtest::read_file(entry.path().string()));
    EXPECT_TRUE(result == "ok" || result == "error" || result == "nop") << entry.path() << ": " << result;
  }
  // An empty directory would make the loop pass without testing anything.
  EXPECT_GT(files, 0);
}

// A writer that stores blend keys byte-reversed ("mron"): each layer reads as
// its key and the document composes as the same file with its keys the
// right way round does; the reader says what it did.
TEST_F(PsdReaderTest, ReversedBlendKeysReadAsTheirKeys) {
  const std::string dir = kvtest::test_data_dir() + "/psd/";
  std::unique_ptr<Pic> reversed, upright;
  {
    // The capture lives only in this block, while the two pictures are declared outside it because
    // the comparison below needs them.
    debug_capture debug;
    reversed = load(kvtest::read_file(dir + "imagemagick6_reversed_keys.psd"));
    const std::vector<std::string> lines = debug.lines();
    // Two lines, one for each layer.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "psd: blend key 'mron' read reversed as 'norm'"), 2);
    // Drops the first load's lines, so that the check below sees only what the second load says.
    debug.clear();
    upright = load(kvtest::read_file(dir + "imagemagick_layered.psd"));
    EXPECT_FALSE(debug.contains("reversed")) << "keys the right way round are read as they stand";
  }
  ASSERT_EQ(reversed->get_layer_count(), 2);
  for (int i = 0; i < 2; i++) {
    Layer* l = reversed->get_layer(i);
    EXPECT_EQ(l->blend_key, upright->get_layer(i)->blend_key);
    EXPECT_EQ(l->blend_func, upright->get_layer(i)->blend_func);
    EXPECT_STREQ(l->blend_key_text, "norm");
  }
  // Done for both pictures before their flat images are read below.
  compose_loaded_picture(reversed.get());
  compose_loaded_picture(upright.get());
  auto flat = [](Pic& pic, int x, int y) {
    // Canvas (0, 0) is at (1, 1) of the flat image, and its bytes are stored blue, green, red, the
    // reverse of get_pixel.
    const unsigned char* p = pic.flat_image->get_ptr(x + 1, y + 1);
    return std::vector<int>{p[2], p[1], p[0]};  // R, G, B
  };
  int differ = 0;
  for (int y = 0; y < upright->height; y++)
    for (int x = 0; x < upright->width; x++) differ += flat(*reversed, x, y) != flat(*upright, x, y);
  EXPECT_EQ(differ, 0);
  // Both layers are opaque where they are: the canvas shows each one's own
  // pixels.
  auto own = [](Layer* l, int x, int y) {
    unsigned char p[4];
    l->get_pixel(p, x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(flat(*reversed, 35, 25), own(reversed->get_layer(1), 35, 25)) << "the top layer is drawn";
  EXPECT_EQ(flat(*reversed, 10, 10), own(reversed->get_layer(0), 10, 10)) << "and the one under it";
  // The two places must differ, or the checks before this one could pass with the wrong layer
  // drawn.
  EXPECT_NE(flat(*reversed, 35, 25), flat(*reversed, 10, 10));
}

TEST_F(PsdReaderTest, SampleDocumentLoadsWhole) {
  std::unique_ptr<Pic> pic = load(emit(sample_document()));
  ASSERT_EQ(pic->get_layer_count(), 2);
  Layer* base = pic->get_layer(0);
  Layer* top = pic->get_layer(1);
  EXPECT_EQ(pic->get_current_layer(), top);
  EXPECT_EQ(pixel(base, 65, 69).b, 30);
  ASSERT_TRUE(base->mask);
  // The last mask pixel, column 63 and row 67 of the mask: 63 * 67 = 4221, whose low byte is 125.
  // Canvas (0, 0) is outside the mask and reads as its default.
  EXPECT_EQ(mask_at(base, 64, 68), (63 * 67) & 0xFF);
  EXPECT_EQ(mask_at(base, 0, 0), 0);
  EXPECT_EQ(top->name, "top");
  EXPECT_EQ(top->pixel_kind, pixel_kind_1bit);
  // Stored alpha is 128 and stored green 80, but a one-bit layer has only set and unset pixels:
  // this one is set, so it reads as alpha 255 in the name's colour 1, 2, 3. Row 10 is the
  // exclusive bottom edge.
  EXPECT_EQ(pixel(top, 65, 9).a, 255);
  EXPECT_EQ(pixel(top, 65, 9).g, 2);
  EXPECT_EQ(pixel(top, 0, 10).a, 0);
  ASSERT_EQ(pic->channels.size(), 1);
  EXPECT_EQ(pic->channels[0]->name, "sel");
  // Plane 3 of the merged image holds 3 * 3 = 9, checked at the canvas's last pixel.
  EXPECT_EQ(alpha_channel_at(pic->channels[0], 65, 69), 9);
}

}  // namespace
