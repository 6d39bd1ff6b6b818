// The .apd format: the layout's edge cases as one table, a round trip, the
// golden bytes of a 2 × 2 file, and damaged or hostile files failing with
// "error" in bounded memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "base/services.h"
#include "doc_fixture.h"
#include "formats/apd.h"
#include "picture/blend_funcs.h"
#include "picture/layer_edit.h"
#include "picture/ports/mode_flags.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/errors.h"

using namespace paint;
using namespace doctest;

namespace {

// Appends the low 16 bits of v, low byte first, so 65535 becomes FF FF. Higher bits are dropped
// without notice, so the caller keeps the value in range.
void le16(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
// The low half goes out first. The 64-bit parameter lets stream sizes be passed without narrowing
// them to int first.
void le32(std::string& s, int64_t v) {
  le16(s, int(v & 0xFFFF));
  le16(s, int((v >> 16) & 0xFFFF));
}
// Each byte goes through uint8_t first: a plain char may be signed, and a byte such as FA would
// then spread its sign over the result. The caller must leave two readable bytes at the offset.
int rd16(const std::string& s, size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; }
// The upper half is widened to 64 bits before the shift, so a value with its top bit set comes
// back positive.
int64_t rd32(const std::string& s, size_t at) { return rd16(s, at) | int64_t(rd16(s, at + 2)) << 16; }

// compressBound gives the largest size the stream can need; compress2 then puts the real length
// into size, and the string is cut to it. The byte comparisons below rest on the default
// compression level used here: a writer with another level could produce a different stream from
// the same pixels.
std::string zlib_of(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

// Pixels of a w × h layer in the file's order (bottom row first), from f (x, y).
template <class F>
std::string layer_pixels(int w, int h, F f) {
  // f gets y counted from the top, although the rows are appended from the bottom up. Tests can
  // therefore use the same coordinates here as in px.
  std::string raw;
  for (int y = h - 1; y >= 0; y--)
    for (int x = 0; x < w; x++) {
      uint8_t p[4];
      f(x, y, p);
      raw.append(reinterpret_cast<char*>(p), 4);
    }
  return raw;
}

// One layer record as the file stores it. Opacity is on the file's scale, where 128 is full: it
// loads as value * 255 / 128 rounded down, so 128 gives 255, 64 gives 127 and 10 gives 19.
struct apd_layer {
  std::string name;  // padded with zeros to 32 bytes (cut at 32)
  int index = 0, opacity = 128, flags = 1;
  std::string data;  // the zlib stream
};

// An .apd file: header size h_size, layer header size l_size, the thumbnail
// given or 1 × 1.
std::string make_apd(int w, int h, const std::vector<apd_layer>& layers, int current = 0, int h_size = 10,
                     int l_size = 35, int value = 0) {
  // With the default sizes the fields lie at fixed offsets, which the damaged files below patch:
  // header size at 8, width 12, height 14, layer count 16, value 18, current layer 20, thumbnail
  // size fields 22 to 29, its one pixel 30, layer header size 34, first layer 38.
  std::string f = "AZPDATA";
  f += '\0';
  le32(f, h_size);
  le16(f, w);
  le16(f, h);
  le16(f, int(layers.size()));
  le16(f, value);
  le16(f, current);
  // The header size counts the five 16-bit fields, 10 bytes; anything above that is filler a
  // reader has to skip. h_size must be at least 10, since a negative difference would turn into a
  // huge size_t. Smaller sizes are tested by patching the finished bytes.
  f += std::string(size_t(h_size - 10), '\x77');
  le16(f, 1);
  le16(f, 1);
  le32(f, 4);
  f += std::string("\x01\x02\x03\xFF", 4);
  le32(f, l_size);
  for (const apd_layer& l : layers) {
    std::string name = l.name.substr(0, 32);
    name.resize(32, '\0');
    f += name;
    f += char(l.index);
    f += char(l.opacity);
    f += char(l.flags);
    // 35 is the 32-byte name plus index, opacity and flags. The filler comes before the data
    // length, which l_size does not count, and l_size must not be below 35.
    f += std::string(size_t(l_size - 35), '\x55');
    le32(f, int64_t(l.data.size()));
    f += l.data;
  }
  return f;
}

// Reads one pixel through the 64 × 64 tiles. A tile that is absent or has no block counts as four
// zeros, so empty and fully zero areas compare equal. For (2, 1) the byte offset is (1 * 64 + 2) *
// 4 = 264.
std::vector<int> px(Layer* layer, int x, int y) {
  t_tile<64, 4>* tile = layer->get_tile(x / 64, y / 64);
  if (!tile || !tile->data) return {0, 0, 0, 0};
  t_tile_r<64, 4> view(tile);
  const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Each test gets its own fixture object and so its own set of services. The services object takes
// over what is added to it; funcs is a plain pointer to the blend function table, kept so that a
// test can add a record.
class ApdTest : public ::testing::Test {
protected:
  ApdTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    funcs = services.add(std::make_unique<c_blend_funcs>());
  }
  void add_sub_plugin() {
    auto mode = std::make_unique<c_blend_func_data>();
    mode->name = "subtract";
    // Keys are four characters long, so the short one is filled up with a space.
    mode->key = "sub ";
    // Leaves the pixels below as they are.
    mode->blend = [](uint8_t*, const uint8_t*, const uint8_t*, int, int, int, int, int) { return 0; };
    funcs->records.push_back(std::move(mode));
  }
  static std::unique_ptr<Pic> load(const std::string& bytes) {
    auto s = read_stream_of(bytes);
    return std::unique_ptr<Pic>(load_apd_picture(get_tile_mgr(), s.get()));
  }
  static std::string save(Pic* pic) {
    // The thumbnail is made from the flattened picture, so the picture is composed before it is
    // written.
    recompose_all(pic, 3);
    return write_bytes([pic](c_write_stream* s) { ASSERT_TRUE(save_apd_picture(pic, s)); });
  }
  // Passes when loading throws a kv_error whose text is exactly "error". An exception of another
  // type is not caught here and fails the test, and so does a file that loads.
  static void expect_error(const std::string& bytes) {
    try {
      load(bytes);
      ADD_FAILURE() << "loaded";
    } catch (const kv_error& e) {
      EXPECT_STREQ(e.what(), "error");
    }
  }
  c_services services;
  c_blend_funcs* funcs = nullptr;
};

// The colour bytes hold x, y and x + y, so a swapped row or column shows up in a single pixel: (2,
// 1) must read 2, 1, 3, 255.
std::string opaque_data(int w, int h) {
  return zlib_of(layer_pixels(w, h, [](int x, int y, uint8_t* p) {
    p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255;
  }));
}

// Reads a one-layer file for each row, checks the layer, then saves it and checks the bytes
// written. The plug-in mode is added first because the row with index 3 expects the key "sub ".
TEST_F(ApdTest, LayoutCases) {
  add_sub_plugin();
  const std::string d = opaque_data(3, 2);
  auto layer_of = [](std::string name, int index, int opacity) {
    apd_layer l;
    l.name = name;
    l.index = index;
    l.opacity = opacity;
    return l;
  };
  // An untouched opacity has to be written back as the byte that was read, not converted again: 64
  // loads as 127, and 127 * 128 / 255 would give 63. After an edit to 255 the new value counts,
  // and 128 is written. Index 200 loads as "norm" and is written as 0.
  struct row {
    const char* what;
    int h_size, l_size;
    apd_layer layer;
    int opacity;         // after reading
    const char* key;     // key text after reading
    bool edit_opacity;   // set to 255 through the layer edit before saving
    int written_opacity, written_index;
    const char* name;    // as read
  } rows[] = {
      {"header size 14", 14, 35, layer_of("a", 0, 128), 255, "norm", false, 128, 0, "a"},
      {"layer header 40", 10, 40, layer_of("b", 1, 128), 255, "mul ", false, 128, 1, "b"},
      {"opacity 64", 10, 35, layer_of("c", 0, 64), 127, "norm", false, 64, 0, "c"},
      {"opacity edited", 10, 35, layer_of("c", 0, 64), 127, "norm", true, 128, 0, "c"},
      {"plug-in sub", 10, 35, layer_of("d", 3, 128), 255, "sub ", false, 128, 3, "d"},
      {"index 200", 10, 35, layer_of("e", 200, 128), 255, "norm", false, 128, 0, "e"},
      {"name without zero", 10, 35, layer_of(std::string(32, 'n') + "tail", 5, 10), 19, "over", false, 10, 5,
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.what);
    r.layer.data = d;
    auto pic = load(make_apd(3, 2, {r.layer}, 0, r.h_size, r.l_size));
    ASSERT_EQ(pic->get_layer_count(), 1);
    Layer* layer = pic->get_layer(0);
    EXPECT_EQ(layer->opacity, r.opacity);
    EXPECT_STREQ(layer->blend_key_text, r.key);
    EXPECT_EQ(layer->name, r.name);
    EXPECT_EQ(px(layer, 2, 1), (std::vector<int>{2, 1, 3, 255}));
    if (r.edit_opacity) pic->layer_edit.set_opacity(layer, 255);
    std::string out = save(pic.get());
    // Header 22, thumbnail 8 + 3 × 2 × 4, layer header size 4, then the layer.
    const size_t layer_at = 22 + 8 + 24 + 4;
    // The written header sizes are 10 and 35 also for the rows whose input had 14 or 40, so extra
    // header bytes are not carried over.
    EXPECT_EQ(rd32(out, 8), 10);
    EXPECT_EQ(rd32(out, 22 + 8 + 24), 35);
    EXPECT_EQ(uint8_t(out[layer_at + 32]), r.written_index);
    EXPECT_EQ(uint8_t(out[layer_at + 33]), r.written_opacity);
  }
}

TEST_F(ApdTest, ThumbnailsHalveWhileBothSidesExceed180AndNamesAreCut) {
  struct row {
    // Both sides are halved, rounding down, as long as both are above 180. 1000 × 500 goes to 500
    // × 250 and 250 × 125, then stops; 362 × 362 goes to 181 and once more to 90, while 361 stops
    // at 180.
    int w, h, tw, th;
  } rows[] = {{1000, 500, 250, 125}, {100, 2000, 100, 2000}, {361, 361, 180, 180}, {362, 362, 90, 90}, {181, 400, 90, 200}};
  for (const row& r : rows) {
    int tw, th;
    apd_thumbnail_size(r.w, r.h, tw, th);
    EXPECT_EQ(tw, r.tw) << r.w << "x" << r.h;
    EXPECT_EQ(th, r.th) << r.w << "x" << r.h;
  }
  // At most 31 bytes are kept, which leaves room for a closing zero in the 32-byte field. In the
  // next case the last character takes three bytes in UTF-8, 33 in all, so it is dropped whole and
  // 30 remain.
  EXPECT_EQ(apd_layer_name(std::string(40, 'x')), std::string(31, 'x'));
  EXPECT_EQ(apd_layer_name(std::string(30, 'x') + "あ"), std::string(30, 'x'));  // not cut inside
  EXPECT_EQ(apd_layer_name("short"), "short");

  auto pic = std::make_unique<Pic>(get_tile_mgr(), 1000, 500);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = std::string(40, 'y');
  layer->blend_key = blend_key("colr");
  // The tests that build a picture by hand all end with the same steps before save: set the
  // current layer, rebuild the layer tree, mark the tiles.
  pic->current_layer = layer;
  pic->rebuild_layer_tree();
  pic->mark_all_tiles();
  std::string out = save(pic.get());
  EXPECT_EQ(rd16(out, 22), 250);
  EXPECT_EQ(rd16(out, 24), 125);
  EXPECT_EQ(rd32(out, 26), 250 * 125 * 4);
  // 22 bytes of header and 8 of thumbnail fields make 30; after the 125000 thumbnail bytes come 4
  // for the layer header size.
  const size_t layer_at = 30 + 250 * 125 * 4 + 4;
  EXPECT_EQ(out.substr(layer_at, 32), std::string(31, 'y') + '\0');
  // The file has no index for this blend key, so it is written as 0, the index that loads as
  // "norm".
  EXPECT_EQ(uint8_t(out[layer_at + 32]), 0);  // "colr"
  EXPECT_EQ(uint8_t(out[30 + 3]), 255);       // thumbnail pixels are opaque white
  EXPECT_EQ(uint8_t(out[30]), 255);
}

TEST_F(ApdTest, RoundTripKeepsPixelsNamesFlagsAndCurrentLayer) {
  // 130 × 70 needs 3 × 2 tiles, and the tile at column 2, row 1 holds just 2 × 6 pixels of the
  // picture. Painting it covers the cut-off right and bottom edges.
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 130, 70);
  for (int i = 0; i < 3; i++) pic->layers->new_layer(i);
  Layer* a = pic->get_layer(0);
  Layer* b = pic->get_layer(1);
  Layer* c = pic->get_layer(2);
  a->name = "下地";
  paint_pattern(a, 0, 0, 1);
  paint_pattern(a, 2, 1, 2);
  b->name = "hidden";
  b->visible = 0;
  b->preserve_transparency = 1;
  b->blend_key = blend_key("scrn");
  paint_pattern(b, 1, 1, 3);
  c->name = "empty";
  c->opacity = 51;
  pic->apd_value = 0x1234;
  pic->current_layer = b;
  pic->rebuild_layer_tree();
  pic->mark_all_tiles();
  std::string out = save(pic.get());
  auto back = load(out);
  ASSERT_EQ(back->get_layer_count(), 3);
  EXPECT_EQ(back->get_current_layer(), back->get_layer(1));
  EXPECT_EQ(back->apd_value, 0x1234);
  for (int i = 0; i < 3; i++) {
    Layer* x = pic->get_layer(i);
    Layer* y = back->get_layer(i);
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(x->visible, y->visible);
    EXPECT_EQ(x->preserve_transparency, y->preserve_transparency);
    EXPECT_EQ(x->blend_key, y->blend_key);
    // ASSERT ends the test at the first differing pixel, instead of reporting up to 9100 of them
    // for a layer.
    for (int py = 0; py < 70; py++)
      for (int px_ = 0; px_ < 130; px_++) ASSERT_EQ(px(x, px_, py), px(y, px_, py)) << i << ":" << px_ << "," << py;
  }
  // Opacity loses a little on the way: 51 is written as 25 and read back as 49. The second save
  // must still write 25, though 49 * 128 / 255 would give 24, so the byte comparison below also
  // checks that the byte read is kept.
  EXPECT_EQ(back->get_layer(2)->opacity, 51 * 128 / 255 * 255 / 128);
  // Empty tiles stay without blocks.
  EXPECT_EQ(back->get_layer(2)->get_tile(0, 0)->data, nullptr);
  EXPECT_EQ(back->get_layer(0)->get_tile(1, 0)->data, nullptr);
  // Written again, the same bytes.
  EXPECT_TRUE(same_bytes(save(back.get()), out));
  // Without a picture the save reports false and does not throw.
  EXPECT_FALSE(save_apd_picture(nullptr, nullptr));
}

TEST_F(ApdTest, GoldenBytesOfATwoByTwoFile) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 2, 2);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = "L";
  // Two of the four pixels have alpha 0 but still a colour. The expected stream below contains
  // those colours, so saving must not clear them.
  paint_tile(layer, 0, 0, [](int x, int y, uint8_t* p) {
    p[0] = uint8_t(10 + x), p[1] = uint8_t(20 + y), p[2] = 30, p[3] = uint8_t(x == y ? 255 : 0);
  });
  pic->current_layer = layer;
  pic->rebuild_layer_tree();
  pic->mark_all_tiles();
  std::string out = save(pic.get());

