// The option group (every id of no other group comes here, so unknown ids are
// disabled and ignored) and the sample brushes.
#include <cstring>
#include <string>

#include "app/services/brush_size_steps.h"
#include "app/services/color_mgr.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_settings_text.h"
#include "commands/group_handlers.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"
#include "commands/handlers/option_modes.h"
#include "commands/ports/script_link.h"
#include "picture/anime_logger.h"
#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"
#include "platform/core/sse2_probe.h"
#include "platform/gui/vcl/clipboard.h"
#include "tools/tool_data.h"
#include "view/pic_view.h"

namespace paint {

using namespace handlers;

namespace {

// option_no_simd stores 0 in this parameter and option_use_sse2 stores 4.
constexpr int kSimdParam = 30600;

double brush_param(int id) { return get_brush_param(id, 0); }

// The brush the user chose and sees. Shift, which asks the copy for its
// quoted form, also makes a freehand brush its line eraser while it is held:
// the eraser's brush is current then, but the brush is still the tool's own.
const c_brush* shown_brush() {
  c_tool_data* tools = get_tool_data();
  c_brush_mgr* brushes = get_brush_mgr();
  // Falls through to the current brush when the eraser is not held or the tool has no brush of its
  // own.
  if (tools && brushes && tools->shift_line_eraser)
    if (const c_brush* own = brushes->brush_for_tool(tools->tool_id)) return own;
  return get_current_brush();
}

// Nothing without a current brush.
void set_current_brush_param(int id, double value) {
  if (get_current_brush()) set_brush_param(id, value);
}

// Writes the opposite of what get_param_bool reports. Without a registry nothing changes.
void flip(int param) {
  if (c_param_registry* r = get_param_registry()) r->set_param_bool(param, !get_param_bool(param));
}

void set_value(int param, double value) {
  if (c_param_registry* r = get_param_registry()) r->set_param_double(param, value);
}

// Moves the current brush to the neighbouring size that the step helpers give for its present
// size. Without a brush nothing happens, and without a view only the flash is left out.
void step_brush_size(bool larger) {
  c_brush* brush = get_current_brush();
  if (!brush) return;
  brush->set_size(larger ? get_larger_brush_size(brush->size) : get_smaller_brush_size(brush->size), true);
  // The size is read back from the brush after set_size, so the circle shows what the brush really
  // holds.
  if (PicView* v = view()) command_ui().flash_brush_circle(v, brush->size);
}

void crop_to_division() {
  Pic* p = pic();
  if (!p) return;
  // The margins come back negative, so add_margins cuts. A canvas of 1600 x 800 in mode 1 gets
  // -400, -200, -400, -200 and ends up 800 x 400. Mode 0 gives four zeros.
  const c_margins m = division_crop_margins(division_mode(), p->width, p->height);
  p->add_margins(m.left, m.top, m.right, m.bottom);
}

// The brush files' dialogs are the application's; a cancel changes nothing.
void save_brush_to_file() {
  c_paint_app* app = get_app();
  c_brush_mgr* mgr = get_brush_mgr();
  // The dialog call stands last in the test, so no dialog opens when there is no application or
  // brush manager to use its answer.
  if (!app || !mgr || !app->brush_save_dialog.execute("")) return;
  mgr->save_brush_file(app->brush_save_dialog.get_file_name());
}

void load_brush_from_file() {
  c_paint_app* app = get_app();
  c_brush_mgr* mgr = get_brush_mgr();
  if (!app || !mgr || !app->brush_open_dialog.execute()) return;
  mgr->load_brush_file(app->brush_open_dialog.get_file_name());
}

// The clipboard's text (UTF-8), or false when it holds none.
bool clipboard_text(std::string& out) {
  // Opening fails while another window holds the clipboard. That counts as having no text.
  if (!OpenClipboard(nullptr)) return false;
  bool found = false;
  // The block belongs to the clipboard: it is locked and copied here, never freed, and the copy
  // has to be made before CloseClipboard.
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const auto* text = static_cast<const char*>(GlobalLock(block));
    if (text) {
      // The block's size bounds the search for the ending zero, so a block without one is read no
      // further than its end.
      out.assign(text, strnlen(text, GlobalSize(block)));
      found = true;
    }
    GlobalUnlock(block);
  }
  CloseClipboard();
  return found;
}

void set_clipboard_text(const std::string& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // The clipboard takes text as a movable block. The extra byte holds the terminating zero, which
  // the copy below brings along.
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1)) {
    if (void* p = GlobalLock(block)) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      // Unlocked first, because the block is handed over to the system here.
      SetClipboardData(CF_TEXT, block);
    }
  }
  CloseClipboard();
}

// Clipboard text goes to brush_from_text, the same entry the sample brushes use. When the
// clipboard holds no text, the brush is left as it is.
void paste_brush_text() {
  std::string text;
  if (clipboard_text(text)) brush_from_text(text);
}

