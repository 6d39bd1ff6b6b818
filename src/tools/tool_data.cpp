/*
 * Decides which tool is in effect from the selected tool, the held modifiers and a priority list
 * of bindings. Key events and the idle poll update the shared key_state; update_temp_tool then
 * looks up a binding, makes the resulting tool's brush current and copies Shift, Alt and the shape
 * mode to the brush engine. The brush shape mode is a member while the other sub-modes are
 * globals, and all are loaded at construction and written back at destruction.
 * create_option_objects also installs the built-in bindings that the lookup needs.
 */
#include "tools/tool_data.h"

#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "brush/ports/app_listener.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/key_state.h"
#include "tools/key_state.h"
#include "tools/tool_host.h"

namespace paint {

int lasso_mode = 2;
int shape_mode = 3;
int vector_mode = 6;
int gradation_mode = 1;
int spuit_source = 1;
bool subtract_mode = false;

void set_tool_object_mode(c_tool_option_object* brush_options, const c_tool_data* tool_data) {
  if (brush_options && tool_data) brush_options->SetMode(tool_data->brush_shape_mode);
}

namespace {

// Virtual keys and VCL shift-state bits of the modifiers.
constexpr int vk_shift = 16, vk_control = 17, vk_menu = 18, vk_space = 32;
constexpr int vk_convert = 28, vk_nonconvert = 29;  // Henkan, Muhenkan
constexpr int ss_shift = 1, ss_alt = 2, ss_ctrl = 4;

// The top bit of the 16-bit result is set while the key is down, so held keys read as negative;
// the low bit is ignored.
bool async_down(int vk) { return GetAsyncKeyState(vk) < 0; }

// The modifier flags a binding text names.
void parse_flags(c_key_data& b, std::string_view text) {
  // Words are found as substrings, so their order and the separators between them do not matter.
  auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
  b.shift = has("shift");
  b.ctrl = has("ctrl");
  b.alt = has("alt");
  b.space = has("space");
  b.muhenkan = has("muhenkan");
  // The underscore is needed because "muhenkan" contains "henkan" and would otherwise set both
  // flags.
  b.henkan = has("henkan_");
}

bool same_flags(const c_key_data& a, const c_key_data& b) {
  return a.shift == b.shift && a.ctrl == b.ctrl && a.alt == b.alt && a.space == b.space &&
         a.muhenkan == b.muhenkan && a.henkan == b.henkan;
}

// All six flags must agree, so a plain "ctrl" binding does not match while Space is held as well.
bool matches_key_state(const c_key_data& b) {
  const c_key_state& k = key_state;
  return b.shift == k.shift && b.ctrl == k.ctrl && b.alt == k.alt && b.space == k.space &&
         b.muhenkan == k.muhenkan && b.henkan == k.henkan;
}

Pic* active_pic() {
  c_tool_host* h = get_tool_host();
  return h ? h->active_pic() : nullptr;
}

// The brush on a vector layer whose strokes are not edited as vector strokes.
bool on_plain_vector_layer(int tool) {
  if (tool != tool_brush) return false;
  Pic* pic = active_pic();
  Layer* layer = pic ? pic->get_current_layer() : nullptr;
  return layer && layer->vector_layer && !layer->vector_stroke_layer;
}

// Whether a binding's tool field covers the tool.
bool binding_covers(const c_key_data& b, int tool) {
  // Tool id 0 is not accepted here: find_key_binding handles it itself, and only when it is asked
  // for mode 0.
  return b.tool_id == tool || (b.tool_id == tool_any_brush && is_brush_tool(tool)) ||
         (b.tool_id == tool_vector_brush && on_plain_vector_layer(tool));
}

int config_read(c_config_file* store, int id, int current) {
  return store->get_int(tool_param_key(id), current);
}

// Whether the brush is one of the manager's tool brushes: only those
// outlive a temporary tool for certain.
bool is_tool_brush(const c_brush_mgr& mgr, const c_brush* brush) {
  // Only addresses are compared and the brush is never dereferenced, so a remembered pointer can
  // be tested even if its brush is gone. Null gives false.
  for (const auto& b : mgr.tool_brushes())
    if (b.get() == brush) return brush != nullptr;
  return false;
}

}  // namespace

c_tool_data::c_tool_data() {
  c_config_file* store = get_config_file();
  if (!store) return;
  brush_shape_mode = uint8_t(config_read(store, brush_shape_mode_param, brush_shape_mode));
  lasso_mode = config_read(store, lasso_mode_param, lasso_mode);
  shape_mode = config_read(store, shape_mode_param, shape_mode);
  vector_mode = config_read(store, vector_mode_param, vector_mode);
  gradation_mode = config_read(store, gradation_mode_param, gradation_mode);
  spuit_source = config_read(store, spuit_source_param, spuit_source);
}

c_tool_data::~c_tool_data() {
  if (c_config_file* store = get_config_file()) {
    store->set_int(tool_param_key(brush_shape_mode_param), brush_shape_mode);
    store->set_int(tool_param_key(lasso_mode_param), lasso_mode);
    store->set_int(tool_param_key(shape_mode_param), shape_mode);
    store->set_int(tool_param_key(vector_mode_param), vector_mode);
    store->set_int(tool_param_key(gradation_mode_param), gradation_mode);
    store->set_int(tool_param_key(spuit_source_param), spuit_source);
  }
}

void c_tool_data::create_option_objects(const tool_option_maker& make) {
  // An empty maker leaves every option object null, and get_option_panel then returns null for
  // every tool.
  auto one = [&](tool_option_kind kind) { return make ? make(kind) : nullptr; };
  empty_option_panel = one(tool_option_kind::empty);
  brush_options = one(tool_option_kind::brush);
  magic_wand_options = one(tool_option_kind::magic_wand);
  bucket_options = one(tool_option_kind::bucket);
  lasso_options = one(tool_option_kind::lasso);
  shape_options = one(tool_option_kind::shape);
  vector_options = one(tool_option_kind::vector);
  spuit_options = one(tool_option_kind::spuit);
  gradation_options = one(tool_option_kind::gradation);
  // Bindings are appended, not replaced, so a second call would list each row twice, with the
  // earlier copy winning.
  add_default_key_bindings();
}

// Order matters between rows with the same keys, because the key match is exact. The magic wand's
// Alt row must stand before the Alt row for any tool, or Alt would pick the eyedropper there. Rows
// below that general row which name a mode are still reached, since a lookup for a nonzero mode
// passes over rows of mode 0.
void c_tool_data::add_default_key_bindings() {
  struct row {
    const char* text;
    int16_t tool;
    int32_t mode;
    bool needs_command;
    bool subtract;
    int16_t switch_to;
  };
  // More specific combinations come first: the first match wins. Rows that
  // switch to nothing keep a modifier for the tool itself (the curve and
  // polygon code while a command is pending, the magic wand's Alt, the path
  // tool's Ctrl).
  static constexpr row rows[] = {
      {"alt", tool_shape, 0, false, true, 0},
      {"alt", tool_lasso, 0, false, true, 0},
      {"alt", tool_lasso_fill, 0, false, true, 0},
      {"ctrl alt space", 0, 0, false, false, tool_zoom_out},
      {"ctrl alt", 0, 0, false, false, tool_brush_size_drag},
      {"ctrl space", 0, 0, false, false, tool_drag_zoom},
      {"alt space", 0, 0, false, false, tool_rotate},
      {"space", 0, 0, false, false, tool_hand},
      {"ctrl", tool_any_brush, 7, true, false, 0},
      {"ctrl", tool_any_brush, 4, true, false, 0},
      {"ctrl", tool_any_brush, 3, true, false, 0},
      {"ctrl", tool_shape, 5, true, false, 0},
      {"ctrl", tool_shape, 6, true, false, 0},
      {"ctrl", tool_path, 0, false, false, 0},
      {"ctrl", 0, 0, false, false, tool_eraser},
      {"alt", tool_vector_brush, 0, false, false, tool_delete_vec_stroke},
      {"alt", tool_magic_wand, 0, false, false, 0},
      {"alt", 0, 0, false, false, tool_spuit},
      {"alt", tool_any_brush, 4, true, false, 0},
      {"alt", tool_shape, 5, true, false, 0},
      {"alt", tool_shape, 6, true, false, 0},
      {"alt", tool_shape, 7, true, false, 0},
      {"alt", tool_shape, 8, true, false, 0},
      {"shift", tool_any_brush, 4, true, false, 0},
      {"shift", tool_shape, 5, true, false, 0},
      {"shift", tool_shape, 6, true, false, 0},
      {"muhenkan", 0, 0, false, false, tool_drag_zoom},
  };
  for (const row& r : rows) {
    c_key_data* b = add_key_binding(r.text, r.tool, r.mode);
    b->needs_command = r.needs_command;
    b->subtract = r.subtract;
    b->switch_to = r.switch_to;
  }
}

c_key_data* c_tool_data::add_key_binding(std::string_view text, int16_t tool, int32_t mode) {
  auto b = std::make_unique<c_key_data>();
  parse_flags(*b, text);
  b->tool_id = tool;
  b->mode = mode;
  key_bindings.push_back(std::move(b));
  // The list owns the record. Since it holds pointers, later additions do not move the record, and
  // the result stays valid until the binding is removed.
  return key_bindings.back().get();
}

c_key_data* c_tool_data::find_key_binding(int tool, int mode) const {
  Pic* pic = active_pic();
  // This is true only for a picture without a command. With no active picture at all, bindings
  // that need a command are not skipped.
  const bool no_command = pic && !pic->command_object;
  for (const auto& b : key_bindings) {
    if (b->needs_command && no_command) continue;
    if (!matches_key_state(*b)) continue;
    // Mode 0 ignores the mode a binding names, so a row for curve mode 4 can also win here while a
    // command is pending.
    if (mode == 0) {
      if (b->tool_id == 0 || binding_covers(*b, tool)) return b.get();
    } else if (b->mode == mode && binding_covers(*b, tool)) {
      return b.get();
    }
  }
  return nullptr;
}

// Compares the tool field literally and ignores key_state and needs_command: a row for
// tool_any_brush is found only by asking for tool_any_brush, not for the brush itself.
c_key_data* c_tool_data::find_exact_binding(std::string_view text, int16_t tool, int32_t mode) const {
  c_key_data wanted;
  parse_flags(wanted, text);
  for (const auto& b : key_bindings)
    if (b->tool_id == tool && b->mode == mode && same_flags(*b, wanted)) return b.get();
  return nullptr;
}

// Rebuilds the temporary tool from nothing on each call, so a released key leaves no trace of its
// binding. The steps run in a fixed order: binding, line eraser, fallback, brush change, engine
// copy.
void c_tool_data::update_temp_tool(int16_t fallback) {
  const int16_t old = temp_tool_id;
  temp_tool_id = 0;
  subtract_mode = false;
  shift_line_eraser = false;
  // The live state replaces what key_down or key_up stored for Muhenkan. Henkan is not read again
  // and rests on the key events alone.
  key_state.muhenkan = async_down(vk_nonconvert);
  const int mode = is_brush_tool(tool_id) ? brush_shape_mode : get_tool_mode(tool_id);
  // The tool's own mode is tried before mode 0. With Alt on the shape tool in mode 5 and a command
  // pending, the mode 5 row wins and nothing changes; without a command that row is skipped, and
  // the second lookup finds the shape row that subtracts.
  c_key_data* b = find_key_binding(tool_id, mode);
  if (!b) b = find_key_binding(tool_id, 0);
  if (b) {
    // A row that switches to 0 still takes this branch, which keeps the line eraser below from
    // applying.
    temp_tool_id = b->switch_to;
    subtract_mode = b->subtract;
  } else if (key_state.shift && get_param_bool(line_eraser_param) && brush_shape_mode == 1 &&
             is_brush_tool(tool_id)) {
    // The line eraser belongs to the freehand brushes: the other tools have
    // Shift meanings of their own (lasso pieces, squares, eight directions,
    // quarter turns) and must never erase pixels in their place. The
    // selection brushes get the selection eraser, so Shift never reaches the
    // layer's pixels from a selection tool either.
    const bool selection = tool_id == tool_select_brush || tool_id == tool_select_eraser;
    temp_tool_id = selection ? tool_select_eraser : tool_eraser;
    shift_line_eraser = true;
  }
  // The fallback also fills in after a binding that switches to nothing; only a binding or line
  // eraser that names a tool outranks it.
  if (temp_tool_id == 0) temp_tool_id = fallback;
  // Repeated key events that leave the temporary tool as it was must not select a brush again.
  if (temp_tool_id != old)
    if (c_brush_mgr* mgr = get_brush_mgr()) {
      // The brush is remembered only when leaving the state without a temporary tool. Going
      // straight from one temporary tool to another keeps the first memory, not the brush the
      // temporary tool brought.
      if (old == 0) brush_before_temp = mgr->current_brush();
      const int tool = current_tool_id();
      // Example: with the gradation selected, Ctrl brings the eraser's brush. On release the
      // gradation has no brush of its own, so the remembered one returns, provided the manager
      // still lists it.
      if (temp_tool_id == 0 && !mgr->brush_for_tool(int16_t(tool)) && is_tool_brush(*mgr, brush_before_temp))
        mgr->set_current_brush(brush_before_temp, true);
      else
        mgr->select_tool_brush(tool);
      if (temp_tool_id == 0) brush_before_temp = nullptr;
    }
  // Runs even when the temporary tool is unchanged, because Shift, Alt or the shape mode may have
  // changed alone.
  sync_engine();
}

// The modifiers come from shift_state, not from the key, so any key press also picks up a Shift
// already held: state 5 sets Shift and Ctrl.
void c_tool_data::key_down(int key, int shift_state) {
  if (shift_state & ss_shift) key_state.shift = true;
  if (shift_state & ss_ctrl) key_state.ctrl = true;
  if (shift_state & ss_alt) key_state.alt = true;
  if (key == vk_space) key_state.space = true;
  if (key == vk_nonconvert) key_state.muhenkan = true;
  if (key == vk_convert) key_state.henkan = true;
  update_temp_tool(0);
}

void c_tool_data::key_up(int key) {
  switch (key) {
    case vk_shift: key_state.shift = false; break;
    case vk_control: key_state.ctrl = false; break;
    case vk_menu: key_state.alt = false; break;
    case vk_space: key_state.space = false; break;
    case vk_nonconvert: key_state.muhenkan = false; break;
    case vk_convert: key_state.henkan = false; break;
    default: break;
  }
  update_temp_tool(0);
}

void c_tool_data::poll_modifier_keys() {
  const bool space = async_down(vk_space), ctrl = async_down(vk_control), alt = async_down(vk_menu),
             shift = async_down(vk_shift), muhenkan = async_down(vk_nonconvert);
  c_key_state& k = key_state;
  // Without this return every idle step would call update_temp_tool(0) and drop a fallback tool
  // set by an earlier call. Henkan is not polled.
  if (space == k.space && ctrl == k.ctrl && alt == k.alt && shift == k.shift && muhenkan == k.muhenkan) return;
  k.space = space;
  k.ctrl = ctrl;
  k.alt = alt;
  k.shift = shift;
  k.muhenkan = muhenkan;
  update_temp_tool(0);
}

int c_tool_data::current_tool_id() const {
  if (temp_tool_id == 0) return tool_id;
  if (temp_tool_id == tool_current_eraser) return tool_id == tool_select_brush ? tool_select_eraser : tool_eraser;
  return temp_tool_id;
}

TPanel* c_tool_data::get_option_panel(int tool) {
  c_tool_option_object* o = nullptr;
  switch (tool) {
    case tool_brush:
    case tool_eraser:
    case tool_select_brush:
    case tool_select_eraser:
      // The brush tools return early because their panel is refreshed through SetMode, not through
      // UpdateFromTool.
      set_tool_object_mode(brush_options.get(), this);
      return brush_options ? brush_options->GetPanel() : nullptr;
    case tool_magic_wand: o = magic_wand_options.get(); break;
    case tool_bucket: o = bucket_options.get(); break;
    case tool_spuit: o = spuit_options.get(); break;
    case tool_lasso: o = lasso_options.get(); break;
    case tool_shape: o = shape_options.get(); break;
    case tool_vector: o = vector_options.get(); break;
    case tool_gradation: o = gradation_options.get(); break;
    default:
      return empty_option_panel ? empty_option_panel->GetPanel() : nullptr;
  }
  // A tool with options whose object was not made gives null, not the empty panel.
  if (!o) return nullptr;
  o->UpdateFromTool();
  return o->GetPanel();
}

void c_tool_data::set_brush_shape_mode(int mode) {
  // Stored first, because the option object and the engine copy below both read the member. The
  // listeners are told last, when both already hold the new mode.
  brush_shape_mode = uint8_t(mode);
  set_tool_object_mode(brush_options.get(), this);
  sync_engine();
  notify_tool_mode_changed(tool_id, 0);
}

void c_tool_data::set_lasso_mode(int mode) {
  lasso_mode = mode;
  // The lasso's cursor depends on this mode (14 for mode 2, 16 otherwise), so the views must fetch
  // it again.
  if (c_tool_host* h = get_tool_host()) h->update_tool_cursor();
  if (lasso_options) lasso_options->UpdateFromTool();
  notify_tool_mode_changed(tool_id, 1);
}

void c_tool_data::set_shape_mode(int mode) {
  shape_mode = mode;
  if (shape_options) shape_options->UpdateFromTool();
  notify_tool_mode_changed(tool_id, 2);
}

void c_tool_data::set_vector_mode(int mode) {
  vector_mode = mode;
  if (vector_options) vector_options->UpdateFromTool();
}

void c_tool_data::set_gradation_mode(int mode) {
  gradation_mode = mode;
  if (gradation_options) gradation_options->UpdateFromTool();
  notify_tool_mode_changed(tool_id, 3);
}

// The engine holds copies, not references, so this must follow each change of Shift, Alt or the
// shape mode. Without an engine it does nothing.
void c_tool_data::sync_engine() const {
  if (BrushEngine* e = get_brush_engine()) {
    e->shift_held = key_state.shift;
    e->alt_held = key_state.alt;
    e->shape_mode = brush_shape_mode;
  }
}

void set_brush_shape_mode(c_tool_data* tool_data, int mode) {
  if (tool_data) tool_data->set_brush_shape_mode(mode);
}

c_tool_data* get_tool_data() {
  c_services* s = get_services();
  return s ? s->find<c_tool_data>() : nullptr;
}

c_tool_host* get_tool_host() {
  c_services* s = get_services();
  return s ? s->find<c_tool_host>() : nullptr;
}

int get_current_tool_id() {
  const c_tool_data* t = get_tool_data();
  return t ? t->current_tool_id() : 0;
}

int get_brush_shape_mode() {
  const c_tool_data* t = get_tool_data();
  return t ? t->brush_shape_mode : 1;
}

// The pointer leads into the tool state itself, so it must not be kept beyond that object's life.
c_last_stroke* get_tool_state() {
  c_tool_data* t = get_tool_data();
  return t ? &t->last_stroke : nullptr;
}

// The brush shape mode is read through the services, while update_temp_tool uses its own member
// for the brush tools. The 0 for tools without sub-modes makes both of its lookups the same.
int get_tool_mode(int tool_id) {
  switch (tool_id) {
    case tool_brush:
    case tool_eraser:
    case tool_select_brush:
    case tool_select_eraser:
      return get_brush_shape_mode();
    case tool_lasso:
      return lasso_mode;
    case tool_shape:
      return shape_mode;
    case tool_vector:
      return vector_mode;
    case tool_gradation:
      return gradation_mode;
    default:
      return 0;
  }
}

}  // namespace paint
