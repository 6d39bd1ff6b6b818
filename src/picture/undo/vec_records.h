// Undo records of vector strokes (kinds 32 to 35). The picture applies them
// (vector_edits/pic_vec.cpp); the stroke they name is the layer's, never the record's,
// except where a comment says otherwise.
#pragma once

#include <cstdint>

#include "picture/undo/undo_data.h"

namespace paint {

class Layer;
class c_brush;
class c_pen_points;
namespace vec {
class Path;
}

// The stroke is on the layer; applying takes it off (kind 33 comes back).
class c_undo_vec_brush : public UndoData {
public:
  static constexpr uint8_t record_kind = 32;
  c_undo_vec_brush(Layer* layer, c_pen_points* stroke) : layer(layer), stroke(stroke) {
    kind = record_kind;
  }

  Layer* layer = nullptr;
  c_pen_points* stroke = nullptr;
};

// The stroke is off the layer and this record is all that holds it: dropping
// the record from a stack deletes the stroke. Applying draws the stroke again
// and clears the pointer, since the layer then owns it.
class c_redo_vec_brush : public UndoData {
public:
  static constexpr uint8_t record_kind = 33;
  c_redo_vec_brush(Layer* layer, c_pen_points* stroke) : layer(layer), stroke(stroke) {
    kind = record_kind;
  }
  ~c_redo_vec_brush() override;

  Layer* layer = nullptr;
  c_pen_points* stroke = nullptr;  // owned until applied
};

// A stroke's geometry exchanged with a holder stroke; applying exchanges them
// back. The record owns the holder, which nothing else refers to.
class c_undo_vec_brush_transform : public UndoData {
public:
  static constexpr uint8_t record_kind = 34;
  c_undo_vec_brush_transform(Layer* layer, c_pen_points* holder, c_pen_points* stroke)
      : layer(layer), holder(holder), stroke(stroke) {
    kind = record_kind;
  }
  ~c_undo_vec_brush_transform() override;

  Layer* layer = nullptr;
  c_pen_points* holder = nullptr;  // owned; the other geometry
  c_pen_points* stroke = nullptr;  // on the layer
};

// A stroke's path, brush and colour before Pic::replace_vec_stroke replaced
// them.
class c_undo_vec_transform3 : public UndoData {
public:
  static constexpr uint8_t record_kind = 35;
  c_undo_vec_transform3() { kind = record_kind; }
  // Deletes the path and the brush it still holds.
  ~c_undo_vec_transform3() override;

  Layer* layer = nullptr;
  c_pen_points* stroke = nullptr;
  vec::Path* path = nullptr;  // owned
  c_brush* brush = nullptr;   // owned through brush_deleter
  void (*brush_deleter)(c_brush*) = nullptr;
  uint16_t color[3] = {0, 0, 0};  // blue, green, red
};

}  // namespace paint
