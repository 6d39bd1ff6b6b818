// The vector-layer file: golden bytes of the stroke and brush records,
// scaling to another canvas, versions, the replay through the brush engine
// (colour and brush put back, pixels reproducible), round trips, and hostile
// files that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../brush/brush_test_util.h"
#include "../support/test_util.h"
#include "base/services.h"
#include "base/files/stream.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/tips/brush_tip.h"
#include "brush/ports/color_mgr.h"
#include "brush/tips/texture_bitmap.h"
#include "doc_fixture.h"
#include "message_log_ui.h"
#include "formats/psd_form.h"
#include "formats/vector_layer_file.h"
#include "formats/vector_replay.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/services.h"
#include "support/source_tree.h"
#include "tools/vec/vec_stroke.h"

using namespace paint;
using namespace doctest;

namespace {

// ---- the file's encodings, written out by hand ----

std::string le32(int64_t v) {
  // The parameter is 64 bits wide so that counts such as 2^31 can be passed. The cast wraps modulo
  // 2^32, so -500 becomes 0xFFFFFE0C and is written as 0C FE FF FF.
  uint32_t u = uint32_t(v);
  return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}
std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
// The bytes are copied in the machine's own order, so these expectations match a little-endian
// file on a little-endian machine only.
std::string f32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
std::string f64(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}
// The value is cut to one byte, so u8(-1) and u8(255) give the same 0xFF.
std::string u8(int v) { return std::string(1, char(v)); }
// A text is its byte count in 32 bits and then the bytes, with no terminator: str("leaf") is 4 + 4
// = 8 bytes. Tests that patch a saved file count on this.
std::string str(const std::string& s) { return le32(int64_t(s.size())) + s; }

// 20 bytes in all: the magic at 0, the version at 4, the width at 8, the height at 12 and the
// stroke count at 16. The tests that overwrite single header fields use these offsets.
std::string header(int w, int h, int strokes) { return "kwec" + le32(1) + le32(w) + le32(h) + le32(strokes); }

// One pen point as the file stores it, 4 + 4 + 4 + 1 = 13 bytes. The flag is what add_stroke puts
// into c_pen_point::value.
struct point {
  float x, y, pressure;
  int flag;
};
std::string points(const std::vector<point>& list) {
  std::string s = le32(int64_t(list.size()));
  for (const point& p : list) s += f32(p.x) + f32(p.y) + f32(p.pressure) + u8(p.flag);
  return s;
}

// The numeric parameters in the order the file keeps them: 0 and 1 are
// 4-byte integers, 3 a double.
const std::vector<std::pair<int, int>> numeric_order = {
    {2, 0},  {48, 0}, {6, 0},  {4, 0},  {13, 0}, {52, 0}, {53, 0}, {54, 0}, {55, 0}, {5, 0},  {14, 0},
    {49, 1}, {50, 1}, {51, 1}, {18, 1}, {17, 1}, {16, 1}, {12, 1}, {3, 3},  {21, 1}, {22, 1}, {23, 1},
    {24, 3}, {25, 1}, {31, 3}, {28, 3}, {26, 3}, {27, 3}, {29, 3}, {30, 1}, {33, 1}, {32, 3}, {34, 1},
    {35, 3}, {36, 3}, {37, 3}, {38, 1}, {60, 3}, {61, 3}, {39, 1}, {40, 1}, {41, 1}, {42, 1}, {43, 1},
    {44, 1}, {45, 1}, {46, 1}, {56, 3}, {57, 3}, {58, 3}, {59, 3}};

// Writes each parameter as a tag byte and its value, 5 bytes for kinds 0 and 1 and 9 bytes for
// kind 3. These are written for every stroke, even when they equal the previous stroke's, unlike
// the settings in all_settings.
std::string numeric(const c_brush& b) {
  std::string s;
  for (auto [id, kind] : numeric_order) {
    s += u8(id);
    const c_brush_param& e = b.params[id];
    s += kind == 3 ? f64(e.value_f64) : le32(kind == 0 ? int64_t(e.value_u32) : e.value_i32);
  }
  return s;
}

// Every fixed setting and text, as the first stroke writes them.
std::string all_settings(const c_brush& b) {
  // Each setting follows its own tag byte. The size goes out in single precision, so a size that a
  // float cannot hold exactly would not come back unchanged.
  std::string s = u8(1) + f32(float(b.size)) + u8(8) + str(b.blend_mode) + u8(10) + le32(b.pressure_mode) +
                  u8(11) + u8(b.antialias) + u8(15) + le32(b.mix_mode);
  for (int id = 201; id <= 205; id++) s += u8(id) + str(b.get_string_param(int16_t(id)));
  return s;
}

// Closes the tagged settings of a record. It is the same byte as "none" below; the position in the
// record tells them apart, since the tip and texture entries come right after this tag.
const std::string end_tag = u8(255);
// The first byte of a tip or texture entry: 0 keeps what the previous stroke had and 0xFF clears
// it. The third form, 1, is followed by the name and the folder as texts.
const std::string same = u8(0), none = u8(-1);

// ---- the test services ----

struct test_colors : c_color_mgr {
  Rgb current{0, 0, 0};
  // Counts the calls, so a test can tell a colour that was never touched from one that was changed
  // and then put back.
  int sets = 0;
  Rgb get_select_color() const override { return current; }
  Rgb get_back_color() const override { return Rgb(255, 255, 255); }
  void set_select_color(Rgb c) override {
    current = c;
    sets++;
  }
  bool is_transparent_color() const override { return false; }
  uint8_t get_layer_mask_color() const override { return 255; }
  const c_mix_table& get_mix_table() const override { return table; }
  c_mix_table table;
};

const char* const newer_version = "ファイルを読み込めません。新しいバージョンにバージョンアップしてください。";
const char* const load_error = "読み込みエラー";

// Wires up the services a load or save needs, with recorders in place of the user interface. No
// brush engine is present until a test calls add_engine; without one, load leaves the strokes as
// read and unpainted, which the tests of the pure file format rely on.
class VectorLayerFile : public ::testing::Test {
protected:
  VectorLayerFile() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    // Registered under the interface type so that the code under test finds it; the cast gets back
    // the concrete type for its current colour and call counter. The services own the object.
    colors = static_cast<test_colors*>(services.add<c_color_mgr>(std::make_unique<test_colors>()));
    services.add<c_progress_ui>(std::make_unique<message_log_ui>(&messages));
    mgr = std::make_unique<c_brush_mgr>();
    mgr->add_bitmap_source("round", folder.path("brush_bitmap/round.png"), "/");
    mgr->add_bitmap_source("leaf", folder.path("brush_bitmap/a/leaf.png"), "a");
    // Two tips share the name "leaf" and differ in folder only, so a lookup that ignored the
    // folder would be caught. The order matters too: "a" is registered first and is the one an
    // unknown folder falls back to.
    mgr->add_bitmap_source("leaf", folder.path("brush_bitmap/b/leaf.png"), "b");
    mgr->add_texture("paper", folder.path("texture/paper.png"), "/");
    user_brush.set_size(12, false);
    mgr->set_current_brush(&user_brush, false);
    // Attached after the user's brush is set, so nothing from the set-up can reach the log and a
    // test may require it to be empty.
    mgr->add_brush_ui(&brush_log);
    test_hooks().debug_sink = [this](std::string_view line) { debug.emplace_back(line); };
    pic = new_picture(200, 130);
  }
  ~VectorLayerFile() override {
    // The sink captures this fixture, so it has to be unhooked before the object goes away.
    test_hooks().debug_sink = nullptr;
    mgr->remove_brush_ui(&brush_log);
    pics.clear();
    // Must come before the manager is reset: services is the first member declared and therefore
    // the last destroyed, so an engine left in it would outlive the brush manager. This also runs
    // for tests that never added an engine.
    services.remove<BrushEngine>();
    mgr.reset();
  }

