// Vector strokes with undo: taking a stroke off its layer, painting it again
// through the brush engine while keeping its stroke record, exchanging its
// geometry, and the nearest stroke to a point.
#include <memory>
#include <utility>

#include "base/services.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "picture/undo/vec_records.h"
#include "platform/core/errors.h"

namespace paint {

CBrushEngine* get_cbrush_engine() {
  c_services* services = get_services();
  c_cbrush_engine_source* source = services ? services->find<c_cbrush_engine_source>() : nullptr;
  return source ? source->engine() : nullptr;
}

c_redo_vec_brush::~c_redo_vec_brush() { delete stroke; }

c_undo_vec_brush_transform::~c_undo_vec_brush_transform() { delete holder; }

c_undo_vec_transform3::~c_undo_vec_transform3() {
  if (brush && brush_deleter) brush_deleter(brush);
  delete path;
}

void drop_stroke_object(Layer* layer, c_pen_points* stroke) {
  c_vec_object* object = stroke->object;
  stroke->object = nullptr;
  if (!object) return;
  layer->remove_vec_object(object);
  if (layer->image->current_object == object) layer->image->current_object = nullptr;
  delete object;
}

namespace {

// Sets undo_suspended for its lifetime, and puts the old value back.
class undo_suspension {
public:
  explicit undo_suspension(Pic* picture) : picture_(picture), saved_(picture->undo_suspended) {
    picture->undo_suspended = 1;
  }
  ~undo_suspension() { picture_->undo_suspended = saved_; }
  undo_suspension(const undo_suspension&) = delete;
  undo_suspension& operator=(const undo_suspension&) = delete;

private:
  Pic* picture_;
  uint8_t saved_;
};

// The layer must be current: the engine paints on the current layer and
// hands its recorded stroke and object to it.
void make_layer_current(Pic* picture, Layer* layer) {
  if (!layer) throw_error();
  picture->set_current_layer(layer);
  if (picture->current_layer != layer) throw_error();
}

// Paints the stroke's samples as a new stroke on the current layer with undo
// suspended, and takes back the paint record the engine pushed. Returns that
// record (owned by the caller), whose stroke is the one the engine recorded.
// Throws "error" when the call pushed no paint record, or one without a
// recorded stroke (whose paint is then taken back).
std::unique_ptr<UndoPaintData> paint_stroke_again(Pic* picture, CBrushEngine* engine, void* object,
                                                  c_pen_points* stroke) {
  if (!engine) throw_error();
  const int records = picture->undo_stack.size();
  {
    undo_suspension suspended(picture);
    engine->replay_vec_stroke(picture, object, stroke);
  }
  // Only a record this call pushed is taken off the stack.
  if (picture->undo_stack.size() != records + 1 ||
      !undo_record_as<UndoPaintData>(picture->undo_stack.back()))
    throw_error();
  std::unique_ptr<UndoPaintData> record(static_cast<UndoPaintData*>(picture->pop_undo()));
  if (!record->stroke) {
    std::unique_ptr<UndoData> inverse(picture->apply_undo_record(record.get()));
    throw_error();
  }
  return record;
}

// Deletes the stroke the engine recorded during a repaint, once its object
// has gone to the kept stroke.
void drop_recorded_stroke(Layer* layer, UndoPaintData& record) {
  c_pen_points* recorded = record.stroke;
  record.stroke = nullptr;
  layer->pen_strokes.remove(recorded);
  delete recorded;
}

void swap_geometry(c_pen_points& a, c_pen_points& b) {
  for (int i = 0; i < 4; i++) std::swap(a.bounds[i], b.bounds[i]);
  a.points.swap(b.points);
  a.points2.swap(b.points2);
}

}  // namespace

c_redo_vec_brush* take_vec_stroke_off(Pic* picture, Layer* layer, c_pen_points* stroke) {
  if (!picture || !layer || !stroke) throw_error();
  auto record = std::make_unique<c_redo_vec_brush>(layer, nullptr);
  layer->pen_strokes.remove(stroke);
  drop_stroke_object(layer, stroke);
  record->stroke = stroke;
  return record.release();
}

c_undo_vec_brush* Pic::replay_vec_brush(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) {
  if (!stroke || !engine) throw_error();
  make_layer_current(this, layer);
  std::unique_ptr<UndoPaintData> record = paint_stroke_again(this, engine, nullptr, stroke);
  c_pen_points* recorded = record->stroke;
  stroke->object = recorded->object;
  recorded->object = nullptr;
  swap_geometry(*stroke, *recorded);
  drop_recorded_stroke(layer, *record);
  layer->pen_strokes.push_back(stroke);
  record.reset();
  if (stroke->path) {
    drop_stroke_object(layer, stroke);
    stroke->object = engine->replay_vec_stroke2(this, nullptr, stroke);
    end_stroke();
  }
  return new c_undo_vec_brush(layer, stroke);
}

c_undo_vec_brush_transform* exchange_vec_stroke_geometry(Pic* picture, CBrushEngine* engine, Layer* layer,
                                                         void* object, c_pen_points* stroke,
                                                         c_pen_points* holder) {
  if (!picture || !engine || !stroke || !holder) throw_error();
  make_layer_current(picture, layer);
  drop_stroke_object(layer, stroke);
  std::swap(stroke->object, holder->object);
  swap_geometry(*stroke, *holder);
  std::unique_ptr<UndoPaintData> record = paint_stroke_again(picture, engine, object, stroke);
  stroke->object = record->stroke->object;
  record->stroke->object = nullptr;
  drop_recorded_stroke(layer, *record);
  return new c_undo_vec_brush_transform(layer, holder, stroke);
}

void Pic::redo_vec_brush(Layer* layer, c_pen_points* stroke) {
  set_command(36901, nullptr);
  std::unique_ptr<c_redo_vec_brush> record;
  try {
    record.reset(take_vec_stroke_off(this, layer, stroke));
  } catch (...) {
    set_command(0, nullptr);
    throw;
  }
  push_undo(record.release());
  set_command(0, nullptr);
}

void Pic::transform_vec_brush(CBrushEngine* engine, Layer* layer, void* object, c_pen_points* stroke,
                              c_pen_points* holder) {
  set_command(36900, nullptr);
  std::unique_ptr<c_undo_vec_brush_transform> record;
  try {
    record.reset(exchange_vec_stroke_geometry(this, engine, layer, object, stroke, holder));
  } catch (...) {
    set_command(0, nullptr);
    throw;
  }
  push_undo(record.release());
  set_command(0, nullptr);
}

c_pen_points* Pic::nearest_vec_point(double x, double y) {
  c_pen_points* nearest = nullptr;
  double best = 0;
  for (int i = 0; i < layers->layers.size(); i++) {
    Layer* layer = layers->layers[i];
    if (!layer->visible) continue;
    c_pen_points* stroke = find_nearest_pen_points(layer, x, y);
    if (!stroke) continue;
    // A later layer wins only when strictly nearer, as within a layer.
    const double d = stroke->distance_to(x, y);
    if (!nearest || d < best) {
      nearest = stroke;
      best = d;
    }
  }
  return nearest;
}

c_undo_vec_transform3* Pic::replace_vec_stroke(Layer* layer, c_pen_points* stroke, vec::Path* path,
                                               c_brush* brush, void (*brush_deleter)(c_brush*),
                                               const uint16_t color[3]) {
  CBrushEngine* engine = get_cbrush_engine();
  if (!engine || !layer || !stroke) throw_error();
  auto record = std::make_unique<c_undo_vec_transform3>();
  drop_stroke_object(layer, stroke);
  record->brush = stroke->brush;
  record->brush_deleter = stroke->brush_deleter;
  record->path = stroke->path;
  stroke->brush = brush;
  stroke->brush_deleter = brush_deleter;
  stroke->path = path;
  record->stroke = stroke;
  // A grey stroke's colour is its blue word, kept in all three words so that
  // files carry the same grey in each.
  const int grey = pixel_format::colours == 1;
  for (int i = 0; i < 3; i++) record->color[i] = stroke->color[grey ? 0 : i];
  record->layer = layer;
  set_current_layer(layer);
  for (int i = 0; i < 3; i++) stroke->color[i] = color[grey ? 0 : i];
  stroke->object = engine->replay_vec_stroke2(this, nullptr, stroke);
  invalidate_all();
  return record.release();
}

void Pic::edit_vec_stroke(Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                          void (*brush_deleter)(c_brush*), const uint16_t color[3]) {
  set_command(36900, nullptr);
  std::unique_ptr<c_undo_vec_transform3> record;
  try {
    record.reset(replace_vec_stroke(layer, stroke, path, brush, brush_deleter, color));
  } catch (...) {
    set_command(0, nullptr);
    throw;
  }
  push_undo(record.release());
  set_command(0, nullptr);
}

// Kinds 32 to 35, and kind 5 of a vector stroke.
UndoData* Pic::apply_vec_record(UndoData* record) {
  switch (record->kind) {
    case UndoPaintData::record_kind: {
      auto& r = static_cast<UndoPaintData&>(*record);
      c_redo_vec_brush* inverse = take_vec_stroke_off(this, r.layer, r.stroke);
      end_stroke();
      return inverse;
    }
    case c_undo_vec_brush::record_kind: {
      auto& r = static_cast<c_undo_vec_brush&>(*record);
      return take_vec_stroke_off(this, r.layer, r.stroke);
    }
    case c_redo_vec_brush::record_kind: {
      auto& r = static_cast<c_redo_vec_brush&>(*record);
      c_undo_vec_brush* inverse = replay_vec_brush(get_cbrush_engine(), r.layer, r.stroke);
      r.stroke = nullptr;  // the layer holds it again
      return inverse;
    }
    case c_undo_vec_brush_transform::record_kind: {
      auto& r = static_cast<c_undo_vec_brush_transform&>(*record);
      c_undo_vec_brush_transform* inverse =
          exchange_vec_stroke_geometry(this, get_cbrush_engine(), r.layer, nullptr, r.stroke, r.holder);
      r.holder = nullptr;  // the inverse holds it now
      return inverse;
    }
    case c_undo_vec_transform3::record_kind: {
      auto& r = static_cast<c_undo_vec_transform3&>(*record);
      // Checked before the record gives its path and brush up.
      if (!get_cbrush_engine() || !r.layer || !r.stroke) throw_error();
      vec::Path* path = std::exchange(r.path, nullptr);
      c_brush* brush = std::exchange(r.brush, nullptr);
      return replace_vec_stroke(r.layer, r.stroke, path, brush, r.brush_deleter, r.color);
    }
    default:
      throw_error();
  }
}

}  // namespace paint
