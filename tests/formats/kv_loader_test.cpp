// The older .kv format: layer bodies of packed tiles or vector strokes after
// the PSD layer records, channel data that carry masks only, and files that
// lie about their sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "formats/kv_loader.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vec_object.h"
#include "picture/layer_image.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "psd_emitter.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"
#include "support/source_tree.h"

using namespace paint;

namespace {

constexpr int canvas_w = 130, canvas_h = 70;  // a 3 × 2 tile grid, the last column and row partial
constexpr int grid_cols = 3, grid_rows = 2;

std::string be32(int64_t v) {
  std::string s;
  psdtest::be32(s, v);
  return s;
}

std::string le_double(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string s;
  for (int i = 0; i < 8; i++) s += char((bits >> (8 * i)) & 0xFF);
  return s;
}

// The planes of one tile of 4096 bytes each: a colour edition's B, G, R and A,
// or with count 2 the grey edition's grey and alpha.
std::string tile_planes(int salt, int count = 4) {
  std::string planes;
  for (int k = 0; k < count; k++)
    for (int i = 0; i < 4096; i++) {
      int x = i % 64, y = i / 64;
      uint8_t v = uint8_t((x * 7 + y * 13 + (salt + k) * 31) ^ (x * y));
      planes += char(k == count - 1 ? (v | 1) : v);  // never transparent
    }
  return planes;
}

// A tile entry: tag 1, the packed size and the packed bytes.
std::string packed_tile(const std::string& planes) {
  std::string packed = psdtest::packbits(planes);
  return std::string(1, '\x01') + be32(int64_t(packed.size())) + packed;
}

// A raster body: the entry of tile (1, 0) as given, every other tile tag 0.
std::string raster_body(const std::string& entry_1_0 = std::string(1, '\0')) {
  std::string body(1, '\0');  // not a vector layer
  for (int row = 0; row < grid_rows; row++)
    for (int col = 0; col < grid_cols; col++) body += col == 1 && row == 0 ? entry_1_0 : std::string(1, '\0');
  return body;
}

struct point {
  double x, y, pressure, time;
};

std::string vector_body(const std::vector<std::vector<point>>& strokes) {
  std::string body = std::string(1, '\x01') + be32(int64_t(strokes.size()));
  for (const auto& stroke : strokes) {
    body += '\x07';  // the stroke's tag, ignored
    body += be32(int64_t(stroke.size()));
    for (const point& p : stroke) body += le_double(p.x) + le_double(p.y) + le_double(p.pressure) + le_double(p.time);
  }
  return body;
}

// A channel of a .kv record: its compression and nothing after it.
psdtest::channel kv_channel(int id, int compression = 1) {
  psdtest::channel c;
  c.id = id;
  c.compression = compression;
  c.use_override = true;
  return c;
}

psdtest::layer kv_layer(const std::string& name, int colour_compression = 1) {
  psdtest::layer l;
  l.bottom = canvas_h;
  l.right = canvas_w;
  l.name = name;
  for (int id : {-1, 0, 1, 2}) l.channels.push_back(kv_channel(id, colour_compression));
  return l;
}

psdtest::document kv_document() {
  psdtest::document d;
  d.width = canvas_w;
  d.height = canvas_h;
  return d;
}

// A two-stroke drawing inside the canvas; the strokes do not meet.
std::vector<std::vector<point>> drawing() {
  std::vector<point> wave, line;
  for (int i = 0; i < 30; i++) wave.push_back({10 + i * 3.5, 35 + 15 * std::sin(i * 0.3), 600.0 + i * 100, i * 8.0});
  for (int i = 0; i < 10; i++) line.push_back({10 + i * 4.0, 62 + i * 0.4, 4096, i * 8.0});
  return {wave, line};
}

class KvLoaderTest : public ::testing::Test {
protected:
  KvLoaderTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }

  static std::unique_ptr<Pic> load(const std::string& bytes) {
    auto s = psdtest::stream_of(bytes);
    return std::unique_ptr<Pic>(load_kv_picture(get_tile_mgr(), s.get()));
  }
  // "ok" or the failure's text.
  static std::string outcome(const std::string& bytes) {
    try {
      load(bytes);
      return "ok";
    } catch (const kv_error& e) {
      return e.what();
    }
  }