  // A new engine: a stroke's first dab falls where the distance the engine
  // carried over from its previous stroke says, so equal pixels need equal
  // engines.
  void add_engine() {
    services.remove<BrushEngine>();
    engine = services.add(std::make_unique<BrushEngine>());
  }

  // A picture with one empty vector layer, current.
  Pic* new_picture(int w, int h) {
    // The fixture owns the picture until its destructor. Pointers handed out stay valid when the
    // list grows, because it moves the owning pointers and not the pictures.
    pics.push_back(std::make_unique<Pic>(get_tile_mgr(), w, h));
    Pic* p = pics.back().get();
    Layer* l = p->layers->new_layer(0);
    p->rebuild_layer_tree();
    p->current_layer = l;
    l->vector_layer = 1;
    return p;
  }
  static Layer* layer_of(Pic* p) { return p->get_layer(0); }

  // A stroke through the points (both lists alike) with a copy of the brush.
  c_pen_points* add_stroke(Pic* p, const c_brush& brush, std::vector<point> list, uint16_t b, uint16_t g, uint16_t r) {
    auto* s = new c_pen_points;
    for (const point& q : list) {
      // Each list gets point objects of its own, so a test can delete a point from one list
      // without leaving a dangling pointer in the other.
      for (auto* to : {&s->points, &s->points2}) {
        auto* pt = new c_pen_point(q.x, q.y, q.pressure, 0);
        pt->value = q.flag;
        to->push_back(pt);
      }
    }
    // The stroke gets a heap copy, with delete_brush passed along to free it, so a test may change
    // or drop its own brush afterwards.
    c_brush* copy = new c_brush;
    copy->assign(brush);
    s->set_brush(copy, delete_brush);
    // The stored order is blue, green, red with 16 bits each, so a pure red stroke is (0, 0,
    // 0xFF00).
    s->color[0] = b, s->color[1] = g, s->color[2] = r;
    layer_of(p)->pen_strokes.push_back(s);
    return s;
  }

  std::string save(Pic* p) {
    return write_bytes([&](c_write_stream* s) { EXPECT_EQ(save_vector_layer(p, layer_of(p), s), 1); });
  }
  void load(Pic* p, const std::string& bytes) {
    auto s = read_stream_of(bytes);
    load_vector_layer(p, layer_of(p), s.get());
  }

  // A live stroke through the engine on the picture's vector layer.
  void paint(Pic* p, double x0, double y0, int n) {
    // Needs n of at least 2: the first point takes the begin branch, so with n = 1 the stroke
    // would never be ended. With n = 30 from x0 = 20 the stroke runs to x = 20 + 29 * 3 = 107,
    // along a wave 12 pixels to either side of y0.
    engine->begin_paint(p, nullptr, 2);
    for (int i = 0; i < n; i++) {
      const double x = x0 + i * 3, y = y0 + 12 * std::sin(i * 0.3), pr = 800 + i * 150;
      if (i == 0) engine->stroke_begin(x, y, pr, i * 8);
      else if (i + 1 == n) engine->stroke_end(x, y, pr, i * 8);
      else engine->stroke_move(x, y, pr, i * 8);
    }
    engine->end_paint();
  }

