// A picture with a moved selection, made in the running program as a user
// makes it: a new picture, a new layer (Ctrl+Shift+N), a thick stroke on it,
// the rectangle selection over the stroke's left half and the space below it,
// and the move tool dragged 200 canvas pixels down. The selection floats
// afterwards: its pixels are lifted out of the layer and shown 200 pixels
// lower, still inside the selection.
//
// For a program test's scenario (program_run.h); the canvas points are
// turned into the active canvas window's pixels through its view.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/gui/gui_test_util.h"
#include "app/app_access.h"
#include "base/ids/cmd_ids.h"
#include "base/math/point.h"
#include "brush/record/brush.h"
#include "canvas/canvas_view.h"
#include "commands/execute_command.h"
#include "picture/image_object.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "program_run.h"
#include "raster/blend/blend_key.h"
#include "raster/tiles/tile_view.h"

namespace kvtest {

// A press at `from`, moves to `to` in steps, and the release there: canvas
// points of the active view, with the left button.
inline void canvas_drag(paint::c_dpoint from, paint::c_dpoint to, int steps = 8) {
  paint::CanvasView* cv = active_canvas_view();
  ASSERT_NE(cv, nullptr);
  HWND h = active_canvas_handle();
  auto at = [&](double t) {
    const paint::c_dpoint c{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    const paint::c_dpoint w = cv->canvas_to_view(c.x, c.y);
    return QPoint(int(w.x + 0.5), int(w.y + 0.5));
  };
  const QPoint a = at(0);
  mouse(h, QEvent::MouseButtonPress, a.x(), a.y(), Qt::LeftButton, Qt::LeftButton);
  pump();
  for (int i = 1; i <= steps; ++i) {
    const QPoint p = at(double(i) / steps);
    mouse(h, QEvent::MouseMove, p.x(), p.y(), Qt::NoButton, Qt::LeftButton);
    pump();
  }
  const QPoint b = at(1);
  mouse(h, QEvent::MouseButtonRelease, b.x(), b.y(), Qt::LeftButton, Qt::NoButton);
  pump();
}

// What is lifted: the stroke's layer, or an ordinary folder holding it.
enum class lifted { layer, folder };

struct moved_selection_options {
  lifted what = lifted::layer;
  // The command that makes the stroke's layer (a one-bit layer, say).
  int new_layer = paint::cmd::layer_new;
  // The selection is also copied to the lifted layer's mask before the move.
  bool masked = false;
};

struct moved_selection {
  paint::Pic* pic = nullptr;
  paint::Layer* layer = nullptr;   // the layer the stroke is on
  paint::Layer* folder = nullptr;  // the folder holding it, when one is lifted
  // The stroke runs along y = stroke_y from x = 100 to x = 500, 40 pixels
  // thick; the selection covers x < 300 of it and y < 480; the drag moves
  // the selected part by `drop`.
  static constexpr int stroke_y = 200, drop = 200;
};

// Every byte of the layer's tiles, empty tiles as nothing.
inline std::vector<uint8_t> layer_bytes(paint::Pic* pic, paint::Layer* layer) {
  std::vector<uint8_t> out;
  for (int i = 0; i < pic->tile_cols * pic->tile_rows; ++i) {
    paint::t_tile_r<64, paint::pixel_bytes> v(&layer->image->tiles->tiles[i]);
    if (v.data) out.insert(out.end(), v.data, v.data + v.size);
  }
  return out;
}

// The alpha of the layer's pixel at canvas (x, y).
inline int alpha_at(paint::Layer* layer, int x, int y) {
  unsigned char p[4] = {};  // R, G, B, A (a grey pixel's grey in all three)
  layer->get_pixel(p, x, y);
  return p[3];
}

// Lets the program's idle steps run until they are done (at most `rounds`):
// the views compose what they show, as they do between a user's gestures.
inline void idle(int rounds = 50) {
  bool done = false;
  for (int i = 0; i < rounds && !done; ++i) {
    done = true;
    if (::Application->OnIdle) ::Application->OnIdle(::Application, done);
  }
}

// Makes the picture with a moved selection in a new picture of the last
// size (800 x 800 for a new user), as described at the top.
inline moved_selection make_moved_selection(const moved_selection_options& o = {}) {
  using namespace paint;
  moved_selection m;
  execute_command(cmd::file_new_with_last_size);
  m.pic = get_active_pic();
  if (!m.pic) {
    ADD_FAILURE() << "no new picture";
    return m;
  }
  // The whole canvas in the window (Home), so every point of the gestures is
  // on it.
  execute_command(cmd::view_fit_to_window);
  idle();
  execute_command(o.new_layer);
  m.layer = m.pic->get_current_layer();
  execute_command(cmd::tool_brush);
  if (c_brush* brush = get_current_brush()) brush->set_size(40, true);
  canvas_drag({100, moved_selection::stroke_y}, {500, moved_selection::stroke_y}, 16);
  EXPECT_GT(alpha_at(m.layer, 200, moved_selection::stroke_y), 200) << "the stroke was painted";
  if (o.what == lifted::folder) {
    // A new folder above the layer, and the layer moved up into it.
    execute_command(cmd::layer_new_folder);
    m.folder = m.pic->get_current_layer();
    // A new folder passes its layers through; one in the normal blend moves
    // with the move tool.
    m.pic->layer_edit.set_blend_mode(m.folder, blend_keys::norm, nullptr);
    execute_command(cmd::layer_select_below);
    EXPECT_EQ(m.pic->get_current_layer(), m.layer);
    execute_command(cmd::layer_move_up);
    EXPECT_EQ(m.layer->parent, m.folder) << "the layer is inside the folder";
    execute_command(cmd::layer_select_above);
    EXPECT_EQ(m.pic->get_current_layer(), m.folder);
  }
  // The selection reaches down past where the drag takes the pixels, so
  // that they float inside it.
  execute_command(cmd::tool_rect_select);
  canvas_drag({60, 140}, {300, 480});
  EXPECT_TRUE(m.pic->has_selection) << "the rectangle selected";
  if (o.masked) execute_command(cmd::layer_selection_to_mask);
  idle();
  execute_command(cmd::tool_move);
  canvas_drag({200, 200}, {200, 200 + moved_selection::drop});
  EXPECT_NE(m.pic->floating, nullptr) << "the selection floats";
  return m;
}

}  // namespace kvtest