  // The layer's pixels, B, G, R, A row by row (a grey as B = G = R);
  // transparent pixels as zeros.
  static std::vector<uint8_t> pixels(Pic* pic, Layer* layer) { return pixels(pic, layer->image->tiles); }
  static std::vector<uint8_t> pixels(Pic* pic, Tiles* tiles) {
    std::vector<uint8_t> out(size_t(pic->width) * pic->height * 4, 0);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        t_tile_r<64, pixel_bytes> view(tiles->tile_at(x / 64, y / 64));
        if (!view.data) continue;
        uint8_t p[4];
        pixel_format::to_bgra(p, view.data + ((y % 64) * 64 + x % 64) * pixel_bytes);
        if (p[3]) std::memcpy(&out[(size_t(y) * pic->width + x) * 4], p, 4);
      }
    return out;
  }

  // The layer holds the strokes in file order, each point in both lists.
  static void expect_strokes(Layer* layer, const std::vector<std::vector<point>>& strokes) {
    ASSERT_EQ(layer->pen_strokes.size(), int(strokes.size()));
    for (size_t i = 0; i < strokes.size(); i++) {
      SCOPED_TRACE("stroke " + std::to_string(i));
      c_pen_points* s = layer->pen_strokes[int(i)];
      const auto& source = strokes[i];
      ASSERT_EQ(s->points.size(), int(source.size()));
      ASSERT_EQ(s->points2.size(), int(source.size()));
      for (size_t k = 0; k < source.size(); k++) {
        for (const ptrvector<c_pen_point>* list : {&s->points, &s->points2}) {
          const c_pen_point* q = (*list)[int(k)];
          EXPECT_EQ(q->x, source[k].x);
          EXPECT_EQ(q->y, source[k].y);
          EXPECT_EQ(q->pressure, source[k].pressure);
          EXPECT_EQ(q->time, source[k].time);
        }
      }
    }
  }

  static int tiles_with_blocks(Layer* layer) {
    int n = 0;
    for (int row = 0; row < grid_rows; row++)
      for (int col = 0; col < grid_cols; col++) n += layer->get_tile(col, row)->data != nullptr;
    return n;
  }

  c_services services;
};

