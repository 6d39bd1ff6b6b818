// The brush record: every setting a dab generator needs.
//
// Settings are addressed by parameter id (brush_param.h). The record itself never
// clamps a value set by id, except the size, which is kept within
// [0.1, maximum brush size] on every path. Setters that take a notify flag tell
// the brush manager's listeners (and the plug-ins) when the manager exists.
#pragma once

#include <cstdint>
#include <string>

#include "brush/record/brush_kernel.h"
#include "brush/record/brush_param.h"

namespace paint {

class BrushBitmapSource;
class c_texture_bitmap;
class c_custom_brush;
template <class T> class c_bitmap;

// Pressure bits.
enum : uint32_t { pressure_size = 1, pressure_opacity = 2 };

// The text the program shows for "no tip" and "no texture".
extern const char* const brush_none_name;

class c_brush {
public:
  c_brush();
  virtual ~c_brush() = default;
  c_brush(const c_brush&) = delete;
  c_brush& operator=(const c_brush&) = delete;

  // A copy for a stored vector stroke: entries, size, pressure bits, antialias,
  // mix mode, blend name and kernels, tip, texture and name (not the tool, layer
  // and color texts nor the curve texts).
  c_brush* clone() const;

  void set_size(double v, bool notify);
  void set_blend_mode(const std::string& name, bool notify);
  void set_mix_mode(int m, bool notify);
  void set_antialias(bool on, bool notify);
  void set_interpolate_bezier(bool on, bool notify);
  void set_pressure_mode_text(const std::string& text, bool notify);
  std::string get_pressure_mode_text() const;

  void set_tip_bitmap(const std::string& name, const std::string& folder, bool notify);
  void set_texture_by_name(const std::string& name, const std::string& folder, bool notify);
  void set_texture(c_texture_bitmap* texture, bool notify);
  std::string get_tip_bitmap_name() const;
  std::string get_texture_name() const;
  // The 8-bit texture plane to use: null without texture; the plain plane when
  // parameter 30 is non-zero, else the inverted plane.
  c_bitmap<unsigned char>* get_texture_bitmap() const;

  // 8 the blend-mode name (with notification), 201..205 the curve texts.
  void set_string_param(int16_t id, const std::string& text);
  std::string get_string_param(int16_t id) const;

  // Copies every described entry and text, tip, texture, size, antialias,
  // pressure bits, blend name and mix mode, without notifying; not the name,
  // tool, layer and color texts.
  void assign(const c_brush& other);
  // As assign, with tip and texture found by the custom brush's names; notifies 999.
  void assign_from_custom(const c_custom_brush& other);

  c_brush_param params[brush_param_count];
  double size = 5.0;
  uint32_t pressure_mode = pressure_size;
  bool antialias = true;
  int32_t mix_mode = 1;
  std::string blend_mode = "通常";
  brush_kernel kernel1 = nullptr;  // select_brush_kernel2(blend_mode, mix_mode)
  brush_kernel kernel2 = nullptr;  // select_brush_kernel(blend_mode)
  BrushBitmapSource* tip = nullptr;  // owned by the manager
  c_texture_bitmap* texture = nullptr;  // owned by the manager
  std::string name;
  std::string tool, layer, color;  // kept with the brush in files, interpreted by nothing
  std::string curves[5];           // texts of the parameters 201..205

  // Recomputes both kernels from the blend-mode name and the mix mode.
  void bind_kernels();
  // Copies the descriptor-listed entries and the curve texts of another brush.
  void copy_described(const c_brush& other);

private:
  void notify(int16_t code, bool really);
};

// A brush as it travels through files, the clipboard and brush sets: it names its
// tip and texture instead of pointing at them.
class c_custom_brush : public c_brush {
public:
  // Copies a brush and records the names of its tip and texture (folders left as
  // they are). Without a manager: debug line "save brush error", nothing copied.
  void assign_from_brush(const c_brush& other);

  std::string bitmap_file;
  std::string bitmap_folder;
  std::string texture_file;
  std::string texture_folder;
};

// The manager's current brush, null without a manager.
c_brush* get_current_brush();
void delete_brush(c_brush* brush);

}  // namespace paint
