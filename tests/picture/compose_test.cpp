// Composition of a picture: golden composites of small documents against a
// per-pixel reference written here from the kernels' formulas, the same bytes
// with one thread and with all, the folder and clip caches, and the picture
// passes (recompose, background, loaded picture).
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/dib/dib.h"
#include "base/task_mgr.h"
#include "picture/layer_node.h"
#include "picture/layer_tiles_info.h"
#include "picture/compose/pic_compose.h"
#include "picture/ports/pic_listener.h"
#include "picture/compose/pic_update.h"
#include "picture_fixture.h"
#include "platform/core/sse2_probe.h"
#include "platform/core/test_hooks.h"
#include "raster/blend/blend_modes.h"
#include "picture/dib_cache.h"
#include "picture/undo/undo_paint_data.h"
#include "raster/surface/paper.h"
#include "raster/simd_level.h"

namespace paint {
namespace {

// --- the reference -------------------------------------------------------------
// It works on the flat list with its own reading of the folder rules: pixels
// are read one by one through Layer::get_pixel and the mask lookups, never
// through tiles or the compositor.

struct px {
  int b, g, r, a;
};

int ref_div255(int x) { return (x * 257 + 255) >> 16; }

// B(d, s) per channel for a key; colour mode on whole pixels.
void mode_pixel(uint32_t key, const px& d, const px& s, int out[3]) {
  if (key == blend_keys::colr) {
    const uint8_t dd[3] = {uint8_t(d.b), uint8_t(d.g), uint8_t(d.r)};
    const uint8_t ss[3] = {uint8_t(s.b), uint8_t(s.g), uint8_t(s.r)};
    blend_mode::colr(dd, ss, out);
    return;
  }
  blend_mode_fn f = blend_mode_by_key(key);
  const int dc[3] = {d.b, d.g, d.r}, sc[3] = {s.b, s.g, s.r};
  for (int i = 0; i < 3; i++) out[i] = f ? f(dc[i], sc[i]) : sc[i];
}

// The run family: d = div255(α B(d, s) + d (255 − α)); alpha untouched. The
// grey edition has no colour mode: such a layer paints nothing.
// The normal key takes the plain form d + (((s − d) α 257 + 256) >> 16) where
// the SIMD form is not used: always in the grey edition.
px run_family(uint32_t key, px d, const px& s, int alpha) {
  if (key == blend_keys::colr && !pixel_format::has_colour_mode) return d;
  int m[3];
  mode_pixel(key, d, s, m);
  int* dc[3] = {&d.b, &d.g, &d.r};
  const bool simd_normal = pixel_format::simd_normal && has_sse2() && simd_level > 3;
  if ((key == blend_keys::norm || key == blend_keys::qass) && !simd_normal) {
    for (int i = 0; i < 3; i++) *dc[i] += ((m[i] - *dc[i]) * alpha * 257 + 256) >> 16;
    return d;
  }
  for (int i = 0; i < 3; i++) *dc[i] = ref_div255(alpha * m[i] + *dc[i] * (255 - alpha));
  return d;
}

// The compositing family with a the destination's alpha and b the source's
// (through the opacity): l = 255a + 255b − ab.
px compositing_family(uint32_t key, const px& d, const px& s, int b) {
  if (b == 0) return d;
  if (key == blend_keys::colr && !pixel_format::has_colour_mode) key = blend_keys::norm;
  const int a = d.a;
  const int l = 255 * a + 255 * b - a * b;
  int m[3];
  mode_pixel(key, d, s, m);
  const int dc[3] = {d.b, d.g, d.r}, sc[3] = {s.b, s.g, s.r};
  int out[3];
  for (int i = 0; i < 3; i++) out[i] = (b * (a * m[i] + (255 - a) * sc[i]) + dc[i] * (255 * a - a * b)) / l;
  return px{out[0], out[1], out[2], ref_div255(l)};
}

struct entry {
  Layer* layer;
  int opacity;  // the layer's opacity times the pass-through folders around it
  bool visible;
  bool clip;
  std::vector<entry> children;  // an ordinary folder's level, bottom first
  std::vector<entry> clippers;  // filled when grouping
};

// One level from index i down to the end layer that closes it, bottom first,
// with pass-through folders dissolved into it.
std::vector<entry> read_level(Pic& pic, int& i, int scale, bool visible, bool clip) {
  std::vector<entry> top_first;
  while (i >= 0) {
    Layer* l = pic.get_layer(i);
    i--;
    if (l->is_folder_end()) break;
    const int opacity = scale * l->opacity / 255;
    if (l->is_folder() && l->pass_through) {
      std::vector<entry> inner = read_level(pic, i, opacity, visible && l->visible,
                                            clip || l->group_prev);
      for (auto it = inner.rbegin(); it != inner.rend(); ++it) top_first.push_back(*it);
      continue;
    }
    entry e{l, opacity, visible && l->visible, clip || l->group_prev, {}, {}};
    if (l->is_folder()) e.children = read_level(pic, i, 255, true, false);
    top_first.push_back(e);
  }
  std::vector<entry> bottom_first(top_first.rbegin(), top_first.rend());
  // Group: the bottom entry is a base; clipping entries join the base below.
  std::vector<entry> bases;
  for (entry& e : bottom_first) {
    if (!bases.empty() && e.clip)
      bases.back().clippers.push_back(e);
    else
      bases.push_back(e);
  }
  return bases;
}

px layer_pixel(Layer* l, int x, int y) {
  unsigned char p[4];
  l->get_pixel(p, x, y);
  if (p[3] == 0) return px{0, 0, 0, 0};
  return px{p[2], p[1], p[0], p[3]};
}

// The layer mask as the compositor sees it: a mask tile without pixels shows
// the layer fully unless its fill value is 0.
px apply_mask(Layer* l, px p, int x, int y) {
  if (!l->mask) return p;
  const t_tile<64, 1>* tile = l->mask->tiles->tile_at(x / 64, y / 64);
  int m = l->mask->fill_value ? 255 : 0;
  if (tile && tile->data) m = tile->data[(y % 64) * 64 + x % 64];
  if (!tile || !tile->data) {
    if (m == 0) return px{0, 0, 0, 0};
    return p;
  }
  p.a = ref_div255(p.a * m);
  return p;
}

int through_opacity(int alpha, int opacity) { return alpha * opacity / 255; }

px folder_pixel(const entry& folder, int x, int y);

// A base's pixel before its mask: its own (or its folder's) pixel with the
// clipped layers painted on in the run family.
px source_pixel(const entry& base, int x, int y) {
  px p = base.children.empty() && !base.layer->is_folder() ? layer_pixel(base.layer, x, y)
                                                           : folder_pixel(base, x, y);
  for (const entry& c : base.clippers) {
    if (!c.visible) continue;
    px s = apply_mask(c.layer, layer_pixel(c.layer, x, y), x, y);
    p = run_family(c.layer->blend_key, p, s, through_opacity(s.a, c.opacity));
  }
  return p;
}

px folder_pixel(const entry& folder, int x, int y) {
  px t{0, 0, 0, 0};
  for (const entry& child : folder.children) {
    if (!child.layer->visible) continue;  // folder tiles go by the layer's own flag
    px s = apply_mask(child.layer, source_pixel(child, x, y), x, y);
    t = compositing_family(child.layer->blend_key, t, s, through_opacity(s.a, child.opacity));
  }
  return t;
}

px reference_pixel(Pic& pic, const px& background, int x, int y) {
  int i = pic.get_layer_count() - 1;
  std::vector<entry> top = read_level(pic, i, 255, true, false);
  px d = background;
  for (const entry& e : top) {
    if (!e.visible) continue;
    px s = apply_mask(e.layer, source_pixel(e, x, y), x, y);
    d = run_family(e.layer->blend_key, d, s, through_opacity(s.a, e.opacity));
  }
  return d;
}

// --- fixtures ------------------------------------------------------------------

const uint32_t all_keys[] = {
    blend_keys::norm, blend_keys::lddg, blend_keys::sub,  blend_keys::mul,  blend_keys::scrn,
    blend_keys::over, blend_keys::hlit, blend_keys::vlit, blend_keys::llit, blend_keys::plit,
    blend_keys::div,  blend_keys::idiv, blend_keys::lbrn, blend_keys::dark, blend_keys::lite,
    blend_keys::diff, blend_keys::smud, blend_keys::colr,
};

class ComposeTest : public PictureTest {
public:
  using PictureTest::add_layer;
  using PictureTest::put_mask_value;