TEST_F(KvLoaderTest, RasterBodiesFillTilesFromTheirPlanes) {
  const std::string planes = tile_planes(3);
  psdtest::document d = kv_document();
  d.layers = {kv_layer("empty"), kv_layer("painted")};
  d.layer_bodies = {raster_body(), raster_body(packed_tile(planes))};
  auto pic = load(psdtest::emit(d));

  ASSERT_EQ(pic->get_layer_count(), 2);
  Layer* empty = pic->get_layer(0);
  EXPECT_EQ(empty->name, "empty");
  EXPECT_EQ(tiles_with_blocks(empty), 0);
  EXPECT_FALSE(empty->vector_layer);

  Layer* painted = pic->get_layer(1);
  EXPECT_EQ(tiles_with_blocks(painted), 1);
  t_tile_r<64, pixel_bytes> view(painted->get_tile(1, 0));
  ASSERT_NE(view.data, nullptr);
  // A colour file's tile: the grey edition keeps plane B as its grey and plane A.
  int differ = 0;
  for (int i = 0; i < 4096; i++) {
    uint8_t got[4];
    pixel_format::to_bgra(got, view.data + i * pixel_bytes);
    for (int k = 0; k < 4; k++) {
      const int plane = pixel_format::colours == 1 && k < 3 ? 0 : k;
      differ += got[k] != uint8_t(planes[size_t(plane * 4096 + i)]);
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(pic->get_current_layer(), empty);
}

TEST_F(KvLoaderTest, TilesThatDoNotUnpackToExactlyOneTileAreErrors) {
  const std::string planes = tile_planes(5);
  const std::string packed = psdtest::packbits(planes);
  struct tile_case {
    const char* what;
    std::string entry;
    const char* outcome;
  };
  const tile_case cases[] = {
      {"a whole tile", packed_tile(planes), "ok"},
      // A grey edition's tile of two planes; a colour edition refuses it.
      {"a grey tile", packed_tile(tile_planes(5, 2)), pixel_format::colours == 1 ? "ok" : "error"},
      {"three planes", packed_tile(tile_planes(5, 3)), "error"},
      {"tag 0", std::string(1, '\0'), "ok"},
      {"tag 2", std::string(1, '\x02'), "error"},
      {"tag 255", std::string(1, '\xff'), "error"},
      {"one byte short", packed_tile(planes.substr(1)), "error"},
      {"a single repeat", std::string(1, '\x01') + be32(2) + std::string("\x81\x05", 2), "error"},
      {"no packed bytes", std::string(1, '\x01') + be32(0), "error"},
      {"one byte past the tile", packed_tile(planes + "x"), "error"},
      {"packed size past the file", std::string(1, '\x01') + be32(int64_t(packed.size()) + 100000) + packed, "error"},
      {"packed size of 2^32 - 1", std::string(1, '\x01') + be32(0xFFFFFFFFll) + packed, "error"},
      // The last literal item runs past the size the entry gives.
      {"items past the packed size", std::string(1, '\x01') + be32(int64_t(packed.size()) - 1) + packed, "error"},
  };
  for (const tile_case& c : cases) {
    SCOPED_TRACE(c.what);
    psdtest::document d = kv_document();
    d.layers = {kv_layer("layer")};
    d.layer_bodies = {raster_body(c.entry)};
    EXPECT_EQ(outcome(psdtest::emit(d)), c.outcome);
  }
}

TEST_F(KvLoaderTest, ChannelDataCarryCompressionsAndTheMaskOnly) {
  // Colour and alpha channels take two bytes each, whatever the compression;
  // the mask right after them is read from its place.
  auto mask_value = [](int x, int y) { return (x * 5 + y * 3) & 0xFF; };
  struct channel_case {
    int colour_compression;
    int mask_compression;
    const char* outcome;
  };
  const channel_case cases[] = {
      {1, 1, "ok"}, {0, 1, "ok"}, {1, 0, "ok"}, {2, 1, "nop"}, {1, 2, "nop"},
  };
  for (const channel_case& c : cases) {
    SCOPED_TRACE("colour " + std::to_string(c.colour_compression) + ", mask " +
                 std::to_string(c.mask_compression));
    psdtest::document d = kv_document();
    psdtest::layer l = kv_layer("masked", c.colour_compression);
    l.has_mask = true;
    l.mask.bottom = 40;
    l.mask.right = 100;
    l.mask.default_color = 255;
    l.channels.push_back(psdtest::make_channel(-2, 100, 40, mask_value, c.mask_compression));
    d.layers = {l, kv_layer("above")};
    d.layer_bodies = {raster_body(packed_tile(tile_planes(1))), raster_body()};
    std::string bytes = psdtest::emit(d);
    ASSERT_EQ(outcome(bytes), c.outcome);
    if (std::string(c.outcome) != "ok") continue;
    auto pic = load(bytes);
    Layer* layer = pic->get_layer(0);
    ASSERT_TRUE(layer->has_mask());
    EXPECT_EQ(layer->mask->fill_value, 255);
    int differ = 0;
    for (int y = 0; y < canvas_h; y++)
      for (int x = 0; x < canvas_w; x++) {
        int expected = x < 100 && y < 40 ? mask_value(x, y) : 255;
        differ += layer->mask_value_at(x, y) != expected;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(tiles_with_blocks(layer), 1);
    EXPECT_FALSE(pic->get_layer(1)->has_mask());
  }
}

TEST_F(KvLoaderTest, VectorBodiesGiveStrokesWithTheirBounds) {
  // Without a brush engine the strokes are read and left unpainted.
  const auto strokes = drawing();
  psdtest::document d = kv_document();
  d.layers = {kv_layer("ink"), kv_layer("empty strokes")};
  d.layer_bodies = {vector_body(strokes), vector_body({})};
  auto pic = load(psdtest::emit(d));
  Layer* ink = pic->get_layer(0);
  EXPECT_TRUE(ink->vector_layer);
  expect_strokes(ink, strokes);
  for (size_t i = 0; i < strokes.size(); i++) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const point& p : strokes[i]) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    const double* b = ink->pen_strokes[int(i)]->bounds;
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{left, top, right, bottom})) << "stroke " << i;
  }
  EXPECT_EQ(tiles_with_blocks(ink), 0);
  EXPECT_TRUE(pic->get_layer(1)->vector_layer);
  EXPECT_EQ(pic->get_layer(1)->pen_strokes.size(), 0);
}