// The settings the option ids choose among: id → parameter and value.
struct c_choice {
  // An inclusive run of consecutive ids. The id's distance from first picks the entry in values,
  // so ids and values must stand in the same order.
  int first, last;
  int param;
  // A run has room for seven ids. Entries left out of a row's list are 0, so a run longer than its
  // list would store 0 for the surplus ids.
  int values[7];
};

// Each row serves one parameter. The fourth id of the first row, for instance, stores 300 in
// parameter 30621, and option_temp_tool_off stores 1000000, not 0.
const c_choice choices[] = {
    {cmd::option_diff_save_interval_first, cmd::option_diff_save_interval_last, 30621,
     {60, 120, 180, 300, 600, 900, 1200}},
    {cmd::option_autosave_off, cmd::option_autosave_20min, 30610, {0, 5, 10, 15, 20}},
    {cmd::option_temp_tool_off, cmd::option_temp_tool_500, 30613, {1000000, 300, 500}},
    {cmd::option_correction_s_0, cmd::option_correction_s_20, 30612, {0, 5, 10, 15, 20}},
};

// The boolean settings the option ids switch.
struct c_switch {
  int id, param;
};

// These live in the parameter registry and are switched by flip. option_correction_quality_on
// belongs here, while the low, mid and high ids set a parameter of the current brush in
// execute_option_command.
const c_switch switches[] = {
    {cmd::option_hsv_control_reverse, 30480},   {cmd::option_game_pad_xinput, 30625},
    {cmd::option_multi_touch_hand, 30550},      {cmd::option_vector_auto_deselect, 30590},
    {cmd::option_kisekae_assist, 30630},        {cmd::option_correction_quality_on, 10504},
    {cmd::option_line_eraser, 30560},           {cmd::option_auto_diff_save, 30622},
    {cmd::option_psd_save_ex, 30620},
};

// The current brush's on/off parameters.
struct c_brush_switch {
  int id, param;
};

// Unlike the table of switches above, these belong to the brush, so run_table changes them through
// set_current_brush_param and they do nothing without a current brush.
const c_brush_switch brush_switches[] = {
    {cmd::option_brush_pressure_jitter, bp::prs_jitter},
    {cmd::option_brush_pressure_grid, bp::prs_lattice},
    {cmd::option_brush_pressure_refill, bp::prs_supplement},
    {cmd::option_brush_pressure_spacing, bp::prs_spacing},
    {cmd::option_brush_layer_opacity_jitter, bp::layer_alpha_jitter},
};

bool is_density(int id) {
  // The ids for 10 % to 90 % form one consecutive run. The id for 100 % is tested by itself.
  return (id >= cmd::option_brush_density_10 && id <= cmd::option_brush_density_90) ||
         id == cmd::option_brush_density_100;
}
// 1 for 10 % … 10 for 100 %.
int density_step(int id) {
  // The id two places after option_brush_density_10 gives step 3, which is 30 %.
  return id == cmd::option_brush_density_100 ? 10 : id - cmd::option_brush_density_10 + 1;
}

// Runs the id when a table has it.
bool run_table(int id) {
  // The tables are searched in turn and the first match ends the search, so an id should stand in
  // one table only.
  for (const c_switch& s : switches)
    if (s.id == id) {
      flip(s.param);
      return true;
    }
  for (const c_choice& c : choices)
    if (id >= c.first && id <= c.last) {
      // The third id of the autosave row has distance 2 from the first and stores 10 in parameter
      // 30610.
      set_value(c.param, c.values[id - c.first]);
      return true;
    }
  for (const c_brush_switch& s : brush_switches)
    if (s.id == id) {
      // Zero becomes 1, and any other value becomes 0.
      set_current_brush_param(s.param, brush_param(s.param) == 0 ? 1.0 : 0.0);
      return true;
    }
  if (is_density(id)) {
    // Multiplying before the whole-number division keeps the steps even: 10 % gives 255 / 10 = 25,
    // 50 % gives 1275 / 10 = 127 and 100 % gives the full 255.
    set_current_brush_param(bp::opacity, density_step(id) * 255 / 10);
    return true;
  }
  // False sends execute_option_command on to its own switch.
  return false;
}

// Makes the same lookups as run_table without running anything. The two must cover the same
// tables: one added only to run_table would have working commands that is_option_command_enabled
// still reports as disabled.
bool in_tables(int id) {
  for (const c_switch& s : switches)
    if (s.id == id) return true;
  for (const c_choice& c : choices)
    if (id >= c.first && id <= c.last) return true;
  for (const c_brush_switch& s : brush_switches)
    if (s.id == id) return true;
  return is_density(id);
}

