#include "commands/execute_command.h"

#include "app/app_access.h"
#include "app/message_box.h"
#include "app/paint_app.h"
#include "commands/config.h"
#include "picture/layer_edit.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/vcl/dialogs.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

struct c_tool_command {
  int command;
  int tool;
};

const c_tool_command tool_commands[] = {
    {0x8C01, 2},  {0x8C02, 3},  {0x8C03, 5},  {0x8C04, 6}, {0x8C10, 11}, {0x8C20, 8},
    {0x8C21, 7},  {0x8C22, 13}, {0x8C23, 15}, {0x8C24, 17}, {0x8C25, 33}, {0x8C30, 1},
    {0x8C31, 9},  {0x8C32, 10}, {0x8C40, 4},  {0x8C50, 12}, {0x8C51, 16}, {0x8C60, 29},
};

constexpr int kBrushShapeFirst = 36001, kBrushShapeLast = 36006;
constexpr int kDeselect = 0x8602;
constexpr int kLayerMaskPaint = 0x8570;
constexpr int kLineEraser = 0x9082;
constexpr int kLineEraserParam = 30560;
constexpr int kFreeTransform = 33572;

void run_command(int id) {
  for (const c_tool_command& t : tool_commands)
    if (t.command == id) {
      if (c_paint_app* app = get_app()) app->set_tool(t.tool);
      return;
    }
  if (id >= kBrushShapeFirst && id <= kBrushShapeLast) {
    set_brush_shape_mode(get_tool_data(), id - kBrushShapeFirst + 1);
    return;
  }
  switch (id) {
    case kLineEraser:
      if (c_config* c = get_config()) c->set_param_bool(kLineEraserParam, !get_param_bool(kLineEraserParam));
      return;
    case kLayerMaskPaint:
      if (c_mode_flags* f = get_mode_flags()) f->layer_mask_paint_mode = !f->layer_mask_paint_mode;
      return;
    case kDeselect:
      if (Pic* p = get_active_pic()) p->deselect();
      return;
    case kFreeTransform: {
      Pic* p = get_active_pic();
      c_paint_app* app = get_app();
      if (!p || !app) return;
      p->commit_float();
      p->set_command(kFreeTransform, nullptr);
      app->free_transform();
      return;
    }
    default:
      return;
  }
}

// The layer commands of the layer panel and the layer menu.
constexpr int kLayerFirst = 34049, kLayerLast = 34132;
constexpr int kDeleteLayer = 34051, kMergeDown = 34052;

}  // namespace

bool is_command_enabled(int id) {
  if (id < kLayerFirst || id > kLayerLast) return true;
  Pic* p = get_active_pic();
  if (!p) return false;
  c_layer_edit edit(p);
  if (id == kDeleteLayer) return edit.can_delete(p->get_current_layer());
  if (id == kMergeDown) return edit.can_merge_down(p->get_current_layer());
  return true;
}

void execute_command(int id) {
  try {
    run_command(id);
  } catch (...) {
    message_box("Unknown Error", MB_OK);
  }
}

}  // namespace paint