  // Every vector object's pixels, bottom first, then the layer's own tiles.
  static std::vector<uint8_t> pixels(Pic* p) {
    Layer* l = layer_of(p);
    std::vector<uint8_t> out;
    unsigned char px[4];
    for (int i = 0; i < l->image->objects.size(); i++)
      for (int y = 0; y < p->height; y++)
        for (int x = 0; x < p->width; x++) {
          vec_object_pixel(px, *l->image->objects[i], x, y);
          out.insert(out.end(), px, px + 4);
        }
    for (int y = 0; y < p->height; y++)
      for (int x = 0; x < p->width; x++) {
        // Tiles are 64 by 64 with 4 bytes a pixel: pixel (70, 65) is in tile (1, 1) at byte (1 *
        // 64 + 6) * 4 = 280.
        t_tile_r<64, 4> view(l->get_tile(x / 64, y / 64));
        const uint8_t* q = view.data ? view.data + ((y % 64) * 64 + x % 64) * 4 : nullptr;
        // A tile without data and a pixel whose fourth byte is 0 both read as four zeros, so
        // colour left behind in invisible pixels cannot make two equal-looking layers differ.
        for (int k = 0; k < 4; k++) out.push_back(q && q[3] ? q[k] : 0);
      }
    return out;
  }

  // Declared first so that it is destroyed last, after the pictures and the brush manager that
  // work with these services.
  c_services services;
  test::temp_program_folder folder{"kw"};
  test::recording_ui brush_log;
  std::vector<std::string> messages;
  std::vector<std::string> debug;
  test_colors* colors = nullptr;
  c_brush user_brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::vector<std::unique_ptr<Pic>> pics;
  Pic* pic = nullptr;
};

TEST_F(VectorLayerFile, GoldenBytes) {
  // No strokes: the magic, the version, the canvas and a count of 0.
  EXPECT_TRUE(same_bytes(save(pic), header(200, 130, 0)));
  EXPECT_EQ(save(pic).size(), 20u);

  // Two strokes with equal brushes: the second record is the numeric
  // parameters, the end tag and "same" for tip and texture, nothing else.
  c_brush brush;
  brush.set_size(7.5, false);
  brush.curves[2] = "0,0,4096,4096";
  // With the two lines below, one parameter of each stored kind gets a value of its own: 3 is a
  // double, 22 a signed and 2 an unsigned integer. 2.25 and the size 7.5 are exact in binary, so
  // no rounding blurs the comparison.
  brush.params[3].value_f64 = 2.25;
  brush.params[22].value_i32 = 1;
  brush.params[2].value_u32 = 200;
  add_stroke(pic, brush, {{10, 20, 0.5f, 1}}, 0x1100, 0x2200, 0x3300);
  c_pen_points* second = add_stroke(pic, brush, {{30, 40, 1, 0}, {31.5f, 41, 0.25f, 7}}, 0xFFFF, 0, 0x8000);
  delete second->points2[1];  // the second list is stored as it is
  second->points2.resize(1);
  second->path = new vec::Path;
  auto* item = new vec::c_path_item;
  item->anchor = {1, 2};
  item->in_handle = {3, 4};
  item->out_handle = {5, 6};
  item->anchor_pressure = 0.5;
  item->flag = 0;
  second->path->items.push_back(item);

  std::string expected = header(200, 130, 2);
  // The first record in file order: both point lists, the colour, the complete settings, the end
  // tag, no tip, no texture, and a 0 byte for the missing path.
  expected += points({{10, 20, 0.5f, 1}}) + points({{10, 20, 0.5f, 1}}) + le16(0x1100) + le16(0x2200) +
              le16(0x3300) + all_settings(brush) + numeric(brush) + end_tag + none + none + u8(0);
  // The second record ends with a path: the present byte 1, the item count 1, then 41 bytes for
  // the item. Those are six coordinates, the anchor pressure 0.5, the three pressure samples still
  // at their default of 1, and the flag.
  expected += points({{30, 40, 1, 0}, {31.5f, 41, 0.25f, 7}}) + points({{30, 40, 1, 0}}) + le16(0xFFFF) +
              le16(0) + le16(0x8000) + numeric(brush) + end_tag + same + same + u8(1) + le32(1) + f32(1) +
              f32(2) + f32(3) + f32(4) + f32(5) + f32(6) + f32(0.5f) + f32(1) + f32(1) + f32(1) + u8(0);
  EXPECT_TRUE(same_bytes(save(pic), expected));
}

