// Pictures for the writer tests, built by code: one small picture that holds
// every feature a layered document keeps, and the comparisons the round trips
// use.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/dib/dib.h"
#include "base/services.h"
#include "base/files/stream.h"
#include "picture/blend_funcs.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/streams.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/blend/blend_func_data.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace doctest {

using namespace paint;

// A deterministic byte per position, so that every channel differs.
inline uint8_t pattern(int x, int y, int salt) { return uint8_t((x * 7 + y * 13 + salt * 31) ^ (x * y)); }

// Gives the layer's tile (col, row) pixels from f (x, y, out BGRA) in canvas
// coordinates (a grey pixel keeps B); past the canvas the tile stays
// transparent, as painting leaves it.
template <class F>
void paint_tile(Layer* layer, int col, int row, F f) {
  t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
  get_tile_mgr()->alloc_tile(tile);
  t_tile_w<64, pixel_bytes> view(tile);
  std::memset(view.data, 0, t_tile<64, pixel_bytes>::raw_size);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      if (layer->picture->contains_point(col * 64 + x, row * 64 + y)) {
        uint8_t bgra[4];
        f(col * 64 + x, row * 64 + y, bgra);
        pixel_format::from_bgra(view.data + (y * 64 + x) * pixel_bytes, bgra);
      }
}

inline void paint_pattern(Layer* layer, int col, int row, int salt) {
  paint_tile(layer, col, row, [salt](int x, int y, uint8_t* p) {
    p[0] = pattern(x, y, salt);
    p[1] = pattern(x, y, salt + 1);
    p[2] = pattern(x, y, salt + 2);
    p[3] = uint8_t(pattern(x, y, salt + 3) | 1);  // never fully transparent
  });
}

// A one-bit or eight-bit layer: its kind, colour and a tile of coverage.
inline void make_kind_layer(Layer* layer, uint8_t kind, uint8_t r, uint8_t g, uint8_t b) {
  layer->pixel_kind = kind;
  layer->kind_color[0] = r;
  layer->kind_color[1] = g;
  layer->kind_color[2] = b;
  Tiles* tiles = layer->image->tiles;
  tiles->set_constant_color(int32_t(kind) | r << 8 | g << 16 | b << 24);
  paint_tile(layer, 1, 0, [&](int x, int y, uint8_t* p) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = kind == pixel_kind_1bit ? ((x + y) % 3 ? 255 : 0) : pattern(x, y, 9);
  });
}

inline AlphaChannel* add_alpha_channel(Pic* pic, const std::string& name, int salt) {
  auto* channel = new AlphaChannel(pic, pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
  channel->name = name;
  pic->channels.push_back(channel);
  ScTiles* grid = channel->tiles.get();
  int row = grid->rows > 1 ? 1 : 0;
  t_tile<64, 1>* tile = grid->tile_at(0, row);
  grid->mgr->alloc_tile(tile);
  for (int i = 0; i < 64 * 64; i++) {
    int x = i % 64, y = row * 64 + i / 64;
    tile->data[i] = pic->contains_point(x, y) ? pattern(x, y, salt) : 0;
  }
  return channel;
}

// 130 × 70 pixels (the last tile column and row partly outside), bottom first:
//  0 "bg"       pixels in tiles (0,0) and (2,1), preserve transparency
//  1 folder end
//  2 "masked"   blend plug-in mode, a mask with pixels (default 0)
//  3 "blank mask" a mask whose grid holds nothing (default 200), pixels
//  4 folder end
//  5 "Ink"      one-bit, red
//  6 "tone"     eight-bit, (1, 2, 3)
//  7 "open"     open folder, pass-through
//  8 "closed"   closed folder
//  9 "clip"     clipped, hidden, "mul ", opacity 128
// 10 "empty"    no pixels at all
// Two alpha channels ("sel" and a Japanese name), 350 dpi, layer 5 current.
inline std::unique_ptr<Pic> make_full_picture(c_blend_func_data* plugin_mode) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 130, 70);
  c_layer_list* list = pic->layers;
  for (int i = 0; i <= 10; i++) list->new_layer(i);
  auto at = [&](int i) { return pic->get_layer(i); };

  at(0)->name = "bg";
  paint_pattern(at(0), 0, 0, 1);
  paint_pattern(at(0), 2, 1, 2);
  at(0)->preserve_transparency = 1;

  for (int i : {1, 4}) {
    at(i)->name = folder_end_name;
    at(i)->kind = layer_kind_folder_end;
  }

  at(2)->name = "masked";
  paint_pattern(at(2), 1, 1, 3);
  at(2)->blend_key = blend_keys::qass;
  at(2)->blend_func = plugin_mode;
  at(2)->mask = new LayerMask(at(2));
  at(2)->mask->fill_value = 0;
  {
    ScTiles* m = at(2)->mask->tiles;
    t_tile<64, 1>* tile = m->tile_at(1, 1);
    m->mgr->alloc_tile(tile);
    // Past the canvas a mask keeps its default, as masking leaves it.
    for (int i = 0; i < 64 * 64; i++)
      tile->data[i] = pic->contains_point(64 + i % 64, 64 + i / 64) ? pattern(i % 64, i / 64, 4) : 0;
  }

  at(3)->name = "blank mask";
  paint_pattern(at(3), 0, 1, 5);
  at(3)->mask = new LayerMask(at(3));
  at(3)->mask->fill_value = 200;

  at(5)->name = "Ink";
  make_kind_layer(at(5), pixel_kind_1bit, 255, 0, 0);
  at(6)->name = "tone";
  make_kind_layer(at(6), pixel_kind_8bit, 1, 2, 3);

  at(7)->name = "open";
  at(7)->kind = layer_kind_open_folder;
  at(7)->blend_key = blend_key("pass");
  at(7)->pass_through = 1;
  at(8)->name = "closed";
  at(8)->kind = layer_kind_closed_folder;

  at(9)->name = "clip";
  paint_pattern(at(9), 2, 0, 6);
  at(9)->group_prev = 1;
  at(9)->visible = 0;
  at(9)->blend_key = blend_keys::mul;
  at(9)->opacity = 128;

  at(10)->name = "empty";

  add_alpha_channel(pic.get(), "sel", 7);
  add_alpha_channel(pic.get(), "アルファ", 8);
  pic->h_res = pic->v_res = 350 << 16;
  pic->current_layer = at(5);
  return pic;
}

