/*
 * Carries out view commands and decides which of them the menu may offer. Execution sorts an id
 * into three groups: ids that open a view, some after a new main form; ids that step the tabs or
 * flip the rulers; and the rest, handed to the canvas view. The enabled test is separate and
 * execution does not consult it, so a caller wanting the check makes it first. That test reads
 * scale, angle and centre from the view it is given but the picture from the active one.
 */
#include "app/views/view_commands.h"

#include "app/app_access.h"
#include "app/dialog_ops.h"
#include "app/paint_app.h"
#include "app/views/rulers.h"
#include "app/ports/ui_link.h"
#include "app/services/zoom_steps.h"
#include "base/ids/cmd_ids.h"
#include "picture/pic.h"
#include "sgui/ui_mgr.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace paint {

namespace {

// False without a UI link, which leaves both new-tab commands disabled.
bool tab_bar_shown() {
  c_ui_link* ui = get_ui_link();
  return ui && ui->is_tab_bar_visible();
}

// A view of the picture with no window of its own, made active.
void open_windowless_view(CPicture* picture) {
  c_paint_app* app = get_app();
  if (Pic* p = dynamic_cast<Pic*>(picture); app && p) app->open_view(p, true);
}

// Null when there is no application or no active view, so the result needs a test before use.
PicView* active_pic_view() {
  c_paint_app* app = get_app();
  return app && app->active_view ? app->active_view->get_canvas_view() : nullptr;
}

}  // namespace

void view_execute_command(PicView* view, int id) {
  if (!view) return;
  switch (id) {
    case cmd::view_new_view:
      new_main_form();
      open_view_of(view->pic);
      return;
    case cmd::view_new_mirror_view: {
      new_main_form();
      open_view_of(view->pic);
      PicView* opened = active_pic_view();
      // Opening reports no result here, so the active view is compared with the old one: if no new
      // view became active, the view must not be made its own mirror.
      if (opened && opened != view) view->set_mirror_view(opened);
      return;
    }
    case cmd::view_new_tab: open_view_of(view->pic); return;
    case cmd::view_new_window_windowless:
      new_main_form();
      open_windowless_view(view->pic);
      return;
    case cmd::view_new_tab_windowless: open_windowless_view(view->pic); return;
    case cmd::view_next_view:
      if (c_ui_mgr* m = get_ui_mgr()) m->next_tab();
      return;
    case cmd::view_ruler: toggle_rulers(view->pic); return;
    default:
      if (auto* canvas = dynamic_cast<CanvasView*>(view)) canvas->execute_view_command(id);
  }
}

bool is_view_command_enabled(PicView* view, int id) {
  // Tested before the null check, so these are enabled even without a view; the range comparison
  // relies on the ids of each group being consecutive.
  if ((id >= cmd::view_load_vanishing_point_1 && id <= cmd::view_load_vanishing_point_6) ||
      (id >= cmd::view_save_vanishing_point_1 && id <= cmd::view_save_vanishing_point_6))
    return true;
  if (!view) return false;
  const Pic* picture = get_active_pic();
  switch (id) {
    case cmd::view_new_view:
    case cmd::view_new_mirror_view:
    case cmd::view_new_window_windowless: return true;
    case cmd::view_new_tab:
    case cmd::view_new_tab_windowless: return tab_bar_shown();
    // With integer sizes the half is cut before the conversion to double: a picture 801 wide
    // counts as centred at 400, not 400.5.
    case cmd::view_reset:
      // The mirror flags are not part of the test: a mirrored view at scale 1,
      // angle 0 and the picture centre stays disabled.
      return picture && !(view->scale == 1 && view->angle == 0 && view->center_x == double(picture->width / 2) &&
                          view->center_y == double(picture->height / 2));
    // Strict comparison: at the maximum zoom itself the command is already disabled, and likewise
    // below for zooming out at the minimum.
    case cmd::view_zoom_in:
    case cmd::view_zoom_in_at_cursor: return get_max_zoom() > view->scale;
    case cmd::view_zoom_out:
    case cmd::view_zoom_out_at_cursor: return get_min_zoom() < view->scale;
    case cmd::view_actual_size: return view->scale != 1;
    case cmd::view_fit_to_window_rotated: return !view->is_fit_to_window_rotated();
    case cmd::view_fit_to_window: return !view->is_fit_to_window();
    case cmd::view_reset_rotation: return view->angle != 0;
    case cmd::view_next_view: {
      c_paint_app* app = get_app();
      return app && app->views.size() > 1;
    }
    case cmd::view_ruler:
    case cmd::view_rotation_symmetry_center:
    case cmd::view_mirror_symmetry_axis:
    case cmd::view_rotation_symmetry_center_at_cursor:
    case cmd::view_mirror_symmetry_axis_at_cursor: return picture != nullptr;
    case cmd::view_ruler_change_axis: return picture && picture->rulers_shown;
    case cmd::view_mirror:
    case cmd::view_mirror_vert:
    case cmd::view_antialias:
    case cmd::view_hq_a:
    case cmd::view_hq_b:
    case cmd::view_mirror_at_cursor:
    case cmd::view_mirror_vert_at_cursor:
    case cmd::view_scroll_left:
    case cmd::view_scroll_right:
    case cmd::view_scroll_up:
    case cmd::view_scroll_down:
    case cmd::view_rotate_step_back:
    case cmd::view_rotate_step_forward:
    case cmd::view_rotate_cw:
    case cmd::view_rotate_ccw:
    case cmd::view_rotate_cw_large:
    case cmd::view_rotate_ccw_large:
    case cmd::view_rotate_cw_at_cursor:
    case cmd::view_rotate_ccw_at_cursor:
    case cmd::view_rotate_cw_large_at_cursor:
    case cmd::view_rotate_ccw_large_at_cursor:
    case cmd::view_rotate_180_at_cursor:
      return true;
    default: return false;
  }
}

}  // namespace paint
