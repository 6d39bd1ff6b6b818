#include "commands/execute_command.h"

#include "app/app_access.h"
#include "app/canvas_link.h"
#include "app/color_mgr.h"
#include "app/message_box.h"
#include "app/sounds.h"
#include "base/param_registry.h"
#include "brush/brush.h"
#include "commands/command.h"
#include "commands/group_handlers.h"
#include "commands/handlers/handler_terms.h"
#include "commands/handlers/option_modes.h"
#include "picture/layer.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "picture/pic_set_cmd.h"
#include "platform/gui/vcl/dialogs.h"
#include "view/pic_view.h"

namespace paint {

namespace {

constexpr int kFreeTransform = 0x8324;
constexpr int kCropToDivision = 0x9060;

bool in_group(int id, int group) { return id >= group && id <= group + 0xFE; }

using handlers::mouse_up;

// The groups in dispatch order; an id in none of them is an option.
struct c_group {
  int first;
  void (*execute)(int);
};

void execute_view_command(int id) { canvas_link().execute_view_command(get_active_pic_view(), id); }
void do_nothing(int) {}

const c_group groups[] = {
    {0x8200, execute_file_command},   {0x8300, execute_edit_command},   {0x8500, execute_layer_command},
    {0x8700, execute_path_command},   {0x8400, execute_image_command},  {0x8600, execute_select_command},
    {0x8B00, execute_view_command},   {0x8D00, execute_window_command}, {0x8C00, execute_tool_command},
    {0x8E00, execute_help_command},   {0x8900, execute_sample_brush_command},
    {0x9100, run_menu_script_command}, {0x9B00, do_nothing},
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
  if (Command* c = find_command_object(id)) {
    if (c->can_execute()) {
      play_command_sound(id);
      c->execute();
    }
    return;
  }
  if (!is_command_enabled(id)) return;
  Pic* p = get_active_pic();
  if (p && id == kFreeTransform && p->floating) p->commit_float();
  play_command_sound(id);
  // The scope resets the picture's command also when the handler throws.
  c_pic_set_cmd scope(p, uses_picture_command_scope(id) ? id : 0);
  dispatch(id);
}

struct c_sound {
  int id;
  const char* name;
};

const c_sound sounds[] = {
    {0x8301, "undo"},
    {0x8302, "redo"},
    {0x8201, "new_image"},
    {0x8205, "new_image2"},
    {0x8202, "open_image"},
    {0x8203, "save_image"},
    {0x8208, "close"},
    {0x8204, "save_image_as"},
    {0x8311, "copy"},
    {0x8312, "cut"},
    {0x8313, "paste"},
    {0x8326, "copy"},
    {0x8325, "paste"},
    {0x8314, "erase"},
    {0x830A, "fill"},
    {0x8401, "canvas_size"},
    {0x8402, "tone_curve"},
    {0x8403, "tone_curve_hsv"},
    {0x8501, "new_layer"},
    {0x8513, "new_1bit_layer"},
    {0x8514, "new_8bit_layer"},
    {0x8503, "delete_layer"},
    {0x8502, "duplicate_layer"},
    {0x8517, "duplicate_folder"},
    {0x8518, "duplicate_folder"},
    {0x8539, "new_folder"},
    {0x8504, "merge_down_layer"},
    {0x8552, "dry_layer"},
    {0x8510, "extract_line"},
    {0x8538, "display_current_layer"},
    {0x8B12, "zoomin"},
    {0x8B13, "zoomout"},
    {0x8B20, "hreverse"},
    {0x8B21, "vreverse"},
    {0x8B28, "hreverse"},
    {0x8B29, "vreverse"},
    {0x8601, "select_all"},
    {0x8602, "deselect"},
    {0x8610, "select_modify_expand"},
    {0x8611, "select_modify_contract"},
    {0x8B01, "new_view"},
    {0x8B03, "new_tab"},
    {0x8E10, "version"},
    {0x9022, "spuit_screen"},
    {0x8C01, "brush_tool"},
    {0x8C02, "erase_tool"},
    {0x8C03, "sel_brush_tool"},
    {0x8C04, "sel_erase_tool"},
    {0x8C30, "hand_tool"},
    {0x8C31, "zoom_tool"},
    {0x8C32, "rotate_tool"},
    {0x8C22, "lasso_tool"},
    {0x8C25, "lasso_fill_tool"},
    {0x8C20, "bucket_tool"},
    {0x8C10, "spuit_tool"},
    {0x8C24, "gradation_tool"},
    {0x8C40, "move_tool"},
};

int brush_int_param(int id) {
  c_brush* b = get_current_brush();
  return b ? b->params[id].value_i32 : 0;
}

// A switch or a choice read from the settings: which value checks which id.
struct c_param_check {
  int first, last;  // the ids
  int param;
  int values[7];    // for each id in turn; unused for a switch (first == last)
};

const c_param_check param_checks[] = {
    {0x9045, 0x9045, 30625, {}},
    {0x9055, 0x9055, 30550, {}},
    {0x9069, 0x9069, 30630, {}},
    {0x9082, 0x9082, 30560, {}},
    {0x8613, 0x8613, 30403, {}},
    {0x90B3, 0x90B3, 30622, {}},
    {0x90C7, 0x90C7, 30620, {}},
    {0x90B4, 0x90BA, 30621, {60, 120, 180, 300, 600, 900, 1200}},
    {0x90C0, 0x90C4, 30610, {0, 5, 10, 15, 20}},
    {0x90CA, 0x90CC, 30613, {1000000, 300, 500}},
    {0x90D0, 0x90D4, 30612, {0, 5, 10, 15, 20}},
};

}  // namespace

bool is_allowed_on_vector_layer(int id) {
  if (id == 0x8301 || id == 0x8302) return true;
  if (id == 0x8C01) return true;
  if (id == 0x8B21) return false;
  if (id == 0x9011 || id == 0x9012) return true;
  for (int group : {0x8200, 0x8500, 0x8D00, 0x8B00, 0x8E00})
    if (in_group(id, group)) return true;
  return id == 0x905A || id == 0x8CA1 || id == 0x8CA4;
}

bool uses_picture_command_scope(int id) {
  if (id == kCropToDivision) return true;
  return !in_group(id, 0x8D00) && !in_group(id, 0x8B00) && !in_group(id, 0x9000);
}

void play_command_sound(int id) {
  for (const c_sound& s : sounds)
    if (s.id == id) {
      play_sound(s.name);
      return;
    }
}

bool is_command_enabled(int id) {
  if (id == 0) return true;
  if (Command* c = find_command_object(id)) return c->can_execute();
  if (Layer* layer = get_pic_current_layer(get_active_pic());
      layer && layer->vector_stroke_layer && !is_allowed_on_vector_layer(id))
    return false;
  if (in_group(id, 0x8200)) return is_file_command_enabled(id);
  if (in_group(id, 0x8300)) return is_edit_command_enabled(id);
  if (in_group(id, 0x8400)) return is_image_command_enabled(id);
  if (in_group(id, 0x8500)) return is_layer_command_enabled(id);
  if (in_group(id, 0x8700)) return is_path_command_enabled(id);
  if (in_group(id, 0x8600)) return is_select_command_enabled(id);
  if (in_group(id, 0x8B00)) return canvas_link().is_view_command_enabled(get_active_pic_view(), id);
  if (in_group(id, 0x8D00)) return is_window_command_enabled(id);
  if (in_group(id, 0x8C00)) return mouse_up();
  if (in_group(id, 0x8E00)) return is_help_command_enabled(id);
  for (int group : {0xA000, 0x8900, 0x9100, 0x9B00})
    if (in_group(id, group)) return true;
  return is_option_command_enabled(id);
}

bool is_command_checked(int id) {
  Pic* p = get_active_pic();
  PicView* view = get_active_pic_view();
  ColorMgr* colors = get_app_color_mgr();
  switch (id) {
    case 0x8538: return p && p->show_current_only;
    case 0x8570: return layer_mask_paint_mode();
    case 0x8B20: return view && view->mirror_h;
    case 0x8B21: return view && view->mirror_v;
    case 0x8B22: return view && view->antialias;
    case 0x8B26: return view && view->high_quality_a;
    case 0x8B27: return view && view->high_quality_b;
    case 0x8B24: return p && p->rulers_shown;
    case 0x9051: return colors && colors->get_link();
    case 0x9052: return colors && colors->link_h;
    case 0x9053: return colors && colors->link_s;
    case 0x9054: return colors && colors->link_v;
    case 0x9071: return brush_int_param(44) == 1;
    case 0x9075: return brush_int_param(44) == 5;
    case 0x907A: return brush_int_param(44) == 10;
    case 0x9083: return brush_as_stamp();
    case 0x90A0: return brush_int_param(39) != 0;
    case 0x90A1: return brush_int_param(40) != 0;
    case 0x90A2: return brush_int_param(41) != 0;
    case 0x90A3: return brush_int_param(42) != 0;
    case 0x90B0: return brush_int_param(46) != 0;
    case 0x90E0: return get_param_int(30600) == 0;
    case 0x90E4: return get_param_int(30600) > 3;
    default: break;
  }
  for (const c_param_check& c : param_checks) {
    if (id < c.first || id > c.last) continue;
    if (c.first == c.last) return get_param_bool(c.param);
    return get_param_int(c.param) == c.values[id - c.first];
  }
  return false;
}

void execute_command(int id) {
  try {
    run(id);
  } catch (...) {
    message_box("Unknown Error", MB_OK);
  }
}

}  // namespace paint