TEST_F(VectorLayerFile, TipAndTextureEntries) {
  c_brush with_tip;
  with_tip.tip = mgr->find_bitmap_source("leaf", "b");
  with_tip.texture = mgr->find_texture("paper", "/");
  c_brush without_tip;
  // The copy shares the tip and the texture; clearing the tip alone makes the two entries of the
  // next record take different forms.
  without_tip.assign(with_tip);
  without_tip.tip = nullptr;
  add_stroke(pic, with_tip, {{1, 1, 1, 1}}, 0, 0, 0);
  add_stroke(pic, without_tip, {{2, 2, 1, 1}}, 0, 0, 0);
  add_stroke(pic, with_tip, {{3, 3, 1, 1}}, 0, 0, 0);
  const std::string bytes = save(pic);

  // First: named tip and texture; second: no tip (−1), same texture; third:
  // the tip named again.
  std::string expected = header(200, 130, 3);
  const std::string one = points({{1, 1, 1, 1}}), two = points({{2, 2, 1, 1}}), three = points({{3, 3, 1, 1}});
  const std::string colour = le16(0) + le16(0) + le16(0);
  expected += one + one + colour + all_settings(with_tip) + numeric(with_tip) + end_tag + u8(1) + str("leaf") +
              str("b") + u8(1) + str("paper") + str("/") + u8(0);
  expected += two + two + colour + numeric(without_tip) + end_tag + none + same + u8(0);
  // An entry is compared with the stroke directly before it, not with the last one that had a tip.
  // The second stroke has none, so "leaf" is written out in full again although the first stroke
  // already named it.
  expected += three + three + colour + numeric(with_tip) + end_tag + u8(1) + str("leaf") + str("b") + same + u8(0);
  EXPECT_TRUE(same_bytes(bytes, expected));

  // Read back (no engine: the strokes stay as read): the tip by name and
  // folder, none, then again.
  Pic* back = new_picture(200, 130);
  load(back, bytes);
  ptrvector<c_pen_points>& strokes = layer_of(back)->pen_strokes;
  ASSERT_EQ(strokes.size(), 3);
  EXPECT_EQ(strokes[0]->brush->tip, mgr->find_bitmap_source("leaf", "b"));
  EXPECT_EQ(strokes[1]->brush->tip, nullptr);
  EXPECT_EQ(strokes[2]->brush->tip, strokes[0]->brush->tip);
  for (int i = 0; i < 3; i++) EXPECT_EQ(strokes[i]->brush->texture, mgr->find_texture("paper", "/")) << i;

  // A folder nobody has takes the first source of the name; an unknown name none.
  std::string other = bytes;
  // Finds the first stroke's entry; the third stroke's identical one stays as it was. The 13 bytes
  // are 8 for "leaf" and 5 for "b", and the replacement has the same length, so everything after
  // it stays in place.
  const size_t at = other.find(str("leaf") + str("b"));
  other.replace(at, 13, str("leaf") + str("z"));
  const size_t tex = other.find(str("paper"));
  // "pepr?" has five letters like "paper", so the 4 + 5 = 9 bytes are swapped without shifting the
  // rest.
  other.replace(tex, 9, str("pepr?"));
  Pic* moved = new_picture(200, 130);
  load(moved, other);
  ASSERT_EQ(layer_of(moved)->pen_strokes.size(), 3);
  EXPECT_EQ(layer_of(moved)->pen_strokes[0]->brush->tip, mgr->find_bitmap_source("leaf", "a"));
  EXPECT_EQ(layer_of(moved)->pen_strokes[0]->brush->texture, nullptr);
  EXPECT_TRUE(messages.empty());
}

TEST_F(VectorLayerFile, ReadingAppliesTheDifferencesToThePreviousBrush) {
  c_brush first;
  first.set_size(20, false);
  first.set_blend_mode("乗算", false);
  first.pressure_mode = 3;
  first.set_antialias(false, false);
  first.set_mix_mode(5, false);
  first.curves[4] = "curve";
  first.params[36].value_f64 = 0.125;
  first.params[40].value_i32 = -9;
  // Has the top bit set, so it would turn into -16 if it were read as signed. The -9 above checks
  // the opposite case.
  first.params[13].value_u32 = 0xFFFFFFF0u;
  c_brush second;
  // Apart from the size and one curve the brushes are equal. The settings that match are left out
  // of the second record, so the reader has to take them over from the brush it read just before.
  second.assign(first);
  second.set_size(3, false);
  second.curves[0] = "other";
  add_stroke(pic, first, {{1, 1, 1, 1}}, 0, 0, 0);
  add_stroke(pic, second, {{1, 1, 1, 1}}, 0, 0, 0);
  Pic* back = new_picture(200, 130);
  load(back, save(pic));
  ASSERT_EQ(layer_of(back)->pen_strokes.size(), 2);
  for (int i = 0; i < 2; i++) {
    const c_brush& want = i ? second : first;
    const c_brush& got = *layer_of(back)->pen_strokes[i]->brush;
    SCOPED_TRACE(i);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.blend_mode, want.blend_mode);
    EXPECT_EQ(got.pressure_mode, want.pressure_mode);
    EXPECT_EQ(got.antialias, want.antialias);
    EXPECT_EQ(got.mix_mode, want.mix_mode);
    // kernel1 has no tag in the record, so this checks that a brush built up by the reader ends in
    // the same state as one built through the setters.
    EXPECT_EQ(got.kernel1, want.kernel1);
    for (int id = 201; id <= 205; id++) EXPECT_EQ(got.get_string_param(int16_t(id)), want.get_string_param(int16_t(id)));
    for (auto [id, kind] : numeric_order) {
      const c_brush_param &a = got.params[id], &b = want.params[id];
      EXPECT_TRUE(kind == 0 ? a.value_u32 == b.value_u32 : kind == 1 ? a.value_i32 == b.value_i32 : a.value_f64 == b.value_f64)
          << "parameter " << id;
    }
  }

  // Unknown tags carry no value; legacy CP932 text is decoded.
  std::string bytes = header(200, 130, 1) + points({}) + points({}) + le16(0) + le16(0) + le16(0) + u8(99) +
                      u8(0) + u8(8) + str("\x8f\xe6\x8e\x5a") + u8(255) + none + none + u8(0);
  // The record above has no points and two unknown tags, 99 and 0, before the blend mode. If the
  // reader skipped a value after either of them, it would lose its place and miss tag 8. It also
  // leaves out the numeric parameters, which must be accepted.
  Pic* odd = new_picture(200, 130);
  load(odd, bytes);
  ASSERT_EQ(layer_of(odd)->pen_strokes.size(), 1);
  EXPECT_EQ(layer_of(odd)->pen_strokes[0]->brush->blend_mode, "乗算");
  EXPECT_TRUE(messages.empty());
}