// The services a document test needs: raster services, mode flags and a blend
// plug-in list holding one mode, "plug" with the key "xdif".
struct document_services {
  c_services services;
  c_blend_func_data* plugin = nullptr;
  document_services() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    c_blend_funcs* funcs = services.add(std::make_unique<c_blend_funcs>());
    auto mode = std::make_unique<c_blend_func_data>();
    mode->name = "plug";
    mode->key = "xdif";
    plugin = mode.get();
    funcs->records.push_back(std::move(mode));
  }
};

inline std::unique_ptr<c_read_stream> read_stream_of(const std::string& bytes) {
  auto* m = new TMemoryStream;
  m->Write(bytes.data(), int(bytes.size()));
  m->Seek(0, soFromBeginning);
  return std::make_unique<c_read_stream>(m);
}

// Writes through a memory stream and returns the bytes.
template <class F>
std::string write_bytes(F write) {
  auto* m = new TMemoryStream;
  {
    c_write_stream s(m);
    write(&s);
    s.flush();
    return std::string(static_cast<const char*>(m->Memory()), size_t(m->Size()));
  }
}

// Equal byte strings, or where they first differ.
inline ::testing::AssertionResult same_bytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size()
                                       << ", first difference at byte " << i;
}

inline void expect_same_layers(Pic& a, Pic& b) {
  ASSERT_EQ(a.get_layer_count(), b.get_layer_count());
  // A closed folder's pixels are its composed view, which a save composes for
  // its merged image and a reader leaves to the first composition: both
  // pictures are brought to that state.
  a.compose_unwritten();
  b.compose_unwritten();
  for (int i = 0; i < a.get_layer_count(); i++) {
    SCOPED_TRACE("layer " + std::to_string(i));
    Layer* x = a.get_layer(i);
    Layer* y = b.get_layer(i);
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(x->kind, y->kind);
    EXPECT_EQ(x->opacity, y->opacity);
    EXPECT_EQ(x->visible, y->visible);
    EXPECT_EQ(x->preserve_transparency, y->preserve_transparency);
    EXPECT_EQ(x->group_prev, y->group_prev);
    EXPECT_EQ(x->blend_key, y->blend_key);
    EXPECT_EQ(x->blend_func, y->blend_func);
    EXPECT_EQ(x->pass_through, y->pass_through);
    EXPECT_EQ(x->pixel_kind, y->pixel_kind);
    if (x->pixel_kind != pixel_kind_color) {
      EXPECT_EQ(0, std::memcmp(x->kind_color, y->kind_color, 3));
    }
    ASSERT_EQ(x->has_mask(), y->has_mask());
    if (x->has_mask()) {
      EXPECT_EQ(x->mask->fill_value, y->mask->fill_value);
    }
    int differ = 0, mask_differ = 0;
    for (int py = 0; py < a.height; py++)
      for (int px = 0; px < a.width; px++) {
        unsigned char p[4], q[4];
        x->get_pixel(p, px, py);
        y->get_pixel(q, px, py);
        // Colour under alpha 0 is not a pixel anyone sees.
        if (p[3] != q[3] || (p[3] && std::memcmp(p, q, 3) != 0)) differ++;
        if (x->mask_value_at(px, py) != y->mask_value_at(px, py)) mask_differ++;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(mask_differ, 0);
  }
}

inline int channel_byte(AlphaChannel* c, int x, int y) {
  t_tile_r<64, 1> view(c->tiles->tile_at(x / 64, y / 64));
  return view.data ? view.data[(y % 64) * 64 + x % 64] : 0;
}

inline void expect_same_channels(Pic& a, Pic& b, bool names = true) {
  ASSERT_EQ(a.channels.size(), b.channels.size());
  for (int i = 0; i < a.channels.size(); i++) {
    if (names) {
      EXPECT_EQ(a.channels[i]->name, b.channels[i]->name);
    }
    int differ = 0;
    for (int y = 0; y < a.height; y++)
      for (int x = 0; x < a.width; x++)
        if (channel_byte(a.channels[i], x, y) != channel_byte(b.channels[i], x, y)) differ++;
    EXPECT_EQ(differ, 0) << "channel " << i;
  }
}

}  // namespace doctest