  // Random pixels in a rectangle; a quarter transparent, a quarter opaque.
  void paint(Layer* l, std::mt19937& rng, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; y++) {
      for (int x = x0; x < x0 + w; x++) {
        int a = int(rng() % 256);
        const int pick = int(rng() % 4);
        if (pick == 0) continue;
        if (pick == 1) a = 255;
        put_pixel(l, x, y, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(a));
      }
    }
  }

  void paint_mask(Layer* l, std::mt19937& rng, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) put_mask_value(l, x, y, uint8_t(rng()));
  }

  Layer* folder(Pic& pic, const std::string& name, bool pass) {
    Layer* l = add_layer(pic, name);
    l->kind = layer_kind_open_folder;
    if (pass) {
      l->pass_through = 1;
      l->blend_key = blend_key("pass");
    }
    return l;
  }
  Layer* folder_end(Pic& pic) {
    Layer* l = add_layer(pic, folder_end_name);
    l->kind = layer_kind_folder_end;
    return l;
  }

  static px background_of(Pic& pic) {
    t_tile_r<64, pixel_bytes> v(&pic.background);
    uint8_t p[4];
    pixel_format::to_bgra(p, v.data);
    return px{p[0], p[1], p[2], p[3]};
  }

  // Every canvas pixel of the flattened image against the reference.
  void expect_reference(Pic& pic) {
    const px bg = background_of(pic);
    int bad = 0;
    for (int y = 0; y < pic.height; y++) {
      for (int x = 0; x < pic.width; x++) {
        const px want = reference_pixel(pic, bg, x, y);
        const unsigned char* got = pic.flat_image->get_ptr(x + 1, y + 1);
        if (got[0] != want.b || got[1] != want.g || got[2] != want.r) {
          if (bad++ < 5)
            ADD_FAILURE() << "(" << x << ", " << y << ") got " << int(got[0]) << " " << int(got[1])
                          << " " << int(got[2]) << " want " << want.b << " " << want.g << " "
                          << want.r;
        }
      }
    }
    EXPECT_EQ(bad, 0);
  }

  // Recomposes every tile from scratch, folders and clip groups included.
  static void recompose_everything(Pic& pic, c_task_mgr* pool) {
    for (int row = 0; row < pic.tile_rows; row++)
      for (int col = 0; col < pic.tile_cols; col++) pic.mark_layer_tile(nullptr, col, row);
    std::vector<int> tiles;
    for (int i = 0; i < pic.tile_cols * pic.tile_rows; i++) tiles.push_back(i);
    compose_picture_tiles(&pic, tiles, pool);
  }

  static std::vector<unsigned char> flat_bytes(Pic& pic) {
    const c_dib24& d = *pic.flat_image;
    return std::vector<unsigned char>(d.bits, d.bits + size_t(d.stride) * size_t(d.height));
  }
};

