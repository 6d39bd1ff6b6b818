/*
 * Saves the pen strokes of one layer and loads them back, scaled to the target canvas.
 * save_vector_layer writes each stroke's brush against the one before it, and read_strokes
 * rebuilds the brushes along the same chain, so strokes must be read in file order. The write and
 * read functions form pairs that must agree on every field, because most fields carry no marker of
 * their own. Loaded strokes stay in a local vector until the whole input is read; then
 * load_vector_layer hands them to the layer and has them replayed. A refusal travels as
 * refused_file and damage as kv_error, both caught there.
 */
#include "formats/vector_layer_file.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/debug_log.h"
#include "base/settings/save_options.h"
#include "base/files/stream.h"
#include "base/files/write_stream_temp.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "formats/psd_form.h"
#include "formats/vector_replay.h"
#include "picture/cpicture.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"
#include "platform/core/errors.h"
#include "platform/core/legacy_text.h"
#include "platform/core/streams.h"

namespace paint {

namespace {

// Thrown for a file this reader does not take, as opposed to one that is
// damaged: nothing changes and only a debug line tells.
struct refused_file {
  // Each throw passes a string literal, so the pointer stays valid and nobody frees it.
  const char* why;
};

// Record sizes the counts are checked with before anything is allocated.
constexpr int point_record_size = 3 * 4 + 1;
// Six coordinates, the anchor pressure and the pressure samples make the ten floats, then comes
// the flag byte: 41 bytes. Keep it in step with write_vec_path; a value above the real size would
// reject good files.
constexpr int path_item_size = 10 * 4 + 1;
// Two empty point lists, the colour, a brush record of only its end tag and
// two source entries, and no path.
constexpr int min_stroke_size = 4 + 4 + 3 * 2 + 3 + 1;

// These tags share one byte with the numeric and string parameter ids. A parameter id must not
// equal one of them, as the reader tests these first and would take the value for the wrong
// setting.
constexpr uint8_t tag_size = 1;
constexpr uint8_t tag_blend_mode = 8;
constexpr uint8_t tag_pressure_mode = 10;
constexpr uint8_t tag_antialias = 11;
constexpr uint8_t tag_mix_mode = 15;
constexpr uint8_t tag_end = 255;

// Tip and texture entries.
constexpr signed char source_same = 0;
// Only this entry is followed by data, the source's name and folder.
constexpr signed char source_named = 1;
constexpr signed char source_none = -1;

const char* const newer_version_message =
    "ファイルを読み込めません。新しいバージョンにバージョンアップしてください。";
const char* const load_error_message = "読み込みエラー";

std::string read_text(c_read_stream* s) { return decode_legacy_text(s->read_string()); }

double read_finite_float(c_read_stream* s) {
  const float v = s->read_float();
  // NaN and infinity have a normal length, so no count check finds them. The throw gives up the
  // whole load before the layer is touched.
  if (!std::isfinite(v)) throw refused_file{"a non-finite value"};
  return v;
}

// ---- points ----

void write_pen_point(c_write_stream* s, const c_pen_point& p) {
  s->write_float(float(p.x));
  s->write_float(float(p.y));
  s->write_float(float(p.pressure));
  s->write_byte(uint8_t(p.value & 0xFF));
}

std::unique_ptr<c_pen_point> read_pen_point(c_read_stream* s, double sx, double sy) {
  // Each value is read in its own statement because the order in which call arguments are
  // evaluated is not fixed. Only the position is scaled; pressure does not depend on the canvas
  // size.
  const double x = read_finite_float(s) * sx;
  const double y = read_finite_float(s) * sy;
  const double pressure = read_finite_float(s);
  auto p = std::make_unique<c_pen_point>(x, y, pressure, 0);
  // Any non-zero byte becomes 1, so a stored 5 loads as 1.
  p->value = s->read_byte() != 0 ? 1 : 0;
  return p;
}

void write_points(c_write_stream* s, const ptrvector<c_pen_point>& list) {
  int n = 0;
  // Null entries are left out of the count just as the loop below skips them; a mismatch would
  // make the reader take later fields for points.
  for (int i = 0; i < list.size(); i++) n += list[i] != nullptr;
  s->write_int(n);
  for (int i = 0; i < list.size(); i++)
    if (const c_pen_point* p = list[i]) write_pen_point(s, *p);
}

void read_points(c_read_stream* s, ptrvector<c_pen_point>& list, double sx, double sy) {
  const int n = s->read_int();
  // A point takes 13 bytes, so with 130 bytes left a count above 10 fails here.
  s->check_count(n, point_record_size);
  for (int i = 0; i < n; i++) {
    std::unique_ptr<c_pen_point> p = read_pen_point(s, sx, sy);
    // The list gets the pointer before p lets go of it, so if push_back throws, p still frees the
    // point.
    list.push_back(p.get());
    p.release();
  }
}

// ---- path ----

void write_vec_path(c_write_stream* s, const vec::Path& path) {
  int n = 0;
  for (int i = 0; i < path.items.size(); i++) n += path.items[i] != nullptr;
  s->write_int(n);
  for (int i = 0; i < path.items.size(); i++) {
    const vec::c_path_item* item = path.items[i];
    if (!item) continue;
    // The order anchor, in handle, out handle is repeated in read_vec_path; change both together.
    for (const c_path_point& p : {item->anchor, item->in_handle, item->out_handle}) {
      s->write_float(float(p.x));
      s->write_float(float(p.y));
    }
    s->write_float(float(item->anchor_pressure));
    for (double v : item->pressure_samples) s->write_float(float(v));
    s->write_byte(item->flag);
  }
}

std::unique_ptr<vec::Path> read_vec_path(c_read_stream* s, double sx, double sy) {
  auto path = std::make_unique<vec::Path>();
  const int n = s->read_int();
  s->check_count(n, path_item_size);
  for (int i = 0; i < n; i++) {
    auto item = std::make_unique<vec::c_path_item>();
    for (c_path_point* p : {&item->anchor, &item->in_handle, &item->out_handle}) {
      // The handles take the same factors as the anchor, so the curve stretches as a whole with
      // the canvas.
      p->x = read_finite_float(s) * sx;
      p->y = read_finite_float(s) * sy;
    }
    item->anchor_pressure = read_finite_float(s);
    for (double& v : item->pressure_samples) v = read_finite_float(s);
    // Kept as the full byte, unlike a pen point's flag, which is reduced to 0 or 1.
    item->flag = s->read_byte();
    path->items.push_back(item.get());
    item.release();
  }
  return path;
}

// ---- brush ----

template <class T>
void write_source(c_write_stream* s, const T* source, const T* previous_source, bool has_previous) {
  // Tested before the null case, so a brush without a source after another without one writes
  // source_same. has_previous stops the first stroke from doing that: its null source would equal
  // the null passed for previous_source, though there is nothing to copy from.
  if (has_previous && source == previous_source) {
    s->write_char(source_same);
  } else if (source) {
    s->write_char(source_named);
    s->write_string(source->name);
    s->write_string(source->folder);
  } else {
    s->write_char(source_none);
  }
}

// The settings that differ from the previous brush, every numeric parameter,
// the end tag, then the tip and the texture.
void write_stroke_brush(c_write_stream* s, const c_brush& b, const c_brush* previous) {
  const c_brush* p = previous;
  // Without a previous brush every setting is written, so the first stroke carries a full set that
  // later ones build on.
  if (!p || b.size != p->size) {
    s->write_byte(tag_size);
    s->write_float(float(b.size));
  }
  if (!p || b.blend_mode != p->blend_mode) {
    s->write_byte(tag_blend_mode);
    s->write_string(b.blend_mode);
  }
  if (!p || b.pressure_mode != p->pressure_mode) {
    s->write_byte(tag_pressure_mode);
    s->write_int(int(b.pressure_mode));
  }
  if (!p || b.antialias != p->antialias) {
    s->write_byte(tag_antialias);
    s->write_byte(b.antialias ? 1 : 0);
  }
  if (!p || b.mix_mode != p->mix_mode) {
    s->write_byte(tag_mix_mode);
    s->write_int(b.mix_mode);
  }
  for (const c_brush_param_info_s& info : brush_string_param_infos()) {
    const std::string text = b.get_string_param(info.id);
    if (p && text == p->get_string_param(info.id)) continue;
    s->write_byte(uint8_t(info.id));
    s->write_string(text);
  }
  // Unlike the settings above, these are written even when unchanged. The kind in the table
  // decides between 8 and 4 bytes, and the reader looks up the same table to know how many to
  // take.
  for (const c_brush_param_info& info : brush_param_infos()) {
    const c_brush_param& e = b.params[info.id];
    s->write_byte(uint8_t(info.id));
    if (info.kind == brush_kind_real)
      s->write_double(e.value_f64);
    else
      s->write_int(info.kind == brush_kind_unsigned ? int(e.value_u32) : e.value_i32);
  }
  // No parameter may have the id 255, or the reader would stop in the middle of the brush.
  s->write_byte(tag_end);
  write_source(s, b.tip, p ? p->tip : nullptr, p != nullptr);
  write_source(s, b.texture, p ? p->texture : nullptr, p != nullptr);
}

const c_brush_param_info* numeric_param(int id) {
  for (const c_brush_param_info& info : brush_param_infos())
    if (info.id == id) return &info;
  // Null tells read_stroke_brush to try the string parameters next.
  return nullptr;
}

bool string_param(int id) {
  for (const c_brush_param_info_s& info : brush_string_param_infos())
    if (info.id == id) return true;
  return false;
}

// A source entry: the brush manager's source of that name, none, or the one
// the brush has (copied from the previous brush).
template <class T, class Find>
T* read_source(c_read_stream* s, T* kept, Find find) {
  const signed char entry = s->read_char();
  if (entry == source_none) return nullptr;
  // Any byte other than the two tested values keeps the present source, not just source_same.
  if (entry != source_named) return kept;
  // Both strings are read before the manager is looked up, so the stream stays in step even when
  // there is no manager and the result is null.
  const std::string name = read_text(s);
  const std::string folder = read_text(s);
  c_brush_mgr* mgr = get_brush_mgr();
  return mgr ? find(*mgr, name, folder) : nullptr;
}

void read_stroke_brush(c_read_stream* s, c_brush& b, const c_brush* previous) {
  // Starting from a copy makes an absent tag mean "same as the previous stroke". For the first
  // stroke, absent tags leave a new brush's own values.
  if (previous) b.assign(*previous);
  for (;;) {
    const uint8_t tag = s->read_byte();
    if (tag == tag_end) break;
    switch (tag) {
      case tag_size: b.set_size(s->read_float(), false); break;  // clamped
      case tag_blend_mode: b.set_blend_mode(read_text(s), false); break;
      case tag_pressure_mode: b.pressure_mode = uint32_t(s->read_int()); break;
      case tag_antialias: b.set_antialias(s->read_byte() != 0, false); break;
      case tag_mix_mode: b.set_mix_mode(s->read_int(), false); break;
      default:
        if (const c_brush_param_info* info = numeric_param(tag)) {
          c_brush_param& e = b.params[info->id];
          if (info->kind == brush_kind_real) {
            e.value_f64 = s->read_double();
            if (!std::isfinite(e.value_f64)) throw refused_file{"a non-finite brush value"};
          } else if (info->kind == brush_kind_unsigned) {
            // The writer sent the unsigned value as an int, and this cast restores it: 4294967295
            // travels as -1.
            e.value_u32 = uint32_t(s->read_int());
          } else {
            e.value_i32 = s->read_int();
          }
        } else if (string_param(tag)) {
          b.set_string_param(tag, read_text(s));
        }
        // Any other tag carries no value.
        break;
    }
  }
  b.tip = read_source(s, b.tip, [](c_brush_mgr& m, const std::string& n, const std::string& f) {
    return m.find_bitmap_source(n, f);
  });
  b.set_texture(read_source(s, b.texture, [](c_brush_mgr& m, const std::string& n, const std::string& f) {
                  return m.find_texture(n, f);
                }),
                false);
}

// ---- stroke ----

void write_stroke(c_write_stream* s, const c_pen_points& stroke, const c_brush& brush,
                  const c_brush* previous) {
  write_points(s, stroke.points);
  write_points(s, stroke.points2);
  // The cast keeps the 16 bits, so 65535 is written as -1 and read_stroke turns it back into
  // 65535.
  for (uint16_t c : stroke.color) s->write_short(short(c));
  write_stroke_brush(s, brush, previous);
  if (stroke.path) {
    s->write_byte(1);
    write_vec_path(s, *stroke.path);
  } else {
    s->write_byte(0);
  }
}

void read_stroke(c_read_stream* s, c_pen_points& stroke, const c_brush* previous, double sx,
                 double sy) {
  read_points(s, stroke.points, sx, sy);
  read_points(s, stroke.points2, sx, sy);
  for (uint16_t& c : stroke.color) c = uint16_t(s->read_short());
  auto brush = std::make_unique<c_brush>();
  read_stroke_brush(s, *brush, previous);
  // The stroke receives the brush only after it has been read in full; a throw before this leaves
  // the unique_ptr to free it.
  stroke.set_brush(brush.release(), delete_brush);
  // Only the byte 1 announces a path; any other value leaves the stroke without one.
  if (s->read_byte() == 1) stroke.path = read_vec_path(s, sx, sy).release();
}

// The whole file into strokes scaled for a canvas of cw × ch; empty when the
// file is refused or newer (the caller has nothing to do then). Throws
// "error" for a damaged file.
std::vector<std::unique_ptr<c_pen_points>> read_strokes(c_read_stream* s, int cw, int ch) {
  std::vector<std::unique_ptr<c_pen_points>> strokes;
  if (s->read_int() != vector_layer_magic) throw refused_file{"not a vector-layer file"};
  if (s->read_int() > vector_layer_version) {
    show_file_message(newer_version_message, "");
    return strokes;
  }
  const int w = s->read_int();
  const int h = s->read_int();
  // A zero side would divide by zero in the factors below, and a negative one would mirror the
  // strokes.
  if (w <= 0 || h <= 0) throw refused_file{"no canvas size"};
  const double sx = double(cw) / w;
  const double sy = double(ch) / h;
  // The products are formed in 64 bits, since 60000 × 60000 does not fit an int. A file of 1000 ×
  // 1000 loaded into 2000 × 500 gives sx 2, sy 0.5 and area 1, so positions stretch but brush
  // sizes stay.
  const double area = std::sqrt(double(int64_t(cw) * ch) / double(int64_t(w) * h));
  const int n = s->read_int();
  // The smallest stroke is 18 bytes, so with 180 bytes left no more than 10 strokes are accepted.
  s->check_count(n, min_stroke_size);
  const c_brush* previous = nullptr;
  for (int i = 0; i < n; i++) {
    auto stroke = std::make_unique<c_pen_points>();
    read_stroke(s, *stroke, previous, sx, sy);
    // Borrowed from the stroke, which stays at its heap address when the vector grows and moves
    // its unique_ptrs. The size must still be unscaled here: with a factor of 2, a size of 10
    // copied after scaling would be scaled again and end at 40.
    previous = stroke->brush;
    strokes.push_back(std::move(stroke));
  }
  // Every brush was read against its predecessor unscaled; scale them now.
  for (auto& stroke : strokes) stroke->brush->set_size(stroke->brush->size * area, false);
  return strokes;
}

}  // namespace

int save_vector_layer(CPicture* picture, Layer* layer, c_write_stream* stream) {
  // Saving throws on a null argument, while load_vector_layer returns silently.
  if (!picture || !layer || !stream) throw_error("error");
  const ptrvector<c_pen_points>& list = layer->pen_strokes;
  int n = 0;
  for (int i = 0; i < list.size(); i++) n += list[i] != nullptr;
  stream->write_int(vector_layer_magic);
  stream->write_int(vector_layer_version);
  // The canvas size is stored as the base for the scale factors computed on loading.
  stream->write_int(picture->width);
  stream->write_int(picture->height);
  stream->write_int(n);
  // A stroke without a brush is written with a new brush's settings, which
  // is what reading it back gives.
  c_brush plain;
  const c_brush* previous = nullptr;
  for (int i = 0; i < list.size(); i++) {
    const c_pen_points* stroke = list[i];
    if (!stroke) continue;
    const c_brush& brush = stroke->brush ? *stroke->brush : plain;
    write_stroke(stream, *stroke, brush, previous);
    // Moves on only for strokes that were written, so the chain matches what the reader sees. The
    // address stays valid for a stroke without a brush too, because plain lives outside the loop.
    previous = &brush;
  }
  return 1;
}

void load_vector_layer(CPicture* picture, Layer* layer, c_read_stream* stream) {
  if (!picture || !layer || !stream) return;
  std::vector<std::unique_ptr<c_pen_points>> strokes;
  try {
    // Both handlers return before the layer changes. Other exceptions, such as std::bad_alloc, go
    // on to the caller.
    strokes = read_strokes(stream, picture->width, picture->height);
  } catch (const refused_file& refused) {
    dputs(std::string("load_vector_layer: ") + refused.why);
    return;
  } catch (const kv_error&) {
    show_file_message(load_error_message, "");
    return;
  }
  // Covers a newer version, already reported by read_strokes, and a valid file with no strokes.
  if (strokes.empty()) return;
  for (auto& stroke : strokes) {
    layer->pen_strokes.push_back(stroke.get());
    stroke.release();
  }
  // Called once all strokes are in the list, because the replay works on the whole list. Strokes
  // the layer held before would be painted a second time, which is why it should start empty.
  replay_vector_strokes(layer);
}

int save_vector_layer_file(const std::string& file_name, CPicture* picture, Layer* layer) {
  c_write_stream_temp file(file_name, is_create_bak_file(), get_bak_file_folder());
  // If this throws, commit is not reached and the target file is not replaced.
  save_vector_layer(picture, layer, file.stream());
  return file.commit() ? 1 : 0;
}

void load_vector_layer_file(const std::string& file_name, CPicture* picture, Layer* layer) {
  // Opened outside load_vector_layer's handlers, so a file that cannot be opened reaches the
  // caller as an exception instead of showing the load message.
  c_read_stream stream(new TFileStream(file_name, fmOpenRead));
  load_vector_layer(picture, layer, &stream);
}

}  // namespace paint