  std::string want = "AZPDATA";
  want += '\0';
  le32(want, 10);
  le16(want, 2), le16(want, 2), le16(want, 1), le16(want, 0), le16(want, 0);
  le16(want, 2), le16(want, 2), le32(want, 16);
  // Thumbnail: the flattened pixels over white, bottom row first.
  c_dib24* flat = pic->flat_image;
  for (int y = 1; y >= 0; y--)
    for (int x = 0; x < 2; x++) {
      // get_ptr is given coordinates one higher than the layer's, so 0 and 1 become 1 and 2. It
      // yields three colour bytes; the fourth byte in the file is a constant FF.
      const unsigned char* p = flat->get_ptr(x + 1, y + 1);
      want += char(p[0]), want += char(p[1]), want += char(p[2]), want += '\xFF';
    }
  le32(want, 35);
  want += "L" + std::string(31, '\0');
  // Blend index 0, opacity 128 for a fully opaque layer, and flags 1.
  want += '\0', want += '\x80', want += '\x01';
  std::string raw = layer_pixels(2, 2, [](int x, int y, uint8_t* p) {
    p[0] = uint8_t(10 + x), p[1] = uint8_t(20 + y), p[2] = 30, p[3] = uint8_t(x == y ? 255 : 0);
  });
  std::string z = zlib_of(raw);
  le32(want, int64_t(z.size()));
  want += z;
  EXPECT_TRUE(same_bytes(out, want));
}