TEST_F(ComposeTest, EveryKeyAtTopLevelAndInsideAFolderMatchesTheReference) {
  for (bool in_folder : {false, true}) {
    SCOPED_TRACE(in_folder ? "in a folder" : "top level");
    std::mt19937 rng(7);
    auto pic = new_pic(70, 66);  // 2 × 2 tiles, the last ones partly outside
    Layer* bottom = add_layer(*pic, "bottom");
    paint(bottom, rng, 0, 0, 70, 66);
    if (in_folder) folder_end(*pic);
    for (uint32_t key : all_keys) {
      Layer* l = add_layer(*pic, "k");
      l->blend_key = key;
      l->opacity = uint8_t(key == blend_keys::norm ? 255 : 60 + rng() % 190);
      paint(l, rng, int(rng() % 30), int(rng() % 30), 40, 36);
    }
    if (in_folder) folder(*pic, "f", false)->opacity = 200;
    pic->rebuild_layer_tree();
    recompose_all(pic.get(), 3);
    expect_reference(*pic);
  }
}

TEST_F(ComposeTest, NestedFoldersClippingMasksAndHiddenLayersMatchTheReference) {
  struct doc {
    const char* name;
    std::function<void(ComposeTest&, Pic&, std::mt19937&)> build;
  } docs[] = {
      {"pass-through in ordinary in pass-through",
       [](ComposeTest& t, Pic& p, std::mt19937& rng) {
         t.paint(t.add_layer(p, "a"), rng, 0, 0, 100, 80);
         t.folder_end(p);
         Layer* x = t.add_layer(p, "x");
         x->blend_key = blend_keys::mul;
         t.paint(x, rng, 10, 10, 60, 60);
         t.folder_end(p);
         Layer* y = t.add_layer(p, "y");
         y->opacity = 150;
         y->blend_key = blend_keys::scrn;
         t.paint(y, rng, 30, 0, 70, 50);
         t.folder(p, "inner pass", true)->opacity = 180;
         t.folder(p, "ordinary", false)->opacity = 220;
         Layer* z = t.add_layer(p, "z");
         z->blend_key = blend_keys::over;
         t.paint(z, rng, 0, 40, 90, 40);
         t.folder(p, "outer pass", true)->opacity = 128;
       }},
      {"clipping groups with masks at every level",
       [](ComposeTest& t, Pic& p, std::mt19937& rng) {
         Layer* base = t.add_layer(p, "base");
         t.paint(base, rng, 5, 5, 80, 60);
         t.paint_mask(base, rng, 0, 0, 64, 64);
         Layer* c1 = t.add_layer(p, "c1");
         c1->group_prev = 1;
         c1->blend_key = blend_keys::diff;
         c1->opacity = 170;
         t.paint(c1, rng, 0, 0, 100, 80);
         Layer* c2 = t.add_layer(p, "c2");
         c2->group_prev = 1;
         t.paint(c2, rng, 40, 20, 50, 50);
         t.paint_mask(c2, rng, 64, 0, 36, 64);
         c2->mask->fill_value = 0;  // no mask block: hidden there
         Layer* hidden = t.add_layer(p, "hidden clipper");
         hidden->group_prev = 1;
         hidden->visible = 0;
         t.paint(hidden, rng, 0, 0, 100, 80);
         t.folder_end(p);
         Layer* in = t.add_layer(p, "in");
         t.paint(in, rng, 0, 30, 100, 50);
         Layer* clip_in = t.add_layer(p, "clip in folder");
         clip_in->group_prev = 1;
         clip_in->blend_key = blend_keys::lddg;
         t.paint(clip_in, rng, 20, 20, 50, 60);
         Layer* f = t.folder(p, "folder", false);
         f->blend_key = blend_keys::hlit;
         f->opacity = 200;
         t.paint_mask(f, rng, 0, 0, 100, 64);
       }},
      {"folder tiles whose first painted child has a key, an opacity and a mask",
       [](ComposeTest& t, Pic& p, std::mt19937& rng) {
         t.paint(t.add_layer(p, "under"), rng, 0, 0, 100, 80);
         t.folder_end(p);
         Layer* hidden = t.add_layer(p, "hidden first");
         hidden->visible = 0;
         t.paint(hidden, rng, 0, 0, 100, 80);
         Layer* right = t.add_layer(p, "right only");  // the first child with pixels at the left is the next
         right->blend_key = blend_keys::diff;
         right->opacity = 90;
         t.paint(right, rng, 64, 0, 36, 80);
         Layer* mul = t.add_layer(p, "multiply");
         mul->blend_key = blend_keys::mul;
         mul->opacity = 120;
         t.paint(mul, rng, 0, 0, 100, 80);
         t.paint_mask(mul, rng, 0, 0, 64, 64);
         Layer* scrn = t.add_layer(p, "screen");
         scrn->blend_key = blend_keys::scrn;
         t.paint(scrn, rng, 20, 30, 60, 40);
         t.folder(p, "folder", false)->opacity = 230;
       }},
      {"hidden layers and folders",
       [](ComposeTest& t, Pic& p, std::mt19937& rng) {
         t.paint(t.add_layer(p, "a"), rng, 0, 0, 100, 80);
         Layer* hidden = t.add_layer(p, "hidden");
         hidden->visible = 0;
         t.paint(hidden, rng, 0, 0, 100, 80);
         t.folder_end(p);
         t.folder_end(p);
         t.paint(t.add_layer(p, "inside hidden pass"), rng, 10, 10, 60, 60);
         t.folder(p, "hidden pass", true)->visible = 0;
         t.paint(t.add_layer(p, "beside"), rng, 50, 0, 50, 80);
         t.folder(p, "shown folder", false);
         t.folder_end(p);
         t.paint(t.add_layer(p, "in hidden folder"), rng, 0, 0, 100, 80);
         t.folder(p, "hidden folder", false)->visible = 0;
       }},
      {"a clip group in a hidden pass-through folder inside an ordinary folder",
       [](ComposeTest& t, Pic& p, std::mt19937& rng) {
         t.paint(t.add_layer(p, "under"), rng, 0, 0, 100, 80);
         t.folder_end(p);
         t.folder_end(p);
         t.paint(t.add_layer(p, "base"), rng, 10, 10, 80, 60);
         Layer* over = t.add_layer(p, "clipped");
         over->group_prev = 1;
         over->blend_key = blend_keys::mul;
         t.paint(over, rng, 0, 0, 100, 80);
         t.folder(p, "hidden pass", true)->visible = 0;
         t.folder(p, "folder", false);
       }},
  };
  for (const doc& d : docs) {
    SCOPED_TRACE(d.name);
    std::mt19937 rng(11);
    auto pic = new_pic(100, 80);
    d.build(*this, *pic, rng);
    pic->rebuild_layer_tree();
    recompose_all(pic.get(), 3);
    expect_reference(*pic);
    // One tile at a time through the single-tile path gives the same image.
    const std::vector<unsigned char> batch = flat_bytes(*pic);
    for (int row = 0; row < pic->tile_rows; row++)
      for (int col = 0; col < pic->tile_cols; col++) {
        pic->mark_layer_tile(nullptr, col, row);
        pic->recompose_tile(col, row, 1);
      }
    EXPECT_EQ(flat_bytes(*pic), batch);
  }
}

