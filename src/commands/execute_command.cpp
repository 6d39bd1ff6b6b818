/*
 * Runs a command given its id, and tells menus and other callers whether that command is enabled
 * or checked. execute_command catches what run throws; run tests that the command is enabled,
 * commits floating pixels where needed, plays the sound and then hands over to a command object
 * or, failing that, to the handler of the id's group. A command object takes precedence over the
 * group functions both when running and when testing. Check marks come from live picture, view,
 * colour and brush state, or from a table of stored parameters.
 */
#include "commands/execute_command.h"

#include "app/app_access.h"
#include "app/views/canvas_link.h"
#include "app/services/color_mgr.h"
#include "app/services/message_box.h"
#include "app/services/sounds.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/record/brush.h"
#include "commands/command.h"
#include "commands/group_handlers.h"
#include "commands/handlers/handler_terms.h"
#include "commands/handlers/option_modes.h"
#include "picture/layer.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/core/errors.h"
#include "platform/gui/vcl/dialogs.h"
#include "view/pic_view.h"

namespace paint {

namespace {

// Both ends are inclusive: the group's own id belongs to it, and so does the id group_span above
// it.
bool in_group(int id, int group) { return id >= group && id <= group + cmd::group_span; }

using handlers::mouse_up;

// The groups in dispatch order; an id in none of them is an option.
struct c_group {
  int first;
  void (*execute)(int);
};

// Adapts the view handler, which also needs the active view, to the table's signature of a bare
// id.
void execute_view_command(int id) { canvas_link().execute_view_command(get_active_pic_view(), id); }
// Keeps recorder ids from falling through to the option handler, which takes whatever no group
// claims.
void do_nothing(int) {}

// The first matching group wins. is_command_enabled tests the groups in a chain of its own, so a
// new group needs an entry in both places.
const c_group groups[] = {
    {cmd::group_file, execute_file_command},
    {cmd::group_edit, execute_edit_command},
    {cmd::group_layer, execute_layer_command},
    {cmd::group_path, execute_path_command},
    {cmd::group_image, execute_image_command},
    {cmd::group_select, execute_select_command},
    {cmd::group_view, execute_view_command},
    {cmd::group_window, execute_window_command},
    {cmd::group_tool, execute_tool_command},
    {cmd::group_help, execute_help_command},
    {cmd::group_sample_brush, execute_sample_brush_command},
    {cmd::group_script, run_menu_script_command},
    {cmd::group_recorder, do_nothing},
};

void dispatch(int id) {
  for (const c_group& g : groups)
    if (in_group(id, g.first)) {
      g.execute(id);
      return;
    }
  execute_option_command(id);
}

void run(int id) {
  Command* c = find_command_object(id);
  // A command object answers for itself; other ids go through the group rules. A refused command
  // ends here silently, before any pixels are committed or a sound is played.
  if (c ? !c->can_execute() : !is_command_enabled(id)) return;
  Pic* p = get_active_pic();
  // Here, where every command passes, so that none reads or changes a layer
  // while part of its pixels float beside it.
  if (p && p->floating && needs_layer_pixels(id)) p->commit_float();
  // Played before the command runs, so it is heard even when the handler then throws.
  play_command_sound(id);
  if (c) {
    // Command objects bypass both the group handlers and the picture's command scope below.
    c->execute();
    return;
  }
  // The scope resets the picture's command also when the handler throws.
  c_pic_set_cmd scope(p, uses_picture_command_scope(id) ? id : 0);
  dispatch(id);
}

struct c_sound {
  int id;
  const char* name;
};

// Several ids may share a sound, as edit_copy and edit_copy_with_alpha both play "copy". An id
// without an entry is silent.
const c_sound sounds[] = {
    {cmd::edit_undo, "undo"},
    {cmd::edit_redo, "redo"},
    {cmd::file_new, "new_image"},
    {cmd::file_new_with_last_size, "new_image2"},
    {cmd::file_open, "open_image"},
    {cmd::file_save, "save_image"},
    {cmd::file_close, "close"},
    {cmd::file_save_as, "save_image_as"},
    {cmd::edit_copy, "copy"},
    {cmd::edit_cut, "cut"},
    {cmd::edit_paste, "paste"},
    {cmd::edit_copy_with_alpha, "copy"},
    {cmd::edit_paste_with_alpha, "paste"},
    {cmd::edit_erase, "erase"},
    {cmd::edit_fill, "fill"},
    {cmd::image_canvas_size, "canvas_size"},
    {cmd::image_tone_curve, "tone_curve"},
    {cmd::image_tone_curve_hsv, "tone_curve_hsv"},
    {cmd::layer_new, "new_layer"},
    {cmd::layer_new_1bit, "new_1bit_layer"},
    {cmd::layer_new_8bit, "new_8bit_layer"},
    {cmd::layer_delete, "delete_layer"},
    {cmd::layer_duplicate, "duplicate_layer"},
    {cmd::layer_duplicate_folder, "duplicate_folder"},
    {cmd::layer_duplicate_folder_visible, "duplicate_folder"},
    {cmd::layer_new_folder, "new_folder"},
    {cmd::layer_merge_down, "merge_down_layer"},
    {cmd::layer_dry, "dry_layer"},
    {cmd::layer_extract_line, "extract_line"},
    {cmd::layer_show_current_only, "display_current_layer"},
    {cmd::view_zoom_in, "zoomin"},
    {cmd::view_zoom_out, "zoomout"},
    {cmd::view_mirror, "hreverse"},
    {cmd::view_mirror_vert, "vreverse"},
    {cmd::view_mirror_at_cursor, "hreverse"},
    {cmd::view_mirror_vert_at_cursor, "vreverse"},
    {cmd::select_all, "select_all"},
    {cmd::select_deselect, "deselect"},
    {cmd::select_modify_expand, "select_modify_expand"},
    {cmd::select_modify_contract, "select_modify_contract"},
    {cmd::view_new_view, "new_view"},
    {cmd::view_new_tab, "new_tab"},
    {cmd::help_version, "version"},
    {cmd::option_spuit_screen, "spuit_screen"},
    {cmd::tool_brush, "brush_tool"},
    {cmd::tool_erase, "erase_tool"},
    {cmd::tool_sel_brush, "sel_brush_tool"},
    {cmd::tool_sel_erase, "sel_erase_tool"},
    {cmd::tool_hand, "hand_tool"},
    {cmd::tool_zoom, "zoom_tool"},
    {cmd::tool_rotate, "rotate_tool"},
    {cmd::tool_lasso, "lasso_tool"},
    {cmd::tool_lasso_fill, "lasso_fill_tool"},
    {cmd::tool_bucket, "bucket_tool"},
    {cmd::tool_spuit, "spuit_tool"},
    {cmd::tool_gradation, "gradation_tool"},
    {cmd::tool_move, "move_tool"},
};

// Gives 0 when there is no current brush, so the checks built on it, which look for 1, 5, 10 or a
// nonzero value, all come out unchecked.
int brush_int_param(int id) {
  c_brush* b = get_current_brush();
  return b ? b->params[id].value_i32 : 0;
}

// A switch or a choice read from the settings: which value checks which id.
struct c_param_check {
  // The range is inclusive, and its ids must be consecutive, in the order of values, because the
  // id's distance from first is the index into values.
  int first, last;  // the ids
  int param;
  // Seven places limit a choice to seven ids; the save interval uses them all. A longer choice
  // needs a larger array.
  int values[7];    // for each id in turn; unused for a switch (first == last)
};

// With 30610 holding 10, the checked id is option_autosave_off + 2, since 10 stands at index 2. A
// stored value that is not in the list, such as 7, leaves the whole choice unchecked.
const c_param_check param_checks[] = {
    {cmd::option_game_pad_xinput, cmd::option_game_pad_xinput, 30625, {}},
    {cmd::option_multi_touch_hand, cmd::option_multi_touch_hand, 30550, {}},
    {cmd::option_kisekae_assist, cmd::option_kisekae_assist, 30630, {}},
    {cmd::option_line_eraser, cmd::option_line_eraser, 30560, {}},
    {cmd::select_show, cmd::select_show, 30403, {}},
    {cmd::option_auto_diff_save, cmd::option_auto_diff_save, 30622, {}},
    {cmd::option_psd_save_ex, cmd::option_psd_save_ex, 30620, {}},
    {cmd::option_diff_save_interval_first, cmd::option_diff_save_interval_last, 30621,
     {60, 120, 180, 300, 600, 900, 1200}},
    {cmd::option_autosave_off, cmd::option_autosave_20min, 30610, {0, 5, 10, 15, 20}},
    {cmd::option_temp_tool_off, cmd::option_temp_tool_500, 30613, {1000000, 300, 500}},
    {cmd::option_correction_s_0, cmd::option_correction_s_20, 30612, {0, 5, 10, 15, 20}},
};

}  // namespace

// The list of what stays available while the current layer is a vector stroke layer; whatever is
// not named here is refused. Passing this test does not enable a command by itself, as
// is_command_enabled still asks the group's own rule afterwards.
bool is_allowed_on_vector_layer(int id) {
  if (id == cmd::edit_undo || id == cmd::edit_redo) return true;
  if (id == cmd::tool_brush) return true;
  // Must stand before the group loop, which would allow it along with the rest of the view group.
  if (id == cmd::view_mirror_vert) return false;
  if (id == cmd::option_brush_size_up || id == cmd::option_brush_size_down) return true;
  for (int group : {cmd::group_file, cmd::group_layer, cmd::group_window, cmd::group_view, cmd::group_help})
    if (in_group(id, group)) return true;
  return id == cmd::option_vector_auto_deselect || id == cmd::tool_shape_freehand || id == cmd::tool_shape_curve;
}

// True makes run commit the floating pixels before the command starts. Commands of the six groups
// at the end commit by default, so a new one that must leave the float in place has to be added to
// the switch. Ids outside those groups, such as views, tools and options, leave it alone.
bool needs_layer_pixels(int id) {
  // The exceptions are settled before the groups are tested: edit_undo returns false here although
  // its group would say true, while edit_cut falls through and returns true.
  switch (id) {
    case cmd::file_new:
    case cmd::file_new_with_last_size:
    case cmd::file_open:
    case cmd::file_recent:
    case cmd::file_preferences:
    case cmd::file_close:
    case cmd::file_exit:
    case cmd::edit_undo:
    case cmd::edit_redo:
    case cmd::edit_nudge_up:
    case cmd::edit_nudge_down:
    case cmd::edit_nudge_left:
    case cmd::edit_nudge_right:
    case cmd::edit_transform_submenu:
    case cmd::edit_transform_scale:
    case cmd::edit_transform_rotate:
    case cmd::edit_transform_move:
    case cmd::layer_move_up:
    case cmd::layer_move_down:
    case cmd::layer_group_with_below:
    case cmd::layer_ungroup:
    case cmd::layer_show_current_only:
    case cmd::layer_paint_mask:
    case cmd::layer_mask_submenu:
    case cmd::layer_toggle_preserve_transparency:
    case cmd::select_show:
    case cmd::path_new: return false;
    default: break;
  }
  for (int group : {cmd::group_file, cmd::group_edit, cmd::group_image, cmd::group_layer, cmd::group_select,
                    cmd::group_path})
    if (in_group(id, group)) return true;
  return false;
}

bool uses_picture_command_scope(int id) {
  // Tested first, so that the option group's exclusion below cannot apply to it.
  if (id == cmd::option_crop_to_division) return true;
  return !in_group(id, cmd::group_window) && !in_group(id, cmd::group_view) && !in_group(id, cmd::group_option);
}

void play_command_sound(int id) {
  for (const c_sound& s : sounds)
    if (s.id == id) {
      play_sound(s.name);
      return;
    }
}

// The order of the tests matters: the zero id, then a command object, then the vector layer
// restriction, then the group's own rule, with options as the last resort.
bool is_command_enabled(int id) {
  if (id == 0) return true;
  // Returns before the vector layer test, so a command object must refuse vector layers in its own
  // can_execute if it cannot work on them.
  if (Command* c = find_command_object(id)) return c->can_execute();
  // With no current layer the restriction is skipped and the group's rule decides alone. On a
  // vector layer edit_fill stops here, while edit_undo goes on to the edit rule.
  if (Layer* layer = get_pic_current_layer(get_active_pic());
      layer && layer->vector_stroke_layer && !is_allowed_on_vector_layer(id))
    return false;
  if (in_group(id, cmd::group_file)) return is_file_command_enabled(id);
  if (in_group(id, cmd::group_edit)) return is_edit_command_enabled(id);
  if (in_group(id, cmd::group_image)) return is_image_command_enabled(id);
  if (in_group(id, cmd::group_layer)) return is_layer_command_enabled(id);
  if (in_group(id, cmd::group_path)) return is_path_command_enabled(id);
  if (in_group(id, cmd::group_select)) return is_select_command_enabled(id);
  if (in_group(id, cmd::group_view)) return canvas_link().is_view_command_enabled(get_active_pic_view(), id);
  if (in_group(id, cmd::group_window)) return is_window_command_enabled(id);
  // Tools have no rule per id: mouse_up alone decides for the whole group.
  if (in_group(id, cmd::group_tool)) return mouse_up();
  if (in_group(id, cmd::group_help)) return is_help_command_enabled(id);
  // These groups have no rule of their own and count as enabled; without this loop their ids would
  // be put to the option rule.
  for (int group : {cmd::group_unassigned, cmd::group_sample_brush, cmd::group_script, cmd::group_recorder})
    if (in_group(id, group)) return true;
  return is_option_command_enabled(id);
}

// State held by live objects is looked up in the switch; ids not found there are tried against
// param_checks, and an id in neither is unchecked. A missing picture, view or colour manager also
// means unchecked, so this can be called with nothing open.
bool is_command_checked(int id) {
  Pic* p = get_active_pic();
  PicView* view = get_active_pic_view();
  ColorMgr* colors = get_app_color_mgr();
  switch (id) {
    case cmd::layer_show_current_only: return p && p->show_current_only;
    case cmd::layer_paint_mask: return layer_mask_paint_mode();
    case cmd::view_mirror: return view && view->mirror_h;
    case cmd::view_mirror_vert: return view && view->mirror_v;
    case cmd::view_antialias: return view && view->antialias;
    case cmd::view_hq_a: return view && view->high_quality_a;
    case cmd::view_hq_b: return view && view->high_quality_b;
    case cmd::view_ruler: return p && p->rulers_shown;
    case cmd::option_link_colors: return colors && colors->get_link();
    case cmd::option_link_h: return colors && colors->link_h;
    case cmd::option_link_s: return colors && colors->link_s;
    case cmd::option_link_v: return colors && colors->link_v;
    // The three qualities match exactly 1, 5 and 10, so a brush holding 7 shows none of them
    // checked.
    case cmd::option_correction_quality_low: return brush_int_param(bp::correct_quality) == 1;
    case cmd::option_correction_quality_mid: return brush_int_param(bp::correct_quality) == 5;
    case cmd::option_correction_quality_high: return brush_int_param(bp::correct_quality) == 10;
    case cmd::option_brush_as_stamp: return brush_as_stamp();
    case cmd::option_brush_pressure_jitter: return brush_int_param(bp::prs_jitter) != 0;
    case cmd::option_brush_pressure_grid: return brush_int_param(bp::prs_lattice) != 0;
    case cmd::option_brush_pressure_refill: return brush_int_param(bp::prs_supplement) != 0;
    case cmd::option_brush_pressure_spacing: return brush_int_param(bp::prs_spacing) != 0;
    case cmd::option_brush_layer_opacity_jitter: return brush_int_param(bp::layer_alpha_jitter) != 0;
    // Level 0 checks this entry and levels from 4 up check the next; 1 to 3 leave both unchecked.
    case cmd::option_no_simd: return get_param_int(30600) == 0;
    case cmd::option_use_sse2: return get_param_int(30600) > 3;
    default: break;
  }
  for (const c_param_check& c : param_checks) {
    if (id < c.first || id > c.last) continue;
    // A single id is a switch and must be answered before the comparison below, since its values
    // are all zero and would check it when the parameter is 0.
    if (c.first == c.last) return get_param_bool(c.param);
    // With 30612 at 15, only the id three above option_correction_s_0 compares equal.
    return get_param_int(c.param) == c.values[id - c.first];
  }
  return false;
}

// The boundary for command failures: what run throws ends in a message box and does not reach the
// caller. A disabled command is no failure and shows nothing.
void execute_command(int id) {
  try {
    run(id);
  } catch (const EConvertError& e) {
    // A number the user typed was refused: its words tell what is wrong.
    message_box(e.Message(), MB_OK);
  } catch (...) {
    message_box("Unknown Error", MB_OK);
  }
}

}  // namespace paint
