/*
 * Keeps the current brush and answers reads and writes of brush parameters by numeric id. A tool
 * change runs through select_tool_brush and the tool table to set_current_brush, which tells the
 * listeners and hands the brush's tip to the engine. set_param writes into the brush, and
 * notify_param passes an id to the listeners first and to plug-ins second. Scripts come in through
 * two free functions that act on the current brush. Brushes hold plain pointers to tip sources
 * owned by the manager, so the sources must outlive the brushes.
 */
#include "brush/record/brush_mgr.h"

#include <algorithm>
#include <cmath>

#include "brush/ports/brush_env.h"
#include "brush/record/brush_set.h"
#include "brush/brush_settings.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "base/settings/config_file.h"

namespace paint {

namespace {

c_brush_mgr* the_brush_mgr = nullptr;

// Truncation toward zero into 32 bits without undefined behaviour for values a
// script or plug-in may pass: out-of-range and NaN give the processor's
// "indefinite" integer, as the conversion instruction does.
int32_t trunc_to_i32(double v) {
  // The negated test also catches NaN, for which every comparison is false. The limit lies just
  // under 2^63, so the 64-bit cast below is defined.
  if (!(std::fabs(v) < 9.2e18)) return INT32_MIN;
  // Keeps the low 32 bits: -1.5 becomes -1, and 4294967301.0 (2^32 + 5) becomes 5.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v)));
}

struct tool_slot {
  int16_t tool;
  int slot;
};
// The slot is the index into brushes_ and also picks the key prefix in brush.cfg, so renumbering
// slots would give tools each other's saved brushes.
constexpr tool_slot tool_slots[] = {{2, 0}, {3, 1}, {5, 2}, {6, 3}, {13, 4}, {33, 5}, {15, 6}, {8, 7}};

}  // namespace

c_brush_mgr* get_brush_mgr() { return the_brush_mgr; }

c_brush_mgr::c_brush_mgr() { the_brush_mgr = this; }

c_brush_mgr::~c_brush_mgr() {
  // Exit must not be stopped by a settings file that cannot be written.
  try {
    // Saving needs both store_ and brushes_, so it comes before anything is freed. The sets have a
    // try block of their own, so a failure here does not keep them from being written.
    save_brushes();
  } catch (const std::exception&) {
    brush_debug("save brush error");
  }
  store_.reset();
  try {
    save_brush_sets();
  } catch (const std::exception&) {
    brush_debug("save brush error");
  }
  remove_app_listener(&app_ui_);
  sample_sets_.clear();
  // The sets and brushes go before sources_ and textures_, because a brush's tip points into
  // sources_.
  brush_sets_.clear();
  current_ = nullptr;
  brushes_.clear();
  sources_.clear();
  textures_.clear();
  // A manager created later may have taken the pointer over; then it stays.
  if (the_brush_mgr == this) the_brush_mgr = nullptr;
}

void c_brush_mgr::add_brush_ui(c_brush_ui* ui) { brush_uis_.push_back(ui); }

// The list does not own its listeners, so one must be removed before it is destroyed. Removing one
// that was never added does nothing.
void c_brush_mgr::remove_brush_ui(c_brush_ui* ui) { std::erase(brush_uis_, ui); }

void c_brush_mgr::add_brush_set_ui(c_brush_set_ui* ui) { brush_set_uis_.push_back(ui); }

void c_brush_mgr::remove_brush_set_ui(c_brush_set_ui* ui) { std::erase(brush_set_uis_, ui); }

void c_brush_mgr::set_current_brush(c_brush* brush, bool notify) {
  if (!brush || brush == current_) return;
  c_brush* old = current_;
  // Switched before the listeners run, so one that asks for current_brush() already gets the new
  // brush.
  current_ = brush;
  if (notify)
    for (c_brush_ui* ui : std::vector<c_brush_ui*>(brush_uis_)) ui->current_brush_changed(brush, old);
  if (BrushBitmapSource* src = brush->tip) {
    // Tip bitmaps are loaded on first use. If loading leaves no tip, the engine is not handed one.
    // This step runs even when notify is false.
    if (!src->tip) src->load_bitmap();
    if (src->tip) brush_hand_tip_to_engine(src->tip.get());
  }
}

c_brush* c_brush_mgr::brush_for_tool(int16_t tool_id) const {
  for (const tool_slot& s : tool_slots)
    if (s.tool == tool_id) return s.slot < static_cast<int>(brushes_.size()) ? brushes_[s.slot].get() : nullptr;
  return nullptr;
}

void c_brush_mgr::select_tool_brush(int tool_id) {
  // Checked before narrowing, since 65538 would otherwise wrap to tool 2.
  if (tool_id < INT16_MIN || tool_id > INT16_MAX) return;
  if (c_brush* b = brush_for_tool(static_cast<int16_t>(tool_id))) set_current_brush(b, true);
}

template <class T>
static T* find_named(const std::vector<std::unique_ptr<T>>& list, const std::string& name,
                     const std::string& folder) {
  // An exact match of name and folder wins; otherwise the first entry with that name is taken from
  // whatever folder. With "dot" registered under "/" and then under "a", asking for "dot" in "b"
  // gives the one under "/".
  for (const auto& p : list)
    if (p->name == name && p->folder == folder) return p.get();
  for (const auto& p : list)
    if (p->name == name) return p.get();
  return nullptr;
}

BrushBitmapSource* c_brush_mgr::find_bitmap_source(const std::string& name,
                                                   const std::string& folder) const {
  return find_named(sources_, name, folder);
}

c_texture_bitmap* c_brush_mgr::find_texture(const std::string& name, const std::string& folder) const {
  return find_named(textures_, name, folder);
}

static void add_folder_once(std::vector<std::string>& folders, const std::string& folder) {
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

void c_brush_mgr::add_bitmap_source(const std::string& name, const std::string& path,
                                    const std::string& folder) {
  // Each source is allocated separately, so the pointers brushes hold stay valid when the vector
  // grows.
  sources_.push_back(std::make_unique<BrushBitmapSource>(name, path, folder));
  add_folder_once(tip_folders_, folder);
}

void c_brush_mgr::add_texture(const std::string& name, const std::string& path,
                              const std::string& folder) {
  textures_.push_back(std::make_unique<c_texture_bitmap>(name, path, folder));
  add_folder_once(texture_folders_, folder);
}

void c_brush_mgr::move_brush_set(c_brush_set* set, c_brush_set* other, int offset) {
  auto at = [this](c_brush_set* s) {
    return std::find_if(brush_sets_.begin(), brush_sets_.end(), [s](auto& p) { return p.get() == s; });
  };
  auto it = at(set);
  if (it == brush_sets_.end() || set == other) return;
  // Ownership is taken out first, because erasing the element would otherwise destroy the set.
  std::unique_ptr<c_brush_set> owned = std::move(*it);
  brush_sets_.erase(it);
  // Looked up after the erase, which shifts positions. Moving A after C in A B C D leaves B C D,
  // finds C at index 1 and inserts at 2, giving B C A D.
  auto ot = at(other);
  if (ot == brush_sets_.end()) {
    // The other set is unknown: put the set back where it was taken from.
    brush_sets_.insert(it, std::move(owned));
    return;
  }
  brush_sets_.insert(ot + offset, std::move(owned));
  for (c_brush_set_ui* ui : std::vector<c_brush_set_ui*>(brush_set_uis_)) ui->brush_sets_changed();
}

void c_brush_mgr::move_brush_set_before(c_brush_set* set, c_brush_set* other) {
  move_brush_set(set, other, 0);
}

void c_brush_mgr::move_brush_set_after(c_brush_set* set, c_brush_set* other) {
  move_brush_set(set, other, 1);
}

// The tests are not chained with else: an id handled by one of them still reaches the last block,
// unless its branch returns, and is stored in params too if it lies within the array.
void c_brush_mgr::set_param(c_brush* brush, int16_t id, double v) {
  if (!brush) return;
  if (id == bp::size) {
    v = clamp_brush_size(v);
    brush->size = v;
  }
  if (id == bp::mix_mode) {
    brush->mix_mode = trunc_to_i32(v);
    // The second kernel depends on the mix mode, so the kernels are rebound before listeners hear
    // of the change.
    brush->bind_kernels();
    notify_param(brush, bp::mix_mode);
  }
  if (id == bp::antialias) brush->antialias = v != 0;
  if (id == bp::prs_size) {
    brush->pressure_mode = v != 0 ? brush->pressure_mode | pressure_size
                                  : brush->pressure_mode & ~uint32_t(pressure_size);
  }
  if (id == bp::prs_opacity) {
    brush->pressure_mode = v != 0 ? brush->pressure_mode | pressure_opacity
                                  : brush->pressure_mode & ~uint32_t(pressure_opacity);
    return;
  }
  if (id >= 0 && id < brush_param_count) {
    c_brush_param& e = brush->params[id];
    // All three forms are filled, so a reader can pick the one for the parameter's kind. For 2.7
    // they are 2.7, 2 and 2; for -1 the unsigned form is 4294967295.
    e.value_f64 = v;
    e.value_i32 = trunc_to_i32(v);
    e.value_u32 = static_cast<uint32_t>(e.value_i32);
    notify_param(brush, id);
  }
}

double c_brush_mgr::get_param(c_brush* brush, int16_t id, double def) const {
  if (!brush) return def;
  switch (id) {
    case bp::size: return brush->size;
    case bp::mix_mode: return brush->mix_mode;
    case bp::antialias: return brush->antialias ? 1.0 : 0.0;
    // The pressure switches read back as their own numbers, 1 for size and 2 for opacity, while
    // set_param takes any nonzero value as on.
    case bp::prs_size: return (brush->pressure_mode & pressure_size) ? 1 : 0;
    case bp::prs_opacity: return (brush->pressure_mode & pressure_opacity) ? 2 : 0;
    default: break;
  }
  // Only numeric parameters are in this table, so the id of a curve text gives def, as an unknown
  // id does.
  const c_brush_param_info* info = find_param_info(id);
  if (!info) return def;
  const c_brush_param& e = brush->params[info->id];
  switch (info->kind) {
    case brush_kind_unsigned: return e.value_u32;
    case brush_kind_signed: return e.value_i32;
    case brush_kind_real: return e.value_f64;
    default: return def;
  }
}

void c_brush_mgr::set_string_param(c_brush* brush, int16_t id, const std::string& text) {
  if (!brush) return;
  brush->set_string_param(id, text);
  notify_param(brush, id);
}

std::string c_brush_mgr::get_string_param(c_brush* brush, int16_t id) const {
  return brush ? brush->get_string_param(id) : std::string();
}

const c_brush_param_info* c_brush_mgr::find_param_info(int16_t id) const {
  // The returned pointer refers to a static table and stays valid after the call.
  for (const c_brush_param_info& info : brush_param_infos())
    if (info.id == id) return &info;
  return nullptr;
}

const c_brush_param_info_s* c_brush_mgr::find_string_param_info(int16_t id) const {
  for (const c_brush_param_info_s& info : brush_string_param_infos())
    if (info.id == id) return &info;
  return nullptr;
}

void c_brush_mgr::notify_param(c_brush* brush, int16_t code) {
  // A listener may unregister itself while being told.
  for (c_brush_ui* ui : std::vector<c_brush_ui*>(brush_uis_)) ui->param_changed(brush, code);
  brush_notify_plugins(brush, code);
}

double get_brush_param(int id, double def) {
  c_brush_mgr* mgr = get_brush_mgr();
  // The range test keeps an id such as 65538 from wrapping to a valid one in the cast.
  if (!mgr || !mgr->current_brush() || id < INT16_MIN || id > INT16_MAX) return def;
  return mgr->get_param(mgr->current_brush(), static_cast<int16_t>(id), def);
}

void set_brush_param(int id, double v) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr || id < INT16_MIN || id > INT16_MAX) return;
  // A null current brush needs no test here, as set_param ignores it.
  mgr->set_param(mgr->current_brush(), static_cast<int16_t>(id), v);
}

}  // namespace paint