TEST_F(ComposeTest, OneThreadAndAllThreadsGiveTheSameBytes) {
  std::mt19937 rng(3);
  auto pic = new_pic(640, 400);
  for (int i = 0; i < 14; i++) {
    if (i == 4 || i == 9) folder_end(*pic);
    Layer* l = add_layer(*pic, "l" + std::to_string(i));
    l->blend_key = all_keys[rng() % 18];
    l->opacity = uint8_t(100 + rng() % 156);
    l->group_prev = i % 5 == 3;
    paint(l, rng, int(rng() % 400), int(rng() % 200), 240, 200);
    if (i == 6) folder(*pic, "f1", false)->opacity = 190;
    if (i == 12) folder(*pic, "f2", true);
  }
  pic->rebuild_layer_tree();
  recompose_everything(*pic, nullptr);
  const std::vector<unsigned char> one = flat_bytes(*pic);
  c_task_mgr pool(7);
  for (int round = 0; round < 3; round++) {
    recompose_everything(*pic, &pool);
    EXPECT_EQ(flat_bytes(*pic), one) << round;
  }
  // The pool's free blocks came back to the picture's manager.
  EXPECT_FALSE(pic->tile_mgr->free_raw.empty());

  // Tile updates queued as pool tasks take turns and give the same image.
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) {
      pic->mark_layer_tile(nullptr, col, row);
      if (!queue_pic_update(pic.get(), col, row, 1)) pic->recompose_tile(col, row, 1);
    }
  if (c_task_mgr* shared = get_task_mgr("")) shared->run();
  EXPECT_EQ(flat_bytes(*pic), one);
  EXPECT_EQ(pic->get_tile_info(3, 3)->dirty, 0);
}