TEST_F(ApdTest, DeflatedBandsEqualOneDeflateOfTheWholeLayer) {
  // 300 × 200: four bands of tile rows, compressed as one stream.
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 300, 200);
  Layer* layer = pic->layers->new_layer(0);
  // With 5 columns, r * 5 + c gives each tile its own pattern number, so tiles put in the wrong
  // place do not go unnoticed.
  for (int r = 0; r < pic->tile_rows; r++)
    for (int c = 0; c < pic->tile_cols; c++) paint_pattern(layer, c, r, r * 5 + c);
  pic->current_layer = layer;
  pic->rebuild_layer_tree();
  pic->mark_all_tiles();
  std::string out = save(pic.get());
  int tw, th;
  apd_thumbnail_size(300, 200, tw, th);
  // The thumbnail is 150 × 100, so this is 30 + 60000 + 4 + 35 + 4 = 60073. There is one layer, so
  // its stream runs from here to the end of the file, and its length stands in the 4 bytes before.
  const size_t data_at = 30 + size_t(tw * th * 4) + 4 + 35 + 4;
  std::string raw = layer_pixels(300, 200, [&](int x, int y, uint8_t* p) {
    std::vector<int> v = px(layer, x, y);
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v[size_t(i)]);
  });
  EXPECT_TRUE(same_bytes(out.substr(data_at), zlib_of(raw)));
  EXPECT_EQ(rd32(out, data_at - 4), int64_t(out.size() - data_at));
  // The whole-buffer helpers agree.
  std::vector<uint8_t> back(raw.size() + 1);
  // The same pixels go through both helpers: inflating the reference stream must give them back,
  // and deflating them must give the reference stream. The buffer is one byte longer than the size
  // passed in, and the comparison leaves that byte out.
  std::string z = zlib_of(raw);
  EXPECT_TRUE(inflate_buffer(back.data(), int64_t(raw.size()), reinterpret_cast<const uint8_t*>(z.data()),
                             int64_t(z.size())));
  EXPECT_EQ(std::string(back.begin(), back.end() - 1), raw);
  std::string written = write_bytes([&](c_write_stream* s) {
    write_deflated(s, reinterpret_cast<const uint8_t*>(raw.data()), int64_t(raw.size()));
  });
  EXPECT_TRUE(same_bytes(written, z));
}

