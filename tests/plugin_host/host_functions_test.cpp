// The 48 host functions, called through a block the way a plug-in calls them,
// on one small picture: folders, a mask, every tile form, and two blend
// plug-in modes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/services/color_mgr.h"
#include "base/dib/dib.h"
#include "base/settings/tool_params.h"
#include "picture/blend_funcs.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/ports/plugin_notify.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"
#include "plugin_host/host_api.h"
#include "raster/blend/blend_key.h"
#include "support/edition_scope.h"
#include "../picture/picture_fixture.h"

namespace paint {
namespace {

using tile_type = t_tile<64, pixel_bytes>;

int noop_blend(uint8_t*, const uint8_t*, const uint8_t*, int, int, int, int, int) { return 1; }

// Every layer change a plug-in would hear, with the attribute it names and
// what the layer held at that moment.
struct recording_events : c_plugin_events {
  void layer_changed(int layer_id, int code) override {
    CLayer* layer = find_layer(layer_id);
    changes.push_back({layer_id, code, layer ? static_cast<Layer*>(layer)->opacity : -1});
  }
  void current_layer_changed(int new_id, int) override { current.push_back(new_id); }
  struct change {
    int layer, code, opacity_then;
  };
  std::vector<change> changes;
  std::vector<int> current;
};

// Layers, bottom first: 0 "a" (all tile forms), 1 folder end, 2 "m" (masked,
// inside the folder), 3 folder "f", 4 "top". The picture is 150 × 100: three
// tile columns, two rows.
class HostFunctionsTest : public PictureTest {
protected:
  HostFunctionsTest() {
    services.add(std::make_unique<c_undo_settings>());
    config = services.add(std::make_unique<c_main_config>());
    funcs = services.add(std::make_unique<c_blend_funcs>());
    for (auto [name, key] : {std::pair{"乗算", "mul2"}, std::pair{"X", "xmod"}}) {
      auto record = std::make_unique<c_blend_func_data>();
      record->name = name;
      record->key = key;
      record->blend = noop_blend;
      funcs->records.push_back(std::move(record));
    }
    events = static_cast<recording_events*>(
        services.add<c_plugin_events>(std::unique_ptr<c_plugin_events>(new recording_events)));
    test_hooks().message_box = [this](const message_box_call& call) {
      boxes.push_back(call.text);
      return 1;
    };
    init_plugin_api(&block);

    pic = new_pic(150, 100);
    a = add_layer(*pic, "a");
    end = add_layer(*pic, "end");
    end->kind = layer_kind_folder_end;
    m = add_layer(*pic, "m");
    m->mask = new LayerMask(m);
    folder = add_layer(*pic, "f");
    folder->kind = layer_kind_open_folder;
    top = add_layer(*pic, "top");
    top->opacity = 128;
    pic->rebuild_layer_tree();
    pic->current_layer = top;
    build_tiles();
  }
  ~HostFunctionsTest() override { test_hooks().message_box = nullptr; }

  // (0,0) raw, (1,0) packed, (0,1) one-bit, (1,1) alpha plane, (2,0) packed
  // but corrupt; (2,1) has no block.
  void build_tiles() {
    put_pixel(a, 3, 2, 10, 20, 30, 255);
    for (int y = 0; y < 64; ++y) put_pixel(a, 64 + 5, y, 40, 50, 60, 200);
    a->get_tile(1, 0)->compress();
    tile_type* bits = a->get_tile(0, 1);
    get_tile_mgr()->alloc_tile(bits);
    bits->kind = tile_kind_bits;
    bits->r = 1, bits->g = 2, bits->b = 3;
    std::memset(bits->data, 0, tile_type::bits_size);
    bits->data[0] = 0x80;  // pixel (0, 0) only
    tile_type* alpha = a->get_tile(1, 1);
    get_tile_mgr()->alloc_tile(alpha);
    alpha->kind = tile_kind_alpha;
    alpha->r = 4, alpha->g = 5, alpha->b = 6;
    for (int i = 0; i < tile_type::plane_size; ++i) alpha->data[i] = static_cast<uint8_t>(i);
    put_pixel(a, 128, 0, 0, 0, 0, 0);
    tile_type* corrupt = a->get_tile(2, 0);
    corrupt->compress();
    ASSERT_EQ(corrupt->state, tile_packed);
    for (int i = 0; i < corrupt->size; ++i) corrupt->data[i] = i % 2 ? 1 : 127;  // runs past a plane
  }

