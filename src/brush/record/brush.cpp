/*
 * Holds a brush's settings and keeps what depends on them in step. Setters change a field, rebind
 * the two kernels when the blend name or mix mode is set, then pass a code to notify, which
 * reaches the manager only if asked to and if one exists. Tips and textures are borrowed pointers,
 * looked up by name through the manager. clone, assign and the custom-brush conversions copy
 * different subsets, so a new field has to be added to each one that should carry it.
 */
#include "brush/record/brush.h"

#include "brush/ports/brush_env.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "platform/core/errors.h"

namespace paint {

const char* const brush_none_name = "なし";

namespace {

struct pressure_texts {
  const char* none;
  const char* size;
  const char* opacity;
};

// The texts are also the keys set_pressure_mode_text compares with, so a text taken in one
// language is not recognised once the interface shows the other.
pressure_texts current_pressure_texts() {
  if (brush_ui_english()) return {"none", "size", "opacity"};
  return {"なし", "ｻｲｽﾞ", "濃度"};
}

// The walks over all parameters trust the fixed tables; a descriptor outside the
// table is an inconsistency.
c_brush_param& entry_of(c_brush_param* params, int16_t id) {
  if (id < 0 || id >= brush_param_count) throw_error("error");
  return params[id];
}

}  // namespace

std::vector<std::string> pressure_mode_texts() {
  pressure_texts t = current_pressure_texts();
  return {t.none, t.size, t.opacity, std::string(t.size) + "+" + t.opacity};
}

c_brush::c_brush() {
  auto u = [this](int id, uint32_t v) { params[id].value_u32 = v; };
  auto i = [this](int id, int32_t v) { params[id].value_i32 = v; };
  auto d = [this](int id, double v) { params[id].value_f64 = v; };
  u(bp::opacity, 32);
  d(bp::spacing, 20.0);
  i(bp::bezier, 1);
  u(bp::supplement_s, 256);
  i(bp::correct, 4);
  i(bp::type, 1);
  d(bp::rand_min_size, 100.0);
  i(bp::invert_texture, 1);
  i(bp::k_correct, 1);
  d(bp::lattice_snap, 1.0);
  d(bp::border_width, 4.0);
  i(bp::border_opacity, 140);
  i(bp::correct_quality, 1);
  i(bp::correct_strength, 4);
  u(bp::ps_opacity, 256);
  i(bp::erase, 256);
  // A curve's index is its id minus bp::prs_curve_size: with the texts at 201 … 205, ids 204 and
  // 205 land in entries 3 and 4.
  curves[3] = "0 0 4096 0";  // bp::prs_curve_supplement_back
  curves[4] = "0 0 4096 0";  // bp::prs_curve_erase
  // The kernels start null, and the default blend name and mix mode pass through no setter that
  // would bind them.
  bind_kernels();
}

void c_brush::notify(int16_t code, bool really) {
  if (!really) return;
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->notify_param(this, code);
}

// Code that writes blend_mode or mix_mode directly has to call this afterwards, or the brush keeps
// the kernels of the old mode.
void c_brush::bind_kernels() {
  kernel1 = select_brush_kernel2(blend_mode, mix_mode);
  kernel2 = select_brush_kernel(blend_mode);
}

// The caller owns the result and can free it with delete_brush. Tip and texture are shared with
// the source, so the copy depends on the manager keeping them.
c_brush* c_brush::clone() const {
  auto* b = new c_brush;
  for (int i = 0; i < brush_param_count; i++) b->params[i] = params[i];
  b->size = size;
  b->pressure_mode = pressure_mode;
  b->antialias = antialias;
  b->mix_mode = mix_mode;
  b->blend_mode = blend_mode;
  b->kernel1 = kernel1;
  b->kernel2 = kernel2;
  b->tip = tip;
  b->texture = texture;
  b->name = name;
  return b;
}

void c_brush::set_size(double v, bool notify_) {
  v = clamp_brush_size(v);
  // Compared after clamping: asking for 0.05 on a brush of size 0.1 gives 0.1 again, so nothing
  // changes and nobody is told.
  if (v == size) return;
  size = v;
  notify(bp::size, notify_);
}

void c_brush::set_blend_mode(const std::string& name_, bool notify_) {
  // There is no test for an unchanged name, and load_brush relies on that: it passes the brush its
  // own name to get the kernels rebound.
  blend_mode = name_;
  bind_kernels();
  notify(bp::blend_mode, notify_);
}

void c_brush::set_mix_mode(int m, bool notify_) {
  if (m == mix_mode) return;
  mix_mode = m;
  bind_kernels();
  notify(bp::mix_mode, notify_);
}

void c_brush::set_antialias(bool on, bool notify_) {
  if (on == antialias) return;
  antialias = on;
  notify(bp::antialias, notify_);
}

void c_brush::set_interpolate_bezier(bool on, bool notify_) {
  int32_t v = on ? 1 : 0;
  if (params[bp::bezier].value_i32 == v) return;
  params[bp::bezier].value_i32 = v;
  notify(bp::bezier, notify_);
}

void c_brush::set_pressure_mode_text(const std::string& text, bool notify_) {
  pressure_texts t = current_pressure_texts();
  // A text that matches none of the four leaves the bits as they were, though the notification
  // still goes out.
  if (text == t.none)
    pressure_mode = 0;
  else if (text == t.size)
    pressure_mode = pressure_size;
  else if (text == t.opacity)
    pressure_mode = pressure_opacity;
  else if (text == std::string(t.size) + "+" + t.opacity)
    pressure_mode = pressure_size | pressure_opacity;
  notify(bp::pressure_mode, notify_);
}

std::string c_brush::get_pressure_mode_text() const {
  pressure_texts t = current_pressure_texts();
  bool s = pressure_mode & pressure_size, o = pressure_mode & pressure_opacity;
  if (s && o) return std::string(t.size) + "+" + t.opacity;
  if (s) return t.size;
  if (o) return t.opacity;
  return t.none;
}

void c_brush::set_tip_bitmap(const std::string& name_, const std::string& folder, bool notify_) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return;
  tip = mgr->find_bitmap_source(name_, folder);
  // Listeners are told before the bitmap is loaded, so during this call tip->tip may still be
  // null. A lookup that gives null is announced too, as the brush then has no tip.
  notify(brush_code_tip, notify_);
  if (!tip) return;
  // Loaded on first use only. If there is still no bitmap afterwards, the engine is handed
  // nothing.
  if (!tip->tip) tip->load_bitmap();
  if (tip->tip) brush_hand_tip_to_engine(tip->tip.get());
}