TEST_F(ApdTest, HostileFilesFailWithError) {
  // The intact file must load first; otherwise the truncations below could fail for some other
  // reason. Every shorter prefix is then tried, from the empty file to the one lacking just its
  // last byte.
  const std::string good = make_apd(3, 2, {{"a", 0, 128, 1, opaque_data(3, 2)}, {"b", 1, 64, 3, opaque_data(3, 2)}});
  ASSERT_EQ(load(good)->get_layer_count(), 2);
  for (size_t n = 0; n < good.size(); n++) {
    SCOPED_TRACE("truncated at " + std::to_string(n));
    expect_error(good.substr(0, n));
  }
  // Six equal pixels, 24 bytes. The zlib rows below vary this: 20 bytes are too few for a 3 × 2
  // layer, 28 too many, and cutting the last 4 bytes of the stream takes away its checksum.
  std::string six = layer_pixels(3, 2, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 9; });
  std::string z = zlib_of(six);
  std::string bad_z = z;
  bad_z[bad_z.size() / 2] ^= 0x5A;
  bad_z[bad_z.size() - 1] ^= 0x01;  // adler fails even if the middle still decodes
  std::string big = make_apd(3, 2, {{"a", 0, 128, 1, z}});
  std::string past_end = big;
  // Offset of the layer's data length, the last field before the stream. Setting its top byte to
  // 40 hex claims more than 1 GiB of data in a tiny file.
  const size_t d_at = big.size() - z.size() - 4;
  past_end[d_at + 3] = '\x40';
  std::string bad_thumb = good;
  bad_thumb[26] = 5;  // size no longer w × h × 4
  // Some rows patch a finished file because make_apd cannot build them: byte 8 makes the header
  // size 9, byte 34 the layer header size 34, and bytes 16 and 17 claim 65535 layers where one
  // follows.
  struct row {
    const char* what;
    std::string file;
  } rows[] = {
      {"wrong magic", "AZPDATB" + good.substr(7)},
      {"width 0", make_apd(0, 2, {})},
      {"height 30001", make_apd(3, 30001, {})},
      {"65535 x 65535", make_apd(65535, 65535, {{"a", 0, 128, 1, z}})},
      {"header size 9", make_apd(3, 2, {}, 0, 10).replace(8, 1, "\x09")},
      {"layer header 34", make_apd(3, 2, {{"a", 0, 128, 1, z}}, 0, 10, 35).replace(34, 1, "\x22")},
      {"thumbnail size", bad_thumb},
      {"bad zlib", make_apd(3, 2, {{"a", 0, 128, 1, bad_z}})},
      {"short zlib", make_apd(3, 2, {{"a", 0, 128, 1, zlib_of(six.substr(0, 20))}})},
      {"long zlib", make_apd(3, 2, {{"a", 0, 128, 1, zlib_of(six + "more")}})},
      {"unended zlib", make_apd(3, 2, {{"a", 0, 128, 1, z.substr(0, z.size() - 4)}})},
      {"data past the end", past_end},
      {"65535 layers", make_apd(3, 2, {{"a", 0, 128, 1, z}}).replace(16, 2, "\xFF\xFF")},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    expect_error(r.file);
  }
}

}  // namespace
