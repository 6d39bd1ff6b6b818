/*
 * Carries out a handful of command ids itself: the free transform, the layer mask paint switch,
 * the tool and brush shape ids and the line eraser option. The other groups have empty handlers,
 * and their enabled tests, where they have one, answer false. Nothing is kept here between calls;
 * the state that changes belongs to the application, the mode flags, the tool data or the
 * parameter registry, fetched anew on each call.
 */
#include "commands/group_handlers.h"

#include "app/app_access.h"
#include "app/canvas_link.h"
#include "app/paint_app.h"
#include "base/param_registry.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

struct c_tool_command {
  int command;
  int tool;
};

// Searched from the top by execute_tool_command, so the rows need no order. The tool numbers
// follow no formula from the ids (0x8C20 gives 8, 0x8C21 gives 7), so a new tool id needs a row of
// its own.
const c_tool_command tool_commands[] = {
    {0x8C01, 2},  {0x8C02, 3},  {0x8C03, 5},  {0x8C04, 6}, {0x8C10, 11}, {0x8C20, 8},
    {0x8C21, 7},  {0x8C22, 13}, {0x8C23, 15}, {0x8C24, 17}, {0x8C25, 33}, {0x8C30, 1},
    {0x8C31, 9},  {0x8C32, 10}, {0x8C40, 4},  {0x8C50, 12}, {0x8C51, 16}, {0x8C60, 29},
};

constexpr int kBrushShapeFirst = 0x8CA1, kBrushShapeLast = 0x8CA6;
constexpr int kFreeTransform = 0x8324;
constexpr int kLayerMaskPaint = 0x8570;
constexpr int kLineEraser = 0x9082;
constexpr int kLineEraserParam = 30560;
constexpr int kUnassignedFirst = 0xA000, kUnassignedLast = 0xA0FE;

bool mouse_up() { return !canvas_link().mouse_down(); }

}  // namespace

void execute_file_command(int) {}
bool is_file_command_enabled(int) { return false; }

void execute_edit_command(int id) {
  if (id != kFreeTransform) return;
  Pic* p = get_active_pic();
  c_paint_app* app = get_app();
  if (!p || !app) return;
  app->free_transform();
}

bool is_edit_command_enabled(int id) {
  // The layer pointer serves as the last condition: with no current layer it is null and the
  // answer false.
  return id == kFreeTransform && mouse_up() && get_pic_current_layer(get_active_pic());
}

void execute_image_command(int) {}
bool is_image_command_enabled(int) { return false; }

void execute_layer_command(int id) {
  if (id != kLayerMaskPaint) return;
  if (c_mode_flags* f = get_mode_flags()) f->layer_mask_paint_mode = !f->layer_mask_paint_mode;
}

bool is_layer_command_enabled(int id) { return id == kLayerMaskPaint && mouse_up(); }

void execute_select_command(int) {}
bool is_select_command_enabled(int) { return false; }

void execute_path_command(int) {}
bool is_path_command_enabled(int) { return false; }

void execute_tool_command(int id) {
  for (const c_tool_command& t : tool_commands)
    if (t.command == id) {
      if (c_paint_app* app = get_app()) app->set_tool(t.tool);
      return;
    }
  // Shape modes count from 1, so 0x8CA1 sets 1, 0x8CA3 sets 3 and 0x8CA6 sets 6. An id outside
  // both the table and this range changes nothing.
  if (id >= kBrushShapeFirst && id <= kBrushShapeLast) set_brush_shape_mode(get_tool_data(), id - kBrushShapeFirst + 1);
}

void execute_window_command(int) {}
bool is_window_command_enabled(int) { return false; }

void execute_help_command(int) {}
bool is_help_command_enabled(int) { return false; }

void execute_sample_brush_command(int) {}

void execute_option_command(int id) {
  if (id >= kUnassignedFirst && id <= kUnassignedLast) return;
  if (id == kLineEraser) {
    if (c_param_registry* r = get_param_registry()) r->set_param_bool(kLineEraserParam, !get_param_bool(kLineEraserParam));
  }
}

bool is_option_command_enabled(int id) { return id == kLineEraser; }

void run_menu_script_command(int) {}

}  // namespace paint