TEST_F(KvLoaderTest, HostileCountsAndTruncatedFilesFailCleanly) {
  psdtest::document d = kv_document();
  d.layers = {kv_layer("strokes"), kv_layer("tiles")};
  d.layer_bodies = {vector_body(drawing()), raster_body(packed_tile(tile_planes(2)))};
  const std::string good = psdtest::emit(d);
  ASSERT_EQ(outcome(good), "ok");
  // Without an engine nothing is painted, and the load is all parsing. A
  // merged image is not read with layers: only a cut inside it opens.
  psdtest::document bare = d;
  bare.blank_merged = false;
  const size_t section_end = psdtest::emit(bare).size() - 2;
  for (size_t n = 0; n < good.size(); n++) {
    std::string result = outcome(good.substr(0, n));
    EXPECT_EQ(result, n < section_end ? "error" : "ok") << "cut at " << n;
  }

  struct count_case {
    const char* what;
    std::string body;
  };
  const count_case cases[] = {
      {"2^31 strokes", std::string(1, '\x01') + be32(0x80000000ll)},
      {"2^32 - 1 strokes", std::string(1, '\x01') + be32(0xFFFFFFFFll)},
      {"a stroke of 2^31 - 1 points", std::string(1, '\x01') + be32(1) + "\x07" + be32(0x7FFFFFFF)},
      {"a stroke of 2^32 - 1 points", std::string(1, '\x01') + be32(1) + "\x07" + be32(0xFFFFFFFFll)},
      {"more points than bytes", std::string(1, '\x01') + be32(1) + "\x07" + be32(3) + std::string(64, '\0')},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.what);
    psdtest::document h = kv_document();
    h.layers = {kv_layer("strokes")};
    h.layer_bodies = {c.body};
    h.blank_merged = false;  // no bytes after the body that its counts could take
    EXPECT_EQ(outcome(psdtest::emit(h)), "error");
  }
}

// Stored .kv files end their merged image at its compression field: with
// layers it is not read, and each opens with its layers.
TEST_F(KvLoaderTest, StoredFilesOpenWithTheirLayers) {
  struct stored_case {
    const char* file;
    std::vector<std::string> layers;
    std::vector<bool> vector;
  };
  const stored_case cases[] = {
      {"small.kv", {"masked", "ink"}, {false, true}},
      {"time_jumps.kv", {"ink"}, {true}},
  };
  for (const stored_case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = kvtest::read_file(kvtest::test_data_dir() + "/kv/" + c.file);
    ASSERT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\1", 2));
    std::unique_ptr<Pic> pic;
    ASSERT_NO_THROW(pic = load(bytes));
    ASSERT_EQ(pic->get_layer_count(), int(c.layers.size()));
    for (int i = 0; i < pic->get_layer_count(); i++) {
      EXPECT_EQ(pic->get_layer(i)->name, c.layers[size_t(i)]);
      EXPECT_EQ(bool(pic->get_layer(i)->vector_layer), c.vector[size_t(i)]);
      if (c.vector[size_t(i)]) {
        EXPECT_GT(pic->get_layer(i)->pen_strokes.size(), 0);
      }
    }
  }
}

// With a brush engine the vector layers are painted after the load.
class KvReplayTest : public KvLoaderTest {
protected:
  KvReplayTest() {
    brushes = std::make_unique<c_brush_mgr>();
    brush.set_size(9, false);
    brushes->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    // A fresh engine's first stroke comes out slightly unlike the later
    // ones; the comparisons are between later strokes.
    painted_directly(drawing());
  }
  ~KvReplayTest() override {
    services.remove<BrushEngine>();
    brushes.reset();
  }