TEST_F(VectorLayerFile, ScalingToTheCanvas) {
  Pic* source = new_picture(1000, 500);
  c_brush brush;
  brush.set_size(10, false);
  c_pen_points* s = add_stroke(source, brush, {{100, 50, 0.25f, 1}, {300, 200, 0.75f, 0}}, 1, 2, 3);
  s->path = new vec::Path;
  auto* item = new vec::c_path_item;
  item->anchor = {10, 20};
  item->in_handle = {30, 40};
  item->out_handle = {50, 60};
  item->anchor_pressure = 0.1;
  item->pressure_samples[2] = 0.4;
  item->flag = 0;
  s->path->items.push_back(item);
  const std::string bytes = save(source);

  // Points scale by sx and sy separately, while the brush size scales by the square root of their
  // product. For 2000 x 500 that is 10 * sqrt(2 * 1), about 14.14, where a plain average of the
  // factors would give 15.
  struct scale_case {
    int w, h;
    double sx, sy, size;
  };
  const scale_case cases[] = {
      {2000, 1000, 2, 2, 20},
      {2000, 500, 2, 1, 10 * std::sqrt(2.0)},
      {500, 250, 0.5, 0.5, 5},
      {1000, 500, 1, 1, 10},
  };
  for (const scale_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Pic* p = new_picture(c.w, c.h);
    load(p, bytes);
    ASSERT_EQ(layer_of(p)->pen_strokes.size(), 1);
    const c_pen_points* got = layer_of(p)->pen_strokes[0];
    ASSERT_EQ(got->points.size(), 2);
    ASSERT_EQ(got->points2.size(), 2);
    for (const ptrvector<c_pen_point>* list : {&got->points, &got->points2}) {
      EXPECT_DOUBLE_EQ((*list)[0]->x, 100 * c.sx);
      EXPECT_DOUBLE_EQ((*list)[0]->y, 50 * c.sy);
      EXPECT_DOUBLE_EQ((*list)[1]->x, 300 * c.sx);
      EXPECT_DOUBLE_EQ((*list)[1]->y, 200 * c.sy);
      // Pressures and flags are not lengths and must come through unscaled.
      EXPECT_EQ((*list)[0]->pressure, 0.25);
      EXPECT_EQ((*list)[1]->pressure, 0.75);
      EXPECT_EQ((*list)[0]->value, 1);
      EXPECT_EQ((*list)[1]->value, 0);
    }
    EXPECT_NEAR(got->brush->size, c.size, 1e-9);
    ASSERT_TRUE(got->path);
    ASSERT_EQ(got->path->items.size(), 1);
    const vec::c_path_item* it = got->path->items[0];
    EXPECT_DOUBLE_EQ(it->anchor.x, 10 * c.sx);
    EXPECT_DOUBLE_EQ(it->anchor.y, 20 * c.sy);
    EXPECT_DOUBLE_EQ(it->in_handle.x, 30 * c.sx);
    EXPECT_DOUBLE_EQ(it->in_handle.y, 40 * c.sy);
    EXPECT_DOUBLE_EQ(it->out_handle.x, 50 * c.sx);
    EXPECT_DOUBLE_EQ(it->out_handle.y, 60 * c.sy);
    // 0.1 has no exact binary form and the file keeps a float, so the value read is the float
    // nearest to 0.1 widened back to double, not the double 0.1.
    EXPECT_EQ(it->anchor_pressure, double(0.1f));
    EXPECT_EQ(it->pressure_samples[0], 1.0);
    EXPECT_EQ(it->pressure_samples[2], double(0.4f));
    EXPECT_EQ(it->flag, 0);
    EXPECT_EQ(got->color[0], 1);
    EXPECT_EQ(got->color[2], 3);
  }

  // Scaled sizes stay within the brush-size range.
  Pic* small = new_picture(100, 50);
  // Doubling the canvas would take a size of 300 to 600, beyond the largest brush, so the reader
  // has to stop at the limit.
  brush.set_size(300, false);
  add_stroke(small, brush, {{1, 1, 1, 1}}, 0, 0, 0);
  Pic* twice = new_picture(200, 100);
  load(twice, save(small));
  EXPECT_EQ(layer_of(twice)->pen_strokes[0]->brush->size, get_max_brush_size());
  EXPECT_TRUE(messages.empty());
}