const char sample_brush_a[] =
    "b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=3|b.n12=1|"
    "b.n3=19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
    "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|"
    "b.n42=1|b.n43=0|b.n44=10|b.n45=2|b.n46=0|b.n201=|b.n202=|b.n203=|b.n100=|b.n1=4.06349684895228|"
    "b.n8=通常|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=";
const char sample_brush_b[] =
    "b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=8|b.n12=1|"
    "b.n3=19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
    "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|"
    "b.n42=1|b.n43=0|b.n44=10|b.n45=7|b.n46=0|b.n201=|b.n202=|b.n203=|b.n100=|b.n1=4.06349684895228|"
    "b.n8=通常|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=";

}  // namespace

int division_mode() {
  BrushEngine* engine = get_brush_engine();
  return engine ? engine->division : 0;
}

// Without an engine the mode is dropped, and division_mode goes on returning 0.
void set_division_mode(int mode) {
  if (BrushEngine* engine = get_brush_engine()) engine->division = mode;
}

bool brush_as_stamp() {
  BrushEngine* engine = get_brush_engine();
  return engine && engine->stamp;
}

void set_brush_as_stamp(bool on) {
  if (BrushEngine* engine = get_brush_engine()) engine->stamp = on;
}

// Works in whole pixels and divides before it multiplies, so opposite margins are equal and
// leftover pixels stay in the canvas. In mode 3 a width of 1003 gives 2 * (1003 / 8) = 250 on each
// side and leaves 503.
c_margins division_crop_margins(int mode, int w, int h) {
  switch (mode) {
    case 1: return {-(w / 4), -(h / 4), -(w / 4), -(h / 4)};
    case 2: return {-3 * (w / 8), -2 * (h / 8), -3 * (w / 8), -2 * (h / 8)};
    case 3: return {-2 * (w / 8), -2 * (h / 8), -2 * (w / 8), -2 * (h / 8)};
    // Every other mode, 0 included, gets the struct's default zeros, which cut nothing.
    default: return {};
  }
}

std::string sample_brush_text(int id) {
  if (id == cmd::sample_brush_korvel_pen_4_light) return sample_brush_a;
  if (id == cmd::sample_brush_korvel_pen_4) return sample_brush_b;
  return {};
}

void execute_sample_brush_command(int id) {
  const std::string text = sample_brush_text(id);
  // An id that is neither sample brush yields an empty text and leaves the brush alone.
  if (!text.empty()) brush_from_text(text);
}

void run_menu_script_command(int id) {
  // The script host gets a 0-based index. The main menu numbers its script items the same way,
  // script_first plus the place in the list of names, so both must keep the same order.
  if (c_script_link* link = get_script_link()) link->run_menu_script(id - cmd::script_first);
}

// Looked up afresh on each call and not cached, so the answer follows what is registered at that
// moment.
c_script_link* get_script_link() {
  c_services* s = get_services();
  return s ? s->find<c_script_link>() : nullptr;
}