  // The strokes painted straight through the engine onto a plain layer.
  std::vector<uint8_t> painted_directly(const std::vector<std::vector<point>>& strokes) {
    Pic pic(get_tile_mgr(), canvas_w, canvas_h);
    Layer* layer = pic.layers->new_layer(0);
    pic.rebuild_layer_tree();
    pic.current_layer = layer;
    for (const auto& s : strokes) {
      c_pen_points stroke;
      for (const point& p : s) {
        stroke.points.push_back(new c_pen_point(p.x, p.y, p.pressure, p.time));
      }
      engine->replay_vec_stroke(&pic, nullptr, &stroke);
    }
    return pixels(&pic, layer);
  }

  std::unique_ptr<c_brush_mgr> brushes;
  c_brush brush;
  BrushEngine* engine = nullptr;
};

TEST_F(KvReplayTest, VectorLayersArePaintedIntoThemselvesAndKeepTheirStrokes) {
  const auto strokes = drawing();
  psdtest::document d = kv_document();
  d.layers = {kv_layer("below"), kv_layer("ink"), kv_layer("above")};
  d.layer_bodies = {raster_body(packed_tile(tile_planes(4))), vector_body(strokes), raster_body()};
  std::string layer_state;
  psdtest::be16(layer_state, 2);
  d.resources.push_back({1024, layer_state});
  auto pic = load(psdtest::emit(d));

  Layer* ink = pic->get_layer(1);
  EXPECT_TRUE(ink->vector_layer);
  const std::vector<uint8_t> expected = painted_directly(strokes);

  EXPECT_NE(std::count_if(expected.begin(), expected.end(), [](uint8_t b) { return b != 0; }), 0);
  // A vector layer shows each stroke's pixels as the stroke's own object.
  std::vector<uint8_t> shown(expected.size(), 0);
  for (int i = 0; i < ink->pen_strokes.size(); i++) {
    ASSERT_NE(ink->pen_strokes[i]->object, nullptr);
    const std::vector<uint8_t> object = pixels(pic.get(), ink->pen_strokes[i]->object->tiles);
    for (size_t k = 0; k < shown.size(); k++) shown[k] |= object[k];
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(tiles_with_blocks(ink), 0);

  // Every stroke is back on its layer, in file order, with its points and
  // rendered object.
  expect_strokes(ink, strokes);
  for (int i = 0; i < ink->pen_strokes.size(); i++) EXPECT_NE(ink->pen_strokes[i]->object, nullptr);

  // The other layers are not painted on, the loaded current layer stays
  // current, and the painting left no history.
  EXPECT_EQ(tiles_with_blocks(pic->get_layer(0)), 1);
  EXPECT_EQ(tiles_with_blocks(pic->get_layer(2)), 0);
  EXPECT_EQ(pic->get_current_layer(), pic->get_layer(2));
  Pic fresh(get_tile_mgr(), canvas_w, canvas_h);
  EXPECT_EQ(pic->undo_stack.size(), fresh.undo_stack.size());
  EXPECT_EQ(brushes->current_brush(), &brush);
}

// A damaged or hostile file whose stroke times jump, painted with a brush
// that sprays by time: each jump is walked for at most a minute, a time that
// no longer changes by a millisecond ends its walk, and a point without a
// finite time is dropped. The same document is the fuzzing seed on disk.
TEST_F(KvReplayTest, StrokesWhoseTimesJumpLoadWithASprayingBrush) {
  brush.params[23].value_i32 = 1;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<point> jumps = {{10, 20, 4096, 1},           {20, 25, 4096, 1e6},
                                    {30, 30, 4096, 1e8},         {40, 35, 4096, 0x1p60},
                                    {50, 40, 4096, 0x1p60 + 1e9}, {60, 45, 4096, nan},
                                    {70, 50, 4096, 1e300},       {80, 55, 4096, -1e300},
                                    {90, 60, 4096, 1e300}};
  psdtest::document d = kv_document();
  d.layers = {kv_layer("ink")};
  d.layer_bodies = {vector_body({jumps})};
  d.blank_merged = false;  // the merged image's compression field alone, as stored .kv files end
  const std::string bytes = psdtest::emit(d);
  EXPECT_EQ(kvtest::read_file(kvtest::test_data_dir() + "/kv/time_jumps.kv"), bytes);

  auto pic = load(bytes);
  Layer* ink = pic->get_layer(0);
  std::vector<point> kept = jumps;
  kept.erase(kept.begin() + 5);
  expect_strokes(ink, {kept});
  ASSERT_NE(ink->pen_strokes[0]->object, nullptr);
  const std::vector<uint8_t> shown = pixels(pic.get(), ink->pen_strokes[0]->object->tiles);
  EXPECT_NE(std::count_if(shown.begin(), shown.end(), [](uint8_t b) { return b != 0; }), 0);
}

// A file whose strokes pause for minutes between their points, painted with
// a brush that sprays by time: a stroke walks its pauses for at most its own
// allowance, and the file's strokes, over all its layers, for at most the
// file's; a pause past them is walked as a steady gap.
TEST_F(KvReplayTest, MinuteLongPausesAreWalkedWithinTheStrokesAndTheFilesAllowance) {
  brush.params[23].value_i32 = 1;
  brush.params[3].value_f64 = 500;  // a dab every 22 ms keeps the minutes of walking cheap
  constexpr double minute = c_brush_type::max_walk_ms, steady = BrushEngine::steady_gap_ms, pause = minute - steady;
  // A short stroke along row y with the given gaps between its first points;
  // three more points 8 ms apart follow, since a curve is drawn up to the
  // sample before the latest.
  auto stroke_with = [](double y, std::vector<double> gaps) {
    std::vector<point> s = {{10, y, 4096, 1000}};
    gaps.insert(gaps.end(), {8, 8, 8});
    for (double gap : gaps) s.push_back({s.back().x + 10, y, 4096, s.back().time + gap});
    return s;
  };
  const std::vector<double> five = {minute, minute, minute, minute, minute}, two = {minute, minute};
  psdtest::document d = kv_document();
  d.layers = {kv_layer("first"), kv_layer("second")};
  d.layer_bodies = {vector_body({stroke_with(10, five)}), vector_body({stroke_with(30, two), stroke_with(50, two)})};
  std::unique_ptr<Pic> pic;
  {
    debug_capture debug;
    pic = load(psdtest::emit(d));
    EXPECT_TRUE(debug.contains("stroke pauses cut"));
  }

  // The first stroke spends its own allowance on two pauses and the start of
  // a third; the second stroke walks its pauses whole; the third has what is
  // left of the file's allowance.
  const double stroke_rest = BrushEngine::max_stroke_pause_ms - 2 * pause;
  const double file_rest = BrushEngine::max_shared_pause_ms - BrushEngine::max_stroke_pause_ms - 2 * pause;
  const double third_first = std::min(pause, file_rest), third_second = file_rest - third_first;
  ASSERT_LT(stroke_rest, pause);
  ASSERT_LT(third_second, pause);
  const std::vector<point> expected[] = {
      stroke_with(10, {minute, minute, steady + stroke_rest, steady, steady}),
      stroke_with(30, two),
      stroke_with(50, {steady + third_first, steady + third_second}),
  };
  const c_pen_points* loaded[] = {pic->get_layer(0)->pen_strokes[0], pic->get_layer(1)->pen_strokes[0],
                                  pic->get_layer(1)->pen_strokes[1]};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE("stroke " + std::to_string(i));
    ASSERT_NE(loaded[i]->object, nullptr);
    const std::vector<uint8_t> direct = painted_directly({expected[i]});
    EXPECT_NE(std::count_if(direct.begin(), direct.end(), [](uint8_t b) { return b != 0; }), 0);
    EXPECT_EQ(pixels(pic.get(), loaded[i]->object->tiles), direct);
  }
  // Outside a file the third stroke's pauses would be walked whole.
  EXPECT_NE(painted_directly({expected[2]}), painted_directly({stroke_with(50, two)}));
}

TEST(KvCopyBytesStrided, SpreadsAndGathers) {
  const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
  uint8_t spread[12] = {};
  copy_bytes_strided(spread + 1, 4, source, 2, 3);
  const uint8_t expected[12] = {0, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0};
  EXPECT_EQ(0, std::memcmp(spread, expected, sizeof spread));
}

}  // namespace