// A stroke's end over many tiles converts them on the pool; merged one tile
// at a time (on the calling thread) the same stroke gives the same layer
// bytes, with the layer's transparency kept and not, over tiles with pixels
// and tiles without.
TEST_F(ComposeTest, AStrokeMergedOnThePoolGivesTheBytesOfOneTileAtATime) {
  ASSERT_NE(get_task_mgr("blend"), nullptr);
  for (bool keep_alpha : {false, true}) {
    SCOPED_TRACE(keep_alpha ? "transparency kept" : "plain");
    std::vector<std::vector<uint8_t>> results;
    for (bool whole : {true, false}) {
      std::mt19937 rng(11);
      auto pic = new_pic(640, 384);  // 10 × 6 tiles
      Layer* layer = add_layer(*pic, "l");
      paint(layer, rng, 40, 30, 300, 200);
      layer->preserve_transparency = keep_alpha;
      pic->rebuild_layer_tree();
      pic->set_current_layer(layer);
      UndoPaintData record(pic->tile_mgr, pic->tile_cols, pic->tile_rows, layer);
      for (int row = 0; row < pic->tile_rows; row++)
        for (int col = 0; col < pic->tile_cols; col++) {
          const t_tile<64, pixel_bytes>* now = layer->get_tile(col, row);
          if (!now->data) continue;
          t_tile<64, pixel_bytes>* saved = record.tiles->tile_at(col, row);
          pic->tile_mgr->alloc_tile(saved);
          copy_tile(saved, now);
          record.props->set(col, row, 1);
        }
      pic->pending_paint = &record;
      c_paper* paper = pic->paper;
      paper->ensure_bitmap();
      for (int y = 0; y < pic->height; y++)
        for (int x = 0; x < pic->width; x++) {
          be_pixel& p = paper->paper->at(x, y);
          p = be_pixel{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 0, 0, 0, 0};
        }
      std::vector<std::pair<int, int>> touched;
      for (int row = 0; row < pic->tile_rows; row++)
        for (int col = 0; col < pic->tile_cols; col++)
          if (rng() % 3 != 0) touched.push_back({col, row});
      if (whole) {
        for (auto [col, row] : touched) paper->tiles_info->at(col, row).state = 1;
        merge_paper_into_layer(pic.get());
      } else {
        for (auto [col, row] : touched) {
          paper->tiles_info->at(col, row).state = 1;
          merge_paper_into_layer(pic.get());
        }
      }
      std::vector<uint8_t> bytes;
      for (int row = 0; row < pic->tile_rows; row++)
        for (int col = 0; col < pic->tile_cols; col++) {
          t_tile_r<64, pixel_bytes> view(layer->get_tile(col, row));
          if (view.data) bytes.insert(bytes.end(), view.data, view.data + view.size);
          bytes.push_back(uint8_t(paper->tiles_info->at(col, row).state));
          bytes.push_back(uint8_t(pic->tiles_info->at(col, row).dirty));
        }
      results.push_back(bytes);
      pic->pending_paint = nullptr;
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

// Wide enough that the pool's threads take long runs of neighbouring tiles
// and then ever shorter ones: a tile skipped or composed twice shows in the
// image (poisoned before the pass), the reduced copies made from it, or the
// tile's composite counter.
TEST_F(ComposeTest, APassOnThePoolComposesEachTileOnce) {
  std::mt19937 rng(11);
  auto pic = new_pic(2100, 600);  // 33 × 10 tiles, the last column partly outside
  for (int i = 0; i < 3; i++) {
    Layer* l = add_layer(*pic, "l" + std::to_string(i));
    l->blend_key = all_keys[rng() % 18];
    paint(l, rng, int(rng() % 1500), int(rng() % 300), 600, 300);
  }
  pic->rebuild_layer_tree();
  auto copies = [&] {
    std::vector<std::vector<unsigned char>> out{flat_bytes(*pic)};
    for (c_dib_cache* reduced : {pic->reduced_2, pic->reduced_4, pic->reduced_8}) {
      const c_dib24& d = *reduced->image;
      out.emplace_back(d.bits, d.bits + size_t(d.stride) * size_t(d.height));
    }
    return out;
  };
  auto counters = [&] {
    std::vector<int> out;
    for (int row = 0; row < pic->tile_rows; row++)
      for (int col = 0; col < pic->tile_cols; col++) out.push_back(pic->get_tile_info(col, row)->composite_counter);
    return out;
  };
  const std::vector<int> before = counters();
  recompose_everything(*pic, nullptr);
  const auto one = copies();
  const std::vector<int> after_one = counters();
  for (int y = 0; y < pic->height; y++) std::memset(pic->flat_image->get_ptr(1, y + 1), 0x5a, 3 * size_t(pic->width));

  c_task_mgr pool(7);
  recompose_everything(*pic, &pool);
  const auto pooled = copies();
  for (size_t i = 0; i < one.size(); i++) EXPECT_EQ(pooled[i], one[i]) << "image " << i;
  const std::vector<int> after_pool = counters();
  for (int row = 0, i = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++, i++) {
      EXPECT_EQ(after_pool[i] - after_one[i], after_one[i] - before[i]) << col << ", " << row;
      EXPECT_EQ(pic->get_tile_info(col, row)->dirty, 0) << col << ", " << row;
    }
}

TEST_F(ComposeTest, FolderCachesAreKeptUntilAChildChanges) {
  std::mt19937 rng(5);
  auto pic = new_pic(128, 64);
  folder_end(*pic);
  Layer* child = add_layer(*pic, "child");
  paint(child, rng, 0, 0, 60, 60);  // tile (0, 0) only
  Layer* f = folder(*pic, "f", false);
  Layer* top = add_layer(*pic, "top");
  paint(top, rng, 64, 0, 64, 64);
  pic->rebuild_layer_tree();
  recompose_all(pic.get(), 3);
  // A folder whose children have no pixels at a tile holds no block there.
  EXPECT_NE(f->get_tile(0, 0)->data, nullptr);
  EXPECT_EQ(f->get_tile(1, 0)->data, nullptr);

  // Nothing changed: the folder tile is not written again.
  const int32_t writes = f->get_tile(0, 0)->change_count;
  const int32_t composed = f->tiles_info->at(0, 0).composed_count;
  pic->mark_tile(0, 0);
  pic->recompose_tile(0, 0, 1);
  EXPECT_EQ(f->get_tile(0, 0)->change_count, writes);
  EXPECT_EQ(f->tiles_info->at(0, 0).composed_count, composed);

  // Painting the child marks the folder stale through the node.
  put_pixel(child, 1, 1, 1, 2, 3, 255);
  pic->mark_layer_tile(child, 0, 0);
  pic->recompose_tile(0, 0, 1);
  EXPECT_NE(f->get_tile(0, 0)->change_count, writes);
  expect_reference(*pic);
}

TEST_F(ComposeTest, AnOpacityEditReachesTheCompositeAndUndoesThere) {
  std::mt19937 rng(21);
  auto pic = new_pic(80, 70);
  folder_end(*pic);
  Layer* l = add_layer(*pic, "l");
  paint(l, rng, 0, 0, 80, 70);
  folder(*pic, "pass", true)->opacity = 200;
  pic->rebuild_layer_tree();
  recompose_all(pic.get(), 3);
  pic->layer_edit.set_opacity(l, 90);
  EXPECT_EQ(l->effective_opacity, 90 * 200 / 255);
  EXPECT_EQ(pic->get_tile_info(1, 1)->dirty, 1);
  recompose_all(pic.get(), 1);
  expect_reference(*pic);
  pic->undo();
  EXPECT_EQ(l->effective_opacity, 200);
  recompose_all(pic.get(), 1);
  expect_reference(*pic);
}

TEST_F(ComposeTest, HiddenPassThroughInsideAFolderStillPaintsIntoTheFolder) {
  auto pic = new_pic(64, 64);
  folder_end(*pic);
  folder_end(*pic);
  Layer* inner = add_layer(*pic, "inner");
  put_pixel(inner, 3, 3, 0, 0, 0, 255);
  folder(*pic, "hidden pass", true)->visible = 0;
  folder(*pic, "ordinary", false);
  folder_end(*pic);
  Layer* top_inner = add_layer(*pic, "top inner");
  put_pixel(top_inner, 5, 5, 0, 0, 0, 255);
  folder(*pic, "hidden pass at top", true)->visible = 0;
  pic->rebuild_layer_tree();
  recompose_all(pic.get(), 3);
  EXPECT_EQ(pic->get_flat_pixel(3, 3).r, 0);    // painted through the folder
  EXPECT_EQ(pic->get_flat_pixel(5, 5).r, 255);  // not painted at top level
}

// The red (or grey) byte the flattened image holds at canvas (x, y), composed
// or not (get_flat_pixel composes a stale tile first).
int flat_red(const Pic& pic, int x, int y) { return pic.flat_image->get_ptr(x + 1, y + 1)[2]; }

TEST_F(ComposeTest, RecomposeTileHonoursTheGridAndTheMask) {
  auto pic = new_pic(100, 50);
  Layer* l = add_layer(*pic, "l");
  put_pixel(l, 2, 2, 0, 0, 0, 255);
  pic->rebuild_layer_tree();
  recompose_all(pic.get(), 3);
  pic->mark_layer_tile(l, 0, 0);
  const int before = pic->get_tile_counter(0, 0);
  EXPECT_EQ(flat_red(*pic, 2, 2), 0);
  put_pixel(l, 2, 2, 255, 255, 255, 255);
  pic->recompose_tile(5, 0, 3);
  pic->recompose_tile(-1, 0, 3);
  pic->recompose_tile(0, 0, 2);  // dirty bits are 1
  EXPECT_EQ(pic->get_tile_counter(0, 0), before);
  EXPECT_EQ(flat_red(*pic, 2, 2), 0);
  pic->recompose_tile(0, 0, 1);
  EXPECT_EQ(pic->get_tile_counter(0, 0), before + 1);
  EXPECT_EQ(pic->get_tile_info(0, 0)->dirty, 0);
  EXPECT_EQ(flat_red(*pic, 2, 2), 255);
  EXPECT_EQ(pic->flat_image->width, 103);
  EXPECT_EQ(pic->flat_image->height, 53);
}

// Bringing the picture up to date for a reader outside the redraw composes
// every tile never written or marked since (with its reduced copies), and
// nothing else; a tile a stroke is open on keeps its last composite, since
// its layer tile waits in the pending record, until the stroke ends.
TEST_F(ComposeTest, ComposeUpToDateTakesStaleTilesButNotOneAStrokeHolds) {
  auto pic = new_pic(200, 64);
  Layer* l = add_layer(*pic, "l");
  for (int x : {2, 66, 130}) put_pixel(l, x, 2, 0, 0, 0, 255);
  pic->rebuild_layer_tree();
  pic->mark_all_tiles();
  pic->compose_up_to_date();
  for (int x : {2, 66, 130}) EXPECT_EQ(flat_red(*pic, x, 2), 0) << x;
  EXPECT_EQ(pic->unwritten_tiles.load(), 0);
  // The half copy's pixel (1, 1) is the mean of canvas (2 … 3, 2 … 3), one black.
  EXPECT_EQ(pic->reduced_2->image->get_ptr(1 + 1, 1 + 1)[2], 3 * 255 / 4) << "the copies follow";

  // White now in all three tiles; the first and the third marked, the middle not.
  for (int x : {2, 66, 130}) put_pixel(l, x, 2, 255, 255, 255, 255);
  pic->mark_layer_tile(l, 0, 0);
  pic->mark_layer_tile(l, 2, 0);
  const int untouched = pic->get_tile_counter(1, 0);
  // A stroke on the third tile: its layer tile moves into the pending record.
  pic->current_layer = l;
  pic->begin_paint_operation(nullptr, 2);
  pic->prepare_paper_tile(2, 0);
  pic->compose_up_to_date();
  EXPECT_EQ(flat_red(*pic, 2, 2), 255) << "marked: composed";
  EXPECT_EQ(flat_red(*pic, 66, 2), 0) << "not marked: left alone";
  EXPECT_EQ(pic->get_tile_counter(1, 0), untouched);
  EXPECT_EQ(flat_red(*pic, 130, 2), 0) << "under the open stroke: as last composed";
  pic->abort_operation();
  pic->compose_up_to_date();
  EXPECT_EQ(flat_red(*pic, 130, 2), 255);
}

// The half, quarter and eighth copies follow the composite tile by tile, each
// pixel the 2 × 2 mean of the next larger image: after the loaded picture's
// pass, and after a tile recomposed on its own (the views far out of zoom draw
// from these copies, so a stale one shows an old picture).
TEST_F(ComposeTest, ReducedCopiesFollowEveryComposedTile) {
  std::mt19937 rng(21);
  const int w = 203, h = 150;  // partial tiles at the right and the bottom
  auto pic = new_pic(w, h);
  Layer* l = add_layer(*pic, "l");
  paint(l, rng, 0, 0, w, h);
  auto expect_means = [&](const char* when) {
    const c_dib24* source = pic->flat_image;
    for (c_dib_cache* reduced : {pic->reduced_2, pic->reduced_4, pic->reduced_8}) {
      const int f = reduced->factor, round = f == 2 ? 1 : 3;
      int wrong = 0;
      for (int y = 0; y < (h + round) / f; y++)
        for (int x = 0; x < (w + round) / f; x++) {
          const uint8_t* a = source->get_ptr(2 * x + 1, 2 * y + 1);
          const uint8_t* b = source->get_ptr(2 * x + 1, 2 * y + 2);
          const uint8_t* d = reduced->image->get_ptr(x + 1, y + 1);
          for (int c = 0; c < 3; c++) wrong += d[c] != ((a[c] + a[c + 3] + b[c] + b[c + 3]) >> 2);
        }
      EXPECT_EQ(wrong, 0) << when << ", 1/" << f;
      source = reduced->image.get();
    }
  };
  compose_loaded_picture(pic.get());
  expect_means("loaded");
  paint(l, rng, 64, 64, 64, 64);
  pic->mark_layer_tile(l, 1, 1);
  pic->recompose_tile(1, 1, 1);
  expect_means("one tile recomposed");
}

struct invalidation_listener : PicListener {
  invalidation_listener() : PicListener("inv") {}
  void picture_invalidated() override { count++; }
  int count = 0;
};

TEST_F(ComposeTest, BackgroundColourMarksEveryTileForTheViews) {
  auto pic = new_pic(130, 70);
  add_layer(*pic, "l");
  pic->compose_unwritten();  // white, as a view would have shown it
  std::vector<int> counters;
  for (int i = 0; i < pic->tile_cols * pic->tile_rows; i++)
    counters.push_back(pic->tiles_info->records[i].composite_counter);
  pic->set_background_color(Rgb(10, 20, 30));
  for (int i = 0; i < pic->tile_cols * pic->tile_rows; i++) {
    EXPECT_EQ(pic->tiles_info->records[i].dirty, 1) << i;  // not recomposed yet
    EXPECT_NE(pic->tiles_info->records[i].composite_counter, counters[i]) << i;
  }
  EXPECT_EQ(flat_red(*pic, 0, 0), 255);
  invalidation_listener listener;
  pic->add_listener(&listener);
  recompose_all(pic.get(), 1);
  const Rgb corner = pic->get_flat_pixel(129, 69);
  // A grey background takes the colour's luminance, (77·10 + 150·20 + 29·30) >> 8.
  const bool grey = pixel_format::colours == 1;
  EXPECT_EQ(corner.r, grey ? 18 : 10);
  EXPECT_EQ(corner.g, grey ? 18 : 20);
  EXPECT_EQ(corner.b, grey ? 18 : 30);
  pic->invalidate_all();
  EXPECT_EQ(listener.count, 1);
  pic->remove_listener(&listener);
}

// A new picture's flattened image and reduced copies are not filled ahead:
// each tile is written by its first composition, and whoever reads composes
// first what it reads, so a reader sees the picture as composed, never fresh
// memory. A new canvas size starts over.
TEST_F(ComposeTest, ImagesAreWrittenByEachTilesFirstComposition) {
  std::mt19937 rng(31);
  auto pic = new_pic(130, 70);  // 3 × 2 tiles
  Layer* l = add_layer(*pic, "l");
  paint(l, rng, 0, 0, 130, 70);
  ASSERT_EQ(pic->unwritten_tiles.load(), 6);

  // One pixel composes its tile alone.
  const Rgb one = pic->get_flat_pixel(100, 10);
  EXPECT_EQ(pic->unwritten_tiles.load(), 5);
  EXPECT_TRUE(pic->get_tile_info(1, 0)->written);
  EXPECT_FALSE(pic->get_tile_info(0, 0)->written);
  // A rectangle: the tiles it meets, clipped to the canvas.
  pic->compose_unwritten(-50, 60, 70, 500);  // tiles (0, 0), (1, 0), (0, 1), (1, 1)
  EXPECT_EQ(pic->unwritten_tiles.load(), 2);
  pic->compose_unwritten();
  EXPECT_EQ(pic->unwritten_tiles.load(), 0);
  expect_reference(*pic);
  const unsigned char* at = pic->flat_image->get_ptr(101, 11);
  EXPECT_EQ(one.b, at[0]);
  EXPECT_EQ(one.r, at[2]);
  // Every pixel inside the half copy's frame follows the image.
  const c_dib24& half = *pic->reduced_2->image;
  int bad = 0;
  for (int y = 0; y < pic->height / 2; y++)
    for (int x = 0; x < pic->width / 2; x++)
      for (int c = 0; c < 3; c++) {
        const unsigned char* a = pic->flat_image->get_ptr(2 * x + 1, 2 * y + 1) + c;
        const unsigned char* b = pic->flat_image->get_ptr(2 * x + 1, 2 * y + 2) + c;
        bad += half.get_ptr(x + 1, y + 1)[c] != ((a[0] + a[3] + b[0] + b[3]) >> 2);
      }
  EXPECT_EQ(bad, 0);

  // A wider canvas: new images, every tile unwritten again.
  ASSERT_TRUE(pic->add_margins(0, 0, 70, 0));  // 200 × 70: 4 × 2 tiles
  EXPECT_EQ(pic->unwritten_tiles.load(), 8);
  pic->compose_unwritten();
  expect_reference(*pic);
}

TEST_F(ComposeTest, LoadedPicturePassLogsItsTimeAndWritesTheImage) {
  scoped_test_hooks hooks;
  std::vector<std::string> lines;
  test_hooks().debug_sink = [&](std::string_view text) { lines.emplace_back(text); };
  std::mt19937 rng(9);
  auto pic = new_pic(90, 70);
  Layer* l = add_layer(*pic, "l");
  paint(l, rng, 0, 0, 90, 70);
  const int ms = compose_loaded_picture(pic.get());
  EXPECT_GE(ms, 0);
  bool logged = false;
  for (const std::string& line : lines) logged |= line.rfind("blend time:", 0) == 0;
  EXPECT_TRUE(logged);
  expect_reference(*pic);
}

// Asked between its slices (an open's Cancel), the first composition of an
// opened picture asks by the work it does, some 256 tiles of one layer at a
// time: a canvas under three full layers is asked about three times as often
// as under one, and comes out as composed whole.
TEST_F(ComposeTest, LoadedPictureAsksByTheLayersItComposes) {
  for (int layers : {1, 3}) {
    SCOPED_TRACE(std::to_string(layers) + " layers");
    auto pic = new_pic(1024, 1024);  // 256 tiles
    for (int n = 0; n < layers; n++) {
      Layer* l = add_layer(*pic, "l" + std::to_string(n));
      for (int row = 0; row < 16; row++)
        for (int col = 0; col < 16; col++)
          put_pixel(l, col * 64 + n, row * 64 + 7, 40, uint8_t(col), uint8_t(row), 255);
    }
    int asks = 0;
    compose_loaded_picture(pic.get(), [&asks] { asks++; });
    // Two passes, each asking at least once for every 256 tiles of one layer;
    // a look over the tiles first.
    EXPECT_GE(asks, 2 * layers);
    EXPECT_LE(asks, 2 * layers + 2);
    expect_reference(*pic);
  }
}

TEST_F(ComposeTest, ShowCurrentOnlyPaintsTheCurrentLayerAlone) {
  auto pic = new_pic(64, 64);
  Layer* a = add_layer(*pic, "a");
  Layer* b = add_layer(*pic, "b");
  put_pixel(a, 1, 1, 0, 0, 0, 255);
  put_pixel(b, 2, 2, 0, 0, 0, 255);
  pic->set_current_layer(a);
  pic->set_show_current_layer_only(true);
  // Marked tiles wait for the views' pass (mask 1).
  recompose_all(pic.get(), 1);
  EXPECT_EQ(pic->get_flat_pixel(1, 1).r, 0);
  EXPECT_EQ(pic->get_flat_pixel(2, 2).r, 255);
  pic->set_current_layer(b);
  recompose_all(pic.get(), 1);
  EXPECT_EQ(pic->get_flat_pixel(1, 1).r, 255);
  EXPECT_EQ(pic->get_flat_pixel(2, 2).r, 0);
}

// A composited row reaches the 24-bit image pixel for pixel, a grey in all
// three bytes; columns outside the picture are skipped and the frame stays.
TEST_F(ComposeTest, CompositeRowsReachTheImageClippedToTheCanvas) {
  struct row_case {
    int x, width;
  } cases[] = {{60, 66}, {0, 70}, {-5, 66}, {0, 13}, {-60, 66}};
  for (const row_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " in " + std::to_string(c.width));
    auto pic = new_pic(c.width, 4);
    uint8_t row[64 * pixel_bytes];
    for (int i = 0; i < 64; i++) {
      pixel_format::put_colour(row + i * pixel_bytes, uint8_t(3 * i + 1), uint8_t(5 * i + 2), uint8_t(7 * i + 3));
      row[i * pixel_bytes + pixel_format::alpha] = 200;  // alpha is not written
    }
    const std::vector<unsigned char> before = flat_bytes(*pic);
    write_tile_row(pic->flat_image, c.x, 1, pic->width, pic->height, row);
    const int from = std::max(c.x, 0), to = std::min(c.width, c.x + 64);
    for (int x = -1; x <= c.width + 1; x++) {
      const unsigned char* p = pic->flat_image->get_ptr(x + 1, 2);
      if (x < from || x >= to) {
        const size_t at = size_t(p - pic->flat_image->bits);
        EXPECT_TRUE(std::equal(p, p + 3, before.begin() + at)) << x;
        continue;
      }
      uint8_t want[4];
      pixel_format::to_bgra(want, row + (x - c.x) * pixel_bytes);
      EXPECT_EQ(int(p[0]), want[0]) << x;
      EXPECT_EQ(int(p[1]), want[1]) << x;
      EXPECT_EQ(int(p[2]), want[2]) << x;
    }
  }
}

// A "colr" layer: in the grey edition it paints nothing at the top of the tree
// and composites as normal inside a folder; its key stays on the layer.
TEST_F(ComposeTest, ColourKeyLayerFollowsTheFormat) {
  auto pic = new_pic(64, 64);
  Layer* bottom = add_layer(*pic, "bottom");
  put_pixel(bottom, 1, 1, 200, 200, 200, 255);
  put_pixel(bottom, 2, 2, 200, 200, 200, 255);
  Layer* top = add_layer(*pic, "top");
  top->blend_key = blend_keys::colr;
  put_pixel(top, 1, 1, 40, 40, 40, 255);
  folder_end(*pic);
  Layer* inner = add_layer(*pic, "inner");
  inner->blend_key = blend_keys::colr;
  put_pixel(inner, 2, 2, 40, 40, 40, 255);
  folder(*pic, "f", false);
  pic->rebuild_layer_tree();
  recompose_all(pic.get(), 3);
  expect_reference(*pic);
  if constexpr (!pixel_format::has_colour_mode) {
    EXPECT_EQ(pic->get_flat_pixel(1, 1).r, 200);  // nothing painted
    EXPECT_EQ(pic->get_flat_pixel(2, 2).r, 40);   // normal in the folder tile
    EXPECT_EQ(top->blend_key, blend_keys::colr);
  }
}

}  // namespace
}  // namespace paint