// Goes through three stages: the unassigned ids are dropped, then the tables are tried, then the
// switch. It does not ask is_option_command_enabled, so the cases that need a picture, a view or
// the colour manager test for it themselves.
void execute_option_command(int id) {
  if (id >= cmd::unassigned_first && id <= cmd::unassigned_last) return;
  if (run_table(id)) return;
  c_command_ui& ui = command_ui();
  ColorMgr* colors = get_app_color_mgr();
  switch (id) {
    case cmd::option_shortcut_keys: ui.show_shortcut_list(); break;
    case cmd::option_brush_size_up: step_brush_size(true); break;
    case cmd::option_brush_size_down: step_brush_size(false); break;
    case cmd::option_toggle_hsv_control_style: ui.toggle_hsv_control_style(); break;
    case cmd::option_spuit_back_screen: ui.pick_screen_color(true); break;
    case cmd::option_spuit_back_layer:
      if (PicView* v = view()) ui.pick_layer_color(v, true);
      break;
    case cmd::option_toggle_color_index: toggle_color_index(); break;
    case cmd::option_spuit_screen: ui.pick_screen_color(false); break;
    case cmd::option_reset_default_colors: reset_default_colors(); break;
    case cmd::option_tool_box_wider: ui.resize_tool_box(1); break;
    case cmd::option_tool_box_narrower: ui.resize_tool_box(-1); break;
    case cmd::option_spuit_layer:
      if (PicView* v = view()) ui.pick_layer_color(v, false);
      break;
    case cmd::option_toggle_transparent_color:
      if (colors) colors->set_transparent(!colors->is_transparent_color());
      break;
    case cmd::option_link_colors:
      if (colors) colors->set_link(!colors->get_link());
      break;
    // The link components are plain flags: the next link step reads them.
    case cmd::option_link_h:
      if (colors) colors->link_h = !colors->link_h;
      break;
    case cmd::option_link_s:
      if (colors) colors->link_s = !colors->link_s;
      break;
    case cmd::option_link_v:
      if (colors) colors->link_v = !colors->link_v;
      break;
    case cmd::option_crop_to_division: crop_to_division(); break;
    case cmd::option_division_none:
    case cmd::option_division_2x2:
    case cmd::option_division_4x4:
    // The four ids run in mode order, so the distance from option_division_none is the mode:
    // option_division_4x4 gives 2.
    case cmd::option_division_4x4_b: set_division_mode(id - cmd::option_division_none); break;
    case cmd::option_export_kisekae:
      if (Pic* p = pic()) ui.export_kisekae(p);
      break;
    // The three qualities are stored in the brush as 1, 5 and 10. Their commands are enabled only
    // while the brush's bp::k_correct is 1.
    case cmd::option_correction_quality_low: set_current_brush_param(bp::correct_quality, 1.0); break;
    case cmd::option_correction_quality_mid: set_current_brush_param(bp::correct_quality, 5.0); break;
    case cmd::option_correction_quality_high: set_current_brush_param(bp::correct_quality, 10.0); break;
    case cmd::option_temp_dir: choose_temp_dir(); break;
    case cmd::option_brush_as_stamp: set_brush_as_stamp(!brush_as_stamp()); break;
    case cmd::option_clear_koma_guides:
      // The view is tested as well, since the enabling rule looks only at the picture.
      if (pic() && view()) ui.clear_koma_guides(view());
      break;
    case cmd::option_save_brush: save_brush_to_file(); break;
    case cmd::option_load_brush: load_brush_from_file(); break;
    case cmd::option_paste_brush: paste_brush_text(); break;
    case cmd::option_copy_brush:
      // GetKeyState is negative while the key is down, so holding Shift asks for the quoted form.
      // shown_brush makes sure the same key press does not copy the line eraser's brush instead.
      if (const c_brush* brush = shown_brush())
        set_clipboard_text(brush_to_clipboard_text(*brush, GetKeyState(VK_SHIFT) < 0));
      break;
    case cmd::option_no_simd: set_value(kSimdParam, 0); break;
    case cmd::option_use_sse2: set_value(kSimdParam, 4); break;
    case cmd::option_replay_drawing_log:
      if (Pic* p = pic(); p && p->recorder) replay_drawing_log(p);
      break;
    default: break;  // cmd::option_inert and every unknown id do nothing
  }
}

// Answers for the same ids that execute_option_command runs. Ids in the tables are enabled at all
// times, even the brush ones when no brush is current; running those then changes nothing.
bool is_option_command_enabled(int id) {
  if (in_tables(id)) return true;
  ColorMgr* colors = get_app_color_mgr();
  switch (id) {
    case cmd::option_shortcut_keys:
    case cmd::option_brush_size_up:
    case cmd::option_brush_size_down:
    case cmd::option_toggle_hsv_control_style:
    case cmd::option_spuit_back_screen:
    case cmd::option_toggle_color_index:
    case cmd::option_spuit_screen:
    case cmd::option_reset_default_colors:
    case cmd::option_tool_box_wider:
    case cmd::option_tool_box_narrower:
    case cmd::option_inert:
    case cmd::option_toggle_transparent_color:
    case cmd::option_link_colors:
    case cmd::option_division_none:
    case cmd::option_division_2x2:
    case cmd::option_division_4x4:
    case cmd::option_division_4x4_b:
    case cmd::option_temp_dir:
    case cmd::option_brush_as_stamp:
    case cmd::option_save_brush:
    case cmd::option_load_brush:
    case cmd::option_copy_brush:
    case cmd::option_no_simd: return true;
    case cmd::option_spuit_back_layer:
    case cmd::option_spuit_layer:
    case cmd::option_export_kisekae:
    case cmd::option_clear_koma_guides: return pic() != nullptr;
    case cmd::option_link_h:
    case cmd::option_link_s:
    // The components matter only while the colours are linked, so they are greyed with the link
    // off.
    case cmd::option_link_v: return colors && colors->get_link();
    // Mode 0 has zero margins, so there would be nothing to crop.
    case cmd::option_crop_to_division: return pic() && division_mode() != 0;
    case cmd::option_correction_quality_low:
    case cmd::option_correction_quality_mid:
    case cmd::option_correction_quality_high: return brush_param(bp::k_correct) == 1;
    // Asks only whether text is there. The clipboard need not be opened for that, so this is cheap
    // enough for a menu refresh.
    case cmd::option_paste_brush: return IsClipboardFormatAvailable(CF_TEXT);
    case cmd::option_use_sse2: return has_sse2();
    case cmd::option_replay_drawing_log: {
      Pic* p = pic();
      return p && p->recorder;
    }
    // Ids that no case names are disabled, so a new command needs an entry here or in a table as
    // well as its action.
    default: return false;
  }
}

}  // namespace paint