TEST_F(VectorLayerFile, Versions) {
  c_brush brush;
  add_stroke(pic, brush, {{5, 6, 1, 1}}, 0, 0, 0);
  const std::string bytes = save(pic);
  struct version_case {
    int version;
    bool read;
    std::vector<std::string> shown;
  };
  // Version 0 is read just like 1. Anything higher must leave the layer empty and show exactly one
  // message, even though the rest of the file is well formed.
  const version_case cases[] = {
      {1, true, {}}, {0, true, {}}, {2, false, {newer_version}}, {0x7FFFFFFF, false, {newer_version}}};
  for (const version_case& c : cases) {
    SCOPED_TRACE(c.version);
    messages.clear();
    std::string b = bytes;
    b.replace(4, 4, le32(c.version));
    Pic* p = new_picture(200, 130);
    load(p, b);
    EXPECT_EQ(layer_of(p)->pen_strokes.size(), c.read ? 1 : 0);
    EXPECT_EQ(messages, c.shown);
  }
}

// Files that must be refused or fail whole: the layer, the undo history, the
// current colour and brush stay as they were, and nothing crashes.
TEST_F(VectorLayerFile, HostileFilesChangeNothing) {
  // With an engine present a load would replay strokes, so an untouched colour and brush show that
  // no replay began.
  add_engine();
  c_brush brush;
  brush.tip = mgr->find_bitmap_source("round", "/");
  brush.params[3].value_f64 = 1.75;
  c_pen_points* s = add_stroke(pic, brush, {{10, 10, 1, 1}, {40, 30, 0.5f, 0}}, 0xFF00, 0, 0);
  s->path = new vec::Path;
  s->path->items.push_back(new vec::c_path_item);
  add_stroke(pic, user_brush, {{60, 60, 1, 1}}, 0, 0xFF00, 0);
  const std::string good = save(pic);

  Pic* target = new_picture(200, 130);
  const int records = target->undo_stack.size();
  colors->current = Rgb(1, 2, 3);
  auto expect_unchanged = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(layer_of(target)->pen_strokes.size(), 0);
    EXPECT_EQ(layer_of(target)->image->objects.size(), 0);
    EXPECT_EQ(target->undo_stack.size(), records);
    EXPECT_EQ(colors->sets, 0);
    EXPECT_EQ(mgr->current_brush(), &user_brush);
  };

  // Cut short anywhere: "読み込みエラー" each time.
  for (size_t n = 0; n < good.size(); n++) {
    messages.clear();
    load(target, good.substr(0, n));
    // Even a cut within the first four bytes has to show the read error, not the silent refusal
    // that a wrong magic gets. The assertion stops at the first bad cut instead of repeating the
    // failure for each later one.
    ASSERT_EQ(messages, std::vector<std::string>{load_error}) << "cut at " << n;
    expect_unchanged("cut at " + std::to_string(n));
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The first stroke has two points, so its second list starts at 20 + 4 + 2 * 13 = 50, after the
  // first list's count and points.
  const size_t strokes_at = 16, first_points = 20, first_x = 24, second_list = first_points + 4 + 2 * 13;
  const size_t path_at = good.find(le32(1) + f32(0) + f32(0) + f32(0));  // the one path item
  ASSERT_NE(path_at, std::string::npos);
  // The search pattern is mostly zero bytes and might match elsewhere; the byte before it confirms
  // that the path's item count was found.
  ASSERT_EQ(good[path_at - 1], 1);  // the path-present byte
  const size_t param_3 = good.find(u8(3) + f64(brush.params[3].value_f64));
  ASSERT_NE(param_3, std::string::npos);
  // One overwrite at a fixed place. A count or length that the data cannot satisfy ends in the
  // read error; 2^31 is negative as a signed 32-bit number and 2^31 - 1 is the largest positive
  // one. A value that is complete but unusable, such as a NaN, is refused with a debug line.
  struct hostile_case {
    const char* what;
    size_t at;
    std::string bytes;
    bool message;  // "読み込みエラー"; else refused with a debug line only
  };
  const hostile_case cases[] = {
      {"stroke count 2^31", strokes_at, le32(int64_t(1) << 31), true},
      {"stroke count 2^31 - 1", strokes_at, le32((int64_t(1) << 31) - 1), true},
      {"point count 2^31", first_points, le32(int64_t(1) << 31), true},
      {"point count 2^31 - 1", first_points, le32((int64_t(1) << 31) - 1), true},
      {"second count 2^31", second_list, le32(int64_t(1) << 31), true},
      {"path count 2^31 - 1", path_at, le32((int64_t(1) << 31) - 1), true},
      {"string length 2^31 - 1", good.find(str(brush.blend_mode)), le32((int64_t(1) << 31) - 1), true},
      {"magic", 0, "kwed", false},
      {"zero width", 8, le32(0), false},
      {"negative height", 12, le32(-500), false},
      {"NaN x", first_x, f32(nan), false},
      {"infinite y", first_x + 4, f32(-inf), false},
      {"NaN pressure", first_x + 8, f32(nan), false},
      {"NaN path point", path_at + 4, f32(nan), false},
      {"infinite path value", path_at + 4 + 6 * 4, f32(inf), false},
      {"NaN brush value", param_3 + 1, f64(std::numeric_limits<double>::quiet_NaN()), false},
  };
  for (const hostile_case& c : cases) {
    messages.clear();
    debug.clear();
    std::string b = good;
    // Overwrites as many bytes as it inserts, so the file keeps its length and all other offsets
    // stay valid.
    b.replace(c.at, c.bytes.size(), c.bytes);
    load(target, b);
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{load_error} : std::vector<std::string>{}) << c.what;
    if (!c.message) {
      EXPECT_FALSE(debug.empty()) << c.what;
    }
    expect_unchanged(c.what);
  }

  // The good file itself loads.
  load(target, good);
  // The same target took all the refused files before this, so it also shows that those left
  // nothing behind to disturb a later load.
  EXPECT_EQ(layer_of(target)->pen_strokes.size(), 2);
}

