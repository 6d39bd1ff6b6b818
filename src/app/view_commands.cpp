/*
 * Runs view commands by id and tells whether a command may run now. Opening views and windows,
 * switching tabs and toggling rulers are handled here; other ids go on to the view when it is a
 * CanvasView. Running a command does not consult the enabling test, so the caller has to ask
 * first.
 */
#include "app/view_commands.h"

#include "app/app_access.h"
#include "app/dialog_ops.h"
#include "app/paint_app.h"
#include "app/rulers.h"
#include "app/ui_link.h"
#include "app/zoom_steps.h"
#include "picture/pic.h"
#include "sgui/ui_mgr.h"
#include "view/canvas/canvas_view.h"
#include "view/canvas/view_handle.h"

namespace paint {

namespace {

bool tab_bar_shown() {
  c_ui_link* ui = get_ui_link();
  return ui && ui->is_tab_bar_visible();
}

// A view of the picture with no window of its own, made active.
void open_windowless_view(CPicture* picture) {
  // The cast yields null for a null picture as well as for one that is not a Pic, and then nothing
  // opens.
  c_paint_app* app = get_app();
  if (Pic* p = dynamic_cast<Pic*>(picture); app && p) app->open_view(p, true);
}

PicView* active_pic_view() {
  c_paint_app* app = get_app();
  return app && app->active_view ? app->active_view->get_canvas_view() : nullptr;
}

}  // namespace

void view_execute_command(PicView* view, int id) {
  if (!view) return;
  switch (id) {
    case 0x8B01:
      new_main_form();
      open_view_of(view->pic);
      return;
    case 0x8B02: {
      new_main_form();
      open_view_of(view->pic);
      // The new view is found by asking for the active one after opening, so this must come last.
      // If none is active, or it is still the old view, no link is made and a view never mirrors
      // itself.
      PicView* opened = active_pic_view();
      if (opened && opened != view) view->set_mirror_view(opened);
      return;
    }
    case 0x8B03: open_view_of(view->pic); return;
    case 0x8B04:
      new_main_form();
      open_windowless_view(view->pic);
      return;
    case 0x8B05: open_windowless_view(view->pic); return;
    case 0x8B23:
      if (c_ui_mgr* m = get_ui_mgr()) m->next_tab();
      return;
    case 0x8B24: toggle_rulers(view->pic); return;
    default:
      if (auto* canvas = dynamic_cast<CanvasView*>(view)) canvas->execute_view_command(id);
  }
}

bool is_view_command_enabled(PicView* view, int id) {
  // These two ranges do not depend on a view, so the test must stay ahead of the null check.
  if ((id >= 0x8B61 && id <= 0x8B66) || (id >= 0x8B71 && id <= 0x8B76)) return true;
  if (!view) return false;
  // Comes from the application rather than from view->pic and may be null, so each use below tests
  // it.
  const Pic* picture = get_active_pic();
  switch (id) {
    case 0x8B01:
    case 0x8B02:
    case 0x8B04: return true;
    case 0x8B03:
    case 0x8B05: return tab_bar_shown();
    // The centre is an integer half: for a picture 101 pixels wide the view must stand at 50, not
    // 50.5, to count as centred.
    case 0x8B11:
      // The mirror flags are not part of the test: a mirrored view at scale 1,
      // angle 0 and the picture centre stays disabled.
      return picture && !(view->scale == 1 && view->angle == 0 && view->center_x == double(picture->width / 2) &&
                          view->center_y == double(picture->height / 2));
    case 0x8B12:
    // Off at exactly the largest step, since the comparison is strict; the smallest step below
    // works the same way.
    case 0x8B18: return get_max_zoom() > view->scale;
    case 0x8B13:
    case 0x8B19: return get_min_zoom() < view->scale;
    case 0x8B14: return view->scale != 1;
    case 0x8B15: return !view->is_fit_to_window_rotated();
    case 0x8B16: return !view->is_fit_to_window();
    case 0x8B17: return view->angle != 0;
    case 0x8B23: {
      c_paint_app* app = get_app();
      // With a single view there is no other tab to go to.
      return app && app->views.size() > 1;
    }
    case 0x8B24:
    case 0x8B50:
    case 0x8B51:
    case 0x8B52:
    case 0x8B53: return picture != nullptr;
    case 0x8B25: return picture && picture->rulers_shown;
    // These need nothing beyond the non-null view checked above.
    case 0x8B20: case 0x8B21: case 0x8B22: case 0x8B26: case 0x8B27: case 0x8B28: case 0x8B29:
    case 0x8B30: case 0x8B31: case 0x8B32: case 0x8B33: case 0x8B38: case 0x8B39:
    case 0x8B40: case 0x8B41: case 0x8B42: case 0x8B43: case 0x8B44: case 0x8B45: case 0x8B46:
    case 0x8B47: case 0x8B48:
      return true;
    // An id not listed above counts as disabled, so a new command needs a case here as well as its
    // handling.
    default: return false;
  }
}

}  // namespace paint