  c_main_config* config = nullptr;
  c_blend_funcs* funcs = nullptr;
  recording_events* events = nullptr;
  std::vector<std::string> boxes;
  plugin_interface block{};
  std::unique_ptr<Pic> pic;
  Layer *a = nullptr, *end = nullptr, *m = nullptr, *folder = nullptr, *top = nullptr;
};

// Every function that answers a number, with good ids, bad ids and the
// boundaries of its ranges.
TEST_F(HostFunctionsTest, AnswersOfTheQueryFunctions) {
  const int P = pic->id, bad_pic = 1 << 20;
  auto deleted = new_pic(64, 64);
  const int gone = deleted->id;
  deleted.reset();
  const plugin_interface& b = block;
  struct row {
    const char* what;
    std::function<long long()> call;
    long long want;
  };
  const row rows[] = {
      {"17 live picture", [&] { return b.host_is_pic_id_valid(P); }, 1},
      {"17 negative", [&] { return b.host_is_pic_id_valid(-1); }, 0},
      {"17 past the end", [&] { return b.host_is_pic_id_valid(bad_pic); }, 0},
      {"17 deleted", [&] { return b.host_is_pic_id_valid(gone); }, 0},
      {"18 live layer", [&] { return b.host_is_layer_id_valid(m->id); }, 1},
      {"18 negative", [&] { return b.host_is_layer_id_valid(-5); }, 0},
      {"21 index 0", [&] { return b.host_get_layer_id(P, 0); }, a->id},
      {"21 last index", [&] { return b.host_get_layer_id(P, 4); }, top->id},
      {"21 index = count", [&] { return b.host_get_layer_id(P, 5); }, -1},
      {"21 index -1", [&] { return b.host_get_layer_id(P, -1); }, -1},
      {"21 bad picture", [&] { return b.host_get_layer_id(gone, 0); }, -1},
      {"22 current", [&] { return b.host_get_current_layer_id(P); }, top->id},
      {"22 bad picture", [&] { return b.host_get_current_layer_id(-1); }, -1},
      {"24 no sub-current", [&] { return b.host_get_sub_current_layer_id(P); }, -1},
      {"26 width", [&] { return b.host_get_pic_value(P, 1); }, 150},
      {"26 height", [&] { return b.host_get_pic_value(P, 2); }, 100},
      {"26 tile size", [&] { return b.host_get_pic_value(P, 3); }, 64},
      {"26 columns", [&] { return b.host_get_pic_value(P, 4); }, 3},
      {"26 rows", [&] { return b.host_get_pic_value(P, 5); }, 2},
      {"26 no operation", [&] { return b.host_get_pic_value(P, 6); }, 0},
      {"26 other kind", [&] { return b.host_get_pic_value(P, 7); }, 0},
      {"26 bad picture", [&] { return b.host_get_pic_value(bad_pic, 1); }, 0},
      {"28 column past the grid", [&] { return b.host_get_tile_counter(P, 3, 0); }, 0},
      {"28 row below 0", [&] { return b.host_get_tile_counter(P, 0, -1); }, 0},
      {"29 row past the grid", [&] { return b.host_get_tile_dirty_bits(P, 0, 2); }, 0},
      {"29 bad picture", [&] { return b.host_get_tile_dirty_bits(-1, 0, 0); }, 0},
      {"30 picture of a layer", [&] { return b.host_get_layer_pic_id(m->id); }, P},
      {"30 bad layer", [&] { return b.host_get_layer_pic_id(-1); }, -1},
      {"31 visible", [&] { return b.host_get_layer_param(top->id, 1); }, 1},
      {"31 opacity", [&] { return b.host_get_layer_param(top->id, 2); }, 128},
      {"31 blend key", [&] { return b.host_get_layer_param(top->id, 4); }, int(blend_keys::norm)},
      {"31 group", [&] { return b.host_get_layer_param(top->id, 8); }, 0},
      {"31 folder state", [&] { return b.host_get_layer_param(folder->id, 64); }, 1},
      {"31 other bit", [&] { return b.host_get_layer_param(top->id, 16); }, 0},
      {"31 bad layer", [&] { return b.host_get_layer_param(-1, 2); }, 0},
      {"34 five plus the listed plug-in modes", [&] { return b.host_get_blend_mode_count(0); }, 6},
      {"35 index 0", [&] { return b.host_get_blend_mode_key(0, 0); }, int(blend_key("norm"))},
      {"35 index 4", [&] { return b.host_get_blend_mode_key(0, 4); }, int(blend_key("colr"))},
      {"35 index 5 skips the multiply plug-in", [&] { return b.host_get_blend_mode_key(0, 5); },
       int(blend_key("xmod"))},
      {"35 index 6", [&] { return b.host_get_blend_mode_key(0, 6); }, -1},
      {"35 index -1", [&] { return b.host_get_blend_mode_key(0, -1); }, -1},
      {"44 folder end", [&] { return b.host_get_folder_end_id(folder->id); }, end->id},
      {"44 no folder", [&] { return b.host_get_folder_end_id(m->id); }, -1},
      {"44 bad layer", [&] { return b.host_get_folder_end_id(1 << 20); }, -1},
      {"45 inside the folder", [&] { return b.host_get_parent_folder_id(m->id); }, folder->id},
      {"45 top level", [&] { return b.host_get_parent_folder_id(top->id); }, -1},
      {"45 bad layer", [&] { return b.host_get_parent_folder_id(-1); }, -1},
      {"9 mask grey without colours", [&] { return b.host_get_state(0, 7); }, 255},
      {"9 slot without colours", [&] { return b.host_get_state(1, 7); }, 7},
      {"9 kind 3", [&] { return b.host_get_state(3, 7); }, 7},
      {"9 no active picture", [&] { return b.host_get_state(5, 7); }, 0},
      {"1 missing key", [&] { return b.host_get_config_int("k", 42); }, 42},
      {"1 null key", [&] { return b.host_get_config_int(nullptr, 42); }, 42},
      {"13 no brush", [&] { return static_cast<long long>(b.host_get_brush_param(3, 9.0)); }, 9},
      {"14 width 0", [&] { return b.host_new_pic(0, 10, nullptr); }, -1},
      {"14 too wide", [&] { return b.host_new_pic(40000, 10, nullptr); }, -1},
      {"15 no file", [&] { return b.host_open_pic(nullptr); }, -1},
  };
  for (const row& r : rows) EXPECT_EQ(r.call(), r.want) << r.what;
  EXPECT_EQ(boxes, std::vector<std::string>{"幅が0です"});
}

// The pixel format code tells a plug-in the edition's layer pixels: 1 for
// 4-byte B, G, R, A in the colour editions, 2 for grey and alpha.
TEST_F(HostFunctionsTest, PixelFormatFollowsTheEdition) {
  const struct {
    const c_edition_settings& edition;
    int code;
  } cases[] = {{edition_a_settings, 1}, {edition_b_settings, 1}, {edition_grey_settings, 2}};
  for (const auto& c : cases) {
    kvtest::edition_scope as(c.edition);
    EXPECT_EQ(block.host_get_pixel_format(0), c.code) << c.edition.english_title;
  }
}

// Functions that write into the caller's records and texts.
TEST_F(HostFunctionsTest, RecordsAndTextsAreWrittenWithinTheirBounds) {
  plugin_pic_info pi;
  std::memset(&pi, 0x55, sizeof pi);
  EXPECT_EQ(block.host_get_pic_info(-1, &pi), 0);
  EXPECT_EQ(pi.layer_count, 0x55555555);  // untouched
  EXPECT_EQ(block.host_get_pic_info(pic->id, nullptr), 0);
  pic->name = std::string(600, 'n');
  ASSERT_EQ(block.host_get_pic_info(pic->id, &pi), 1);
  EXPECT_EQ(std::strlen(pi.name), 511u);
  EXPECT_EQ(pi.layer_count, 5);

  plugin_layer_info li{};
  EXPECT_EQ(block.host_get_layer_info(-1, &li), 0);
  ASSERT_EQ(block.host_get_layer_info(m->id, &li), 1);
  EXPECT_STREQ(li.name, "m");
  EXPECT_EQ(li.folder_state, 0);
  EXPECT_EQ(li.has_mask, 1);
  ASSERT_EQ(block.host_get_layer_info(top->id, &li), 1);
  EXPECT_EQ(li.opacity, 128);
  EXPECT_EQ(li.visible, 1);
  EXPECT_EQ(li.has_mask, 0);
  ASSERT_EQ(block.host_get_layer_info(end->id, &li), 1);
  EXPECT_EQ(li.folder_state, 3);

  // Folder texts: kind 3 the program folder, truncated; other kinds empty; a
  // size of 0 or a null buffer writes nothing.
  char text[8];
  std::memset(text, 'x', sizeof text);
  block.host_get_folder(1, text, sizeof text);
  EXPECT_STREQ(text, "");
  block.host_get_folder(3, text, 4);
  EXPECT_EQ(std::string(text), get_kv_dir().substr(0, 3));
  std::memset(text, 'x', sizeof text);
  block.host_get_folder(3, text, 0);
  block.host_get_folder(3, nullptr, 8);
  EXPECT_EQ(text[0], 'x');

  // Blend names from the full table in both languages, "?" for an unknown key.
  struct name_case {
    const char* key;
    bool english;
    int size;
    const char* want;
  };
  const name_case names[] = {
      {"mul ", false, 64, "乗算"},     {"mul ", true, 64, "multiply"}, {"smud", true, 64, "exclusion"},
      {"lbrn", false, 64, "焼き込み（リニア)"}, {"xmod", true, 64, "?"},     {"hLit", true, 5, "hard"},
  };
  for (const name_case& c : names) {
    flags->ui_language_english = c.english;
    char out[64];
    block.host_get_blend_mode_name(0, static_cast<int>(make_blend_key(c.key[0], c.key[1], c.key[2], c.key[3])), out,
                                   c.size);
    EXPECT_STREQ(out, c.want) << c.key;
  }
  char untouched[2] = {'x', 0};
  block.host_get_blend_mode_name(0, int(blend_keys::norm), untouched, 0);
  EXPECT_EQ(untouched[0], 'x');

  // A number whose id would not fit an int names no command: it runs
  // nothing and is neither enabled nor checked.
  int state[2] = {7, 7};
  block.host_exec_command(std::numeric_limits<int>::max());
  block.host_get_command_state(std::numeric_limits<int>::max(), state);
  EXPECT_EQ(state[0] + state[1], 0);

  // Null outs: nothing happens, the pointer comes back.
  block.host_get_command_state(0x10, nullptr);
  EXPECT_EQ(block.host_get_color(nullptr, 0), nullptr);
  EXPECT_EQ(block.host_get_color_hsv(nullptr, 0), nullptr);
  block.host_get_brush_param_info(1, nullptr);
  block.host_get_pic_bitmap(pic->id, 0, nullptr);

  // Bitmaps: a bad id writes nothing; a missing DIB gives zeros but the stride.
  plugin_bitmap_desc desc{reinterpret_cast<const uint8_t*>(1), 9, 9, 33};
  block.host_get_layer_bitmap(-1, &desc);
  EXPECT_EQ(desc.width, 9);
  block.host_get_mask_bitmap(top->id, &desc);
  EXPECT_EQ(desc.bits, nullptr);
  EXPECT_EQ(desc.width, 0);
  EXPECT_EQ(desc.stride, 33);
  pic->create_flat_image();
  block.host_get_pic_bitmap(pic->id, 0, &desc);
  EXPECT_EQ(desc.bits, pic->flat_image->bits);
  EXPECT_EQ(desc.width, 153);
  EXPECT_EQ(desc.stride, pic->flat_image->stride);
  desc.width = 9;
  block.host_get_pic_bitmap(pic->id, 4, &desc);
  EXPECT_EQ(desc.width, 0);
}

// Function 47 over every tile form, outside the grid and with a bad id.
TEST_F(HostFunctionsTest, LayerTilesComeBackInTheRawForm) {
  std::vector<uint8_t> buffer(tile_type::raw_size, 0xEE);
  void* buf = buffer.data();
  auto tile = [&](int col, int row) { return block.host_get_layer_tile(a->id, col, row, buf, 0); };
  auto px = [&](int x, int y) { return buffer.data() + (y * 64 + x) * pixel_bytes; };

  EXPECT_EQ(tile(0, 0), a->get_tile(0, 0)->data);  // raw: the tile's own block
  EXPECT_EQ(tile(2, 1), nullptr);                   // no block
  EXPECT_EQ(tile(3, 0), nullptr);
  EXPECT_EQ(tile(0, -1), nullptr);
  EXPECT_EQ(block.host_get_layer_tile(-1, 0, 0, buf, 0), nullptr);

  ASSERT_EQ(tile(1, 0), buf);  // packed: decoded into the buffer
  EXPECT_EQ(a->get_tile(1, 0)->state, tile_packed);
  EXPECT_EQ(px(5, 9)[pixel_format::alpha], 200);
  EXPECT_EQ(px(6, 9)[pixel_format::alpha], 0);

  ASSERT_EQ(tile(0, 1), buf);  // one bit: the colour, alpha 255 where the bit is set
  uint8_t want[pixel_bytes] = {};
  pixel_format::put_colour(want, 1, 2, 3);
  want[pixel_format::alpha] = 255;
  EXPECT_EQ(std::memcmp(px(0, 0), want, pixel_bytes), 0);
  EXPECT_EQ(px(1, 0)[pixel_format::alpha], 0);

  ASSERT_EQ(tile(1, 1), buf);  // alpha plane: the colour with the plane's alpha
  pixel_format::put_colour(want, 4, 5, 6);
  want[pixel_format::alpha] = 70;
  EXPECT_EQ(std::memcmp(px(6, 1), want, pixel_bytes), 0);

  a->get_tile(0, 1)->kind = tile_kind_full;  // keep the block's owner happy below
  tile_type* empty_bits = m->get_tile(0, 0);
  empty_bits->kind = tile_kind_bits;
  EXPECT_EQ(block.host_get_layer_tile(m->id, 0, 0, buf, 0), nullptr);  // no data
  empty_bits->kind = tile_kind_full;
}

// An operation that throws inside a host function: the plug-in gets the
// failure value and the reason goes to the debug log.
TEST_F(HostFunctionsTest, AFailingOperationAnswersTheFailureValueAndLogs) {
  debug_capture debug;
  std::vector<uint8_t> buffer(tile_type::raw_size);
  EXPECT_EQ(block.host_get_layer_tile(a->id, 2, 0, buffer.data(), 0), nullptr);
  EXPECT_TRUE(debug.contains("get_layer_tile failed"));
}

// Setting layer parameters: each bit reaches its edit; the undoable ones leave
// one record; the plug-ins hear the change before the setter returns.
TEST_F(HostFunctionsTest, LayerParametersGoThroughTheLayerEdits) {
  struct bit_case {
    int bit, value;
    std::function<int()> read;
    int want;
    bool record;
  };
  const uint32_t x_key = blend_key("xmod");
  const bit_case cases[] = {
      {1, 0, [&] { return int(top->visible); }, 0, true},
      {2, 77, [&] { return int(top->opacity); }, 77, true},
      {4, static_cast<int>(x_key), [&] { return top->blend_func == funcs->records[1].get() ? 1 : 0; }, 1, true},
      {8, 1, [&] { return int(top->group_prev); }, 1, true},
      {32, 5, [&] { return int(top->preserve_transparency); }, 1, false},
      {16, 5, [&] { return 0; }, 0, false},
  };
  for (const bit_case& c : cases) {
    const int before = pic->undo_stack.size();
    events->changes.clear();
    block.host_set_layer_param(top->id, c.bit, c.value);
    EXPECT_EQ(c.read(), c.want) << "bit " << c.bit;
    EXPECT_EQ(pic->undo_stack.size() - before, c.record ? 1 : 0) << "bit " << c.bit;
    if (c.record) { EXPECT_FALSE(events->changes.empty()) << "bit " << c.bit; }
  }
  // The opacity the plug-in saw inside the call was already the new one.
  events->changes.clear();
  block.host_set_layer_param(top->id, 2, 90);
  ASSERT_FALSE(events->changes.empty());
  EXPECT_EQ(events->changes[0].layer, top->id);
  EXPECT_EQ(events->changes[0].opacity_then, 90);

  const int records = pic->undo_stack.size();
  block.host_set_layer_param(folder->id, 64, layer_kind_closed_folder);
  EXPECT_EQ(folder->kind, layer_kind_closed_folder);
  EXPECT_EQ(pic->undo_stack.size(), records);
  block.host_set_layer_param(-1, 2, 1);  // bad id: nothing
  EXPECT_EQ(pic->undo_stack.size(), records);

  block.host_set_current_layer(pic->id, m->id);
  EXPECT_EQ(pic->current_layer, m);
  EXPECT_EQ(events->current, std::vector<int>{m->id});
  block.host_set_current_layer(pic->id, -1);
  EXPECT_EQ(pic->current_layer, m);
  block.host_set_sub_current_layer(pic->id, a->id);
  EXPECT_EQ(block.host_get_sub_current_layer_id(pic->id), a->id);
  block.host_set_sub_current_layer(pic->id, -1);
  EXPECT_EQ(block.host_get_sub_current_layer_id(pic->id), -1);
}

// Moves: a layer across the folder, and a folder onto its own child refused.
TEST_F(HostFunctionsTest, MovesKeepAFolderOutOfItself) {
  const int records = pic->undo_stack.size();
  block.host_move_layer_before(folder->id, m->id);
  block.host_move_layer_after(folder->id, end->id);
  EXPECT_EQ(pic->index_of_layer(folder), 3);
  EXPECT_EQ(pic->undo_stack.size(), records);

  block.host_move_layer_after(top->id, a->id);  // just past "a"
  EXPECT_EQ(pic->index_of_layer(top), 1);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  block.host_move_layer_before(top->id, -1);
  EXPECT_EQ(pic->index_of_layer(top), 1);
}

// Colours and settings with their services present.
TEST_F(HostFunctionsTest, ColoursAndSettingsReachTheirServices) {
  block.host_set_config_int("plus_key", -12);
  EXPECT_EQ(config->get_string("plus_key", ""), "-12");
  EXPECT_EQ(block.host_get_config_int("plus_key", 0), -12);

  plugin_rgb rgb{9, 9, 9};
  block.host_set_color(0, 0x332211);  // no colour manager: nothing
  EXPECT_EQ(block.host_get_color(&rgb, 0), &rgb);
  EXPECT_EQ(rgb.r + rgb.g + rgb.b, 0);

  auto* colors = static_cast<ColorMgr*>(services.add<c_color_mgr>(std::make_unique<ColorMgr>()));
  block.host_set_color(1, 0x332211);
  block.host_get_color(&rgb, 1);
  EXPECT_EQ(rgb.r, 0x11);
  EXPECT_EQ(rgb.g, 0x22);
  EXPECT_EQ(rgb.b, 0x33);
  block.host_set_color(2, 0xFFFFFF);  // no such slot: nothing
  block.host_set_color_hsv(0, 120, 255, 255);
  int hsv[3] = {};
  block.host_get_color_hsv(hsv, 0);
  EXPECT_EQ(hsv[0], 120);
  EXPECT_EQ(hsv[1], 255);
  block.host_set_color_state(1, 1);
  EXPECT_EQ(block.host_get_state(1, -1), 1);
  block.host_set_color_state(1, 5);  // ignored by the manager
  EXPECT_EQ(colors->get_color_index(), 1);
  block.host_set_color_state(0, 40);
  EXPECT_EQ(block.host_get_state(0, -1), 40);
  EXPECT_EQ(block.host_get_state(2, -1), 0);
  services.remove<c_color_mgr>();
}

// Selections from a layer's alpha and from its mask, each one undo record.
TEST_F(HostFunctionsTest, SelectionsFollowTheLayerAndItsMask) {
  auto selected = [&](int x, int y) { return int(pic->get_selection_mask()->row(y)[x]); };
  put_pixel(top, 3, 2, 1, 1, 1, 255);
  put_mask_value(m, 7, 7, 90);
  put_pixel(m, 7, 7, 1, 1, 1, 255);
  struct step {
    const char* what;
    std::function<void()> call;
    int at_3_2, at_7_7;
  };
  const step steps[] = {
      {"37 replace", [&] { block.host_select_from_layer(pic->id, top->id, 0); }, 255, 0},
      {"37 add", [&] { block.host_select_from_layer(pic->id, m->id, 1); }, 255, 255},
      {"38 subtract", [&] { block.host_subtract_layer_from_selection(pic->id, top->id); }, 0, 255},
      {"46 mask replaces", [&] { block.host_layer_mask_to_selection(m->id, 0); }, 255, 90},
      {"46 other kind", [&] { block.host_layer_mask_to_selection(m->id, 3); }, 255, 90},
      {"37 bad layer", [&] { block.host_select_from_layer(pic->id, -1, 0); }, 255, 90},
  };
  for (const step& s : steps) {
    s.call();
    EXPECT_EQ(selected(3, 2), s.at_3_2) << s.what;
    EXPECT_EQ(selected(7, 7), s.at_7_7) << s.what;
  }
  EXPECT_EQ(pic->command_id, 0);  // the command scope is closed again
  EXPECT_GE(pic->undo_stack.size(), 4);
}

}  // namespace
}  // namespace paint