TEST_F(VectorLayerFile, LoadingPaintsTheStrokesAndPutsColourAndBrushBack) {
  add_engine();
  c_brush red;
  red.set_size(9, false);
  c_brush wide;
  wide.set_size(15, false);
  wide.tip = mgr->find_bitmap_source("round", "/");
  // Nine points from x = 20 to x = 60 at one height, so a pixel at x = 40 lies in the middle of
  // the stroke.
  auto line = [](float y) {
    std::vector<point> v;
    for (int x = 20; x <= 60; x += 5) v.push_back({float(x), y, 4096, 0});
    return v;
  };
  add_stroke(pic, red, line(20), 0, 0, 0xFF00);
  add_stroke(pic, wide, line(80), 0xFF00, 0, 0);
  const std::string bytes = save(pic);

  Pic* p = new_picture(200, 130);
  // The three channels differ, so red and blue coming back swapped would be noticed.
  colors->current = Rgb(9, 8, 7);
  const int records = p->undo_stack.size();
  load(p, bytes);
  Layer* l = layer_of(p);
  ASSERT_EQ(l->pen_strokes.size(), 2);
  EXPECT_EQ(colors->current.r, 9);
  EXPECT_EQ(colors->current.b, 7);
  EXPECT_EQ(mgr->current_brush(), &user_brush);
  // The replay has to use each stroke's own brush, but the listeners must hear nothing of it, and
  // no undo record may remain.
  EXPECT_TRUE(brush_log.switches.empty());
  EXPECT_TRUE(brush_log.codes.empty());
  EXPECT_EQ(p->undo_stack.size(), records);

  // Each stroke has its own object, painted in its own colour.
  ASSERT_EQ(l->image->objects.size(), 2);
  for (int i = 0; i < 2; i++) {
    const c_pen_points* s = l->pen_strokes[i];
    EXPECT_EQ(s->object, l->image->objects[i]);
    EXPECT_EQ(s->brush->size, i ? 15 : 9);
    unsigned char px[4];
    vec_object_pixel(px, *s->object, 40, i ? 80 : 20);
    EXPECT_GT(px[3], 0) << i;
    // The painted pixel holds red at 0 and blue at 2, the reverse of the stroke's colour array.
    // The 16-bit 0xFF00 arrives as 255.
    EXPECT_EQ(px[i ? 2 : 0], 255) << i;  // red, then blue
    EXPECT_EQ(px[i ? 0 : 2], 0) << i;
  }
  EXPECT_EQ(l->pen_strokes[1]->brush->tip, mgr->find_bitmap_source("round", "/"));
  EXPECT_TRUE(messages.empty());

  // A stroke the engine cannot paint (a brush type it does not have) keeps
  // its place unpainted; the strokes around it are painted.
  c_brush unknown;
  unknown.params[22].value_i32 = 9999;
  Pic* mixed = new_picture(200, 130);
  add_stroke(mixed, red, line(20), 0, 0, 0xFF00);
  add_stroke(mixed, unknown, line(50), 0, 0, 0xFF00);
  add_stroke(mixed, red, line(80), 0, 0, 0xFF00);
  Pic* q = new_picture(200, 130);
  load(q, save(mixed));
  const ptrvector<c_pen_points>& got = layer_of(q)->pen_strokes;
  ASSERT_EQ(got.size(), 3);
  EXPECT_NE(got[0]->object, nullptr);
  EXPECT_EQ(got[1]->brush->params[22].value_i32, 9999);
  EXPECT_EQ(got[1]->object, nullptr);
  EXPECT_NE(got[2]->object, nullptr);
  // Three strokes but two objects: once a stroke stays unpainted, stroke and object indexes no
  // longer agree, and the stroke's object pointer is the link to use.
  EXPECT_EQ(layer_of(q)->image->objects.size(), 2);
  EXPECT_EQ(q->undo_stack.size(), records);
  EXPECT_EQ(mgr->current_brush(), &user_brush);
}