void c_brush::set_texture_by_name(const std::string& name_, const std::string& folder,
                                  bool notify_) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return;
  set_texture(mgr->find_texture(name_, folder), notify_);
}

void c_brush::set_texture(c_texture_bitmap* t, bool notify_) {
  texture = t;
  notify(brush_code_texture, notify_);
  // A texture that already has its plain plane is not loaded again, so switching back to it costs
  // no second load.
  if (texture && !texture->plain) texture->load();
}

std::string c_brush::get_tip_bitmap_name() const { return tip ? tip->name : brush_none_name; }

std::string c_brush::get_texture_name() const {
  return texture ? texture->name : brush_none_name;
}

c_bitmap<unsigned char>* c_brush::get_texture_bitmap() const {
  if (!texture) return nullptr;
  return params[bp::invert_texture].value_i32 != 0 ? texture->plain.get()
                                                         : texture->inverted.get();
}

void c_brush::set_string_param(int16_t id, const std::string& text) {
  // Only the blend name notifies; curve texts are stored silently and other ids are ignored.
  if (id == bp::blend_mode)
    set_blend_mode(text, true);
  else if (id >= bp::prs_curve_size && id <= bp::prs_curve_erase)
    curves[id - bp::prs_curve_size] = text;
}

std::string c_brush::get_string_param(int16_t id) const {
  if (id == bp::blend_mode) return blend_mode;
  if (id >= bp::prs_curve_size && id <= bp::prs_curve_erase) return curves[id - bp::prs_curve_size];
  return {};
}

void c_brush::copy_described(const c_brush& other) {
  for (const c_brush_param_info& info : brush_param_infos())
    entry_of(params, info.id) = other.params[info.id];
  for (const c_brush_param_info_s& info : brush_string_param_infos())
    curves[info.id - bp::prs_curve_size] = other.curves[info.id - bp::prs_curve_size];
}

void c_brush::assign(const c_brush& other) {
  copy_described(other);
  tip = other.tip;
  texture = other.texture;
  set_size(other.size, false);
  set_antialias(other.antialias, false);
  pressure_mode = other.pressure_mode;
  // set_blend_mode always rebinds, here still with the old mix mode. set_mix_mode rebinds again
  // only if the mode differs, so the kernels match both settings either way.
  set_blend_mode(other.blend_mode, false);
  set_mix_mode(other.mix_mode, false);
}

void c_brush::assign_from_custom(const c_custom_brush& other) {
  if (!get_brush_mgr()) {
    brush_debug("set param error");
    return;
  }
  copy_described(other);
  set_texture_by_name(other.texture_file, other.texture_folder, false);
  // Even with notification off this hands the found tip to the engine. The custom brush's own tip
  // pointer is not used, only its names.
  set_tip_bitmap(other.bitmap_file, other.bitmap_folder, false);
  set_size(other.size, false);
  set_antialias(other.antialias, false);
  pressure_mode = other.pressure_mode;
  set_blend_mode(other.blend_mode, false);
  set_mix_mode(other.mix_mode, false);
  // The steps above stay silent so that listeners get a single notice, once the whole brush is
  // consistent.
  notify(brush_code_all, true);
}

void c_custom_brush::assign_from_brush(const c_brush& other) {
  if (!get_brush_mgr()) {
    brush_debug("save brush error");
    return;
  }
  copy_described(other);
  // The field is written directly, past set_size, so the clamp has to be repeated here.
  size = clamp_brush_size(other.size);
  pressure_mode = other.pressure_mode;
  antialias = other.antialias;
  blend_mode = other.blend_mode;  // the kernels of a custom brush are not rebound here
  mix_mode = other.mix_mode;
  tip = other.tip;
  texture = other.texture;
  // No tip is recorded as an empty name, unlike get_tip_bitmap_name, which answers with the
  // display text.
  bitmap_file = tip ? tip->name : std::string();
  texture_file = texture ? texture->name : std::string();
}

c_brush* get_current_brush() {
  c_brush_mgr* mgr = get_brush_mgr();
  return mgr ? mgr->current_brush() : nullptr;
}

void delete_brush(c_brush* brush) { delete brush; }

}  // namespace paint