TEST_F(VectorLayerFile, SaveLoadSaveAndReplayAreReproducible) {
  add_engine();
  // Two live strokes with different brushes, the second given a path too.
  c_brush other;
  other.set_size(6, false);
  other.tip = mgr->find_bitmap_source("leaf", "a");
  colors->current = Rgb(200, 10, 10);
  paint(pic, 20, 40, 30);
  // A live stroke takes the brush and colour that are current when it is painted, so both are
  // switched between the two strokes.
  mgr->set_current_brush(&other, false);
  colors->current = Rgb(10, 10, 200);
  paint(pic, 30, 90, 25);
  // other is a local that dies with this test, while the manager lives until the fixture's
  // destructor, so the manager must not be left pointing at it.
  mgr->set_current_brush(&user_brush, false);
  ASSERT_EQ(layer_of(pic)->pen_strokes.size(), 2);
  c_pen_points* second = layer_of(pic)->pen_strokes[1];
  second->path = new vec::Path;
  // The items get anchors (40, 100), (70, 95), (100, 90) and pressures 0.5, 0.75, 1. All are exact
  // as floats, so saving them again can give identical bytes.
  for (int i = 0; i < 3; i++) {
    auto* item = new vec::c_path_item;
    item->anchor = item->in_handle = item->out_handle = {40.0 + i * 30, 100.0 - i * 5};
    item->anchor_pressure = 0.5 + i * 0.25;
    second->path->items.push_back(item);
  }
  const std::string first = save(pic);

  add_engine();
  Pic* loaded = new_picture(200, 130);
  load(loaded, first);
  ASSERT_EQ(layer_of(loaded)->pen_strokes.size(), 2);
  EXPECT_TRUE(same_bytes(save(loaded), first));
  const std::vector<uint8_t> painted = pixels(loaded);
  // Rules out an empty result; otherwise the pixel comparison below would also pass if nothing had
  // been painted.
  EXPECT_NE(painted, std::vector<uint8_t>(painted.size(), 0));

  // The loaded layer's strokes replayed again on a fresh layer: the same pixels.
  add_engine();
  Pic* again = new_picture(200, 130);
  // The strokes change owner by the swap, and loaded is left with the empty list.
  layer_of(loaded)->pen_strokes.swap(layer_of(again)->pen_strokes);
  // These pointers still refer to objects in the loaded picture's layer; they are cleared so that
  // the replay gives each stroke a new object on this layer.
  for (int i = 0; i < layer_of(again)->pen_strokes.size(); i++) layer_of(again)->pen_strokes[i]->object = nullptr;
  replay_vector_strokes(layer_of(again));
  EXPECT_EQ(pixels(again), painted);
  EXPECT_TRUE(same_bytes(save(again), first));
  EXPECT_TRUE(messages.empty());
}

TEST_F(VectorLayerFile, AFittedPathReadsBackAsTheFileKeepsIt) {
  add_engine();
  paint(pic, 20, 40, 30);
  c_pen_points* stroke = layer_of(pic)->pen_strokes[0];
  stroke->path = vec::make_vec_stroke_path(stroke, 1.0);
  ASSERT_NE(stroke->path, nullptr);
  ASSERT_GE(stroke->path->items.size(), 2);
  const std::string bytes = save(pic);

  add_engine();
  Pic* loaded = new_picture(200, 130);
  load(loaded, bytes);
  ASSERT_EQ(layer_of(loaded)->pen_strokes.size(), 1);
  const vec::Path* back = layer_of(loaded)->pen_strokes[0]->path;
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->items.size(), stroke->path->items.size());
  // The file keeps single-precision values: every field comes back as the
  // float of the fitted one.
  auto f = [](double v) { return double(float(v)); };
  for (int i = 0; i < back->items.size(); i++) {
    SCOPED_TRACE(i);
    const vec::c_path_item& a = *stroke->path->items[i];
    const vec::c_path_item& b = *back->items[i];
    // In each pair x is the fitted point and y the one read back, so y.x below is the read point's
    // horizontal coordinate.
    for (auto [x, y] : {std::pair{a.anchor, b.anchor}, std::pair{a.in_handle, b.in_handle},
                        std::pair{a.out_handle, b.out_handle}}) {
      EXPECT_EQ(y.x, f(x.x));
      EXPECT_EQ(y.y, f(x.y));
    }
    EXPECT_EQ(b.anchor_pressure, f(a.anchor_pressure));
    for (int k = 0; k < 3; k++) EXPECT_EQ(b.pressure_samples[k], f(a.pressure_samples[k]));
    EXPECT_EQ(b.flag, a.flag);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(VectorLayerFile, FilesOnDisk) {
  kvtest::temp_dir dir;
  c_brush brush;
  add_stroke(pic, brush, {{5, 6, 1, 1}}, 0, 0, 0);
  const std::string name = dir.file("strokes.kw");
  EXPECT_EQ(save_vector_layer_file(name, pic, layer_of(pic)), 1);
  EXPECT_TRUE(same_bytes(kvtest::read_file(name), save(pic)));
  // Saving must leave no temporary file beside the finished one.
  EXPECT_EQ(kvtest::save_temp_files(dir.path()), std::vector<std::string>{});
  Pic* back = new_picture(200, 130);
  load_vector_layer_file(name, back, layer_of(back));
  EXPECT_EQ(layer_of(back)->pen_strokes.size(), 1);
  // A file that cannot be opened throws, whereas one that opens but has bad contents is reported
  // through the message or debug log.
  EXPECT_ANY_THROW(load_vector_layer_file(dir.file("missing.kw"), back, layer_of(back)));
  // The fuzzing seed is a whole file too.
  Pic* seed = new_picture(64, 48);
  load_vector_layer_file(kvtest::test_data_dir() + "/kw/two_strokes.kw", seed, layer_of(seed));
  EXPECT_EQ(layer_of(seed)->pen_strokes.size(), 2);
  EXPECT_TRUE(messages.empty());
  EXPECT_ANY_THROW(save_vector_layer_file(dir.file("no/such/folder/x.kw"), pic, layer_of(pic)));
}

}  // namespace
