// The file and edit groups: the ids without a command object.
#include <algorithm>

#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "commands/group_handlers.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"
#include "view/pic_view.h"

namespace paint {

using namespace handlers;

namespace {

// The last notebook page.
constexpr int kLastPage = 999;

// One screen pixel in canvas pixels, at least one.
int nudge_step(PicView* v) { return int(std::max(1.0, 1.0 / v->scale)); }

}  // namespace

// The picture may be null here, since a command such as closing or preferences needs none; the
// cases that use it test it themselves instead of relying on the enabled test.
void execute_file_command(int id) {
  c_command_ui& ui = command_ui();
  Pic* p = pic();
  switch (id) {
    case cmd::file_duplicate:
      // The application is tested before the request is made, so without one even a replacement
      // c_command_ui is not asked.
      if (p && get_app()) ui.duplicate_picture(p, p->width, p->height);
      break;
    case cmd::file_close: ui.close_active_view(); break;
    case cmd::file_preferences: ui.show_option_dialog(); break;
    case cmd::file_next_page: ui.next_page(); break;
    case cmd::file_prev_page: ui.prev_page(); break;
    case cmd::file_save_help_item:
      if (c_paint_app* app = get_app(); app && p) app->save(p);
      break;
    default: break;  // cmd::file_recent (the recent files open themselves), the reserved ids
  }
}

bool is_file_command_enabled(int id) {
  c_command_ui& ui = command_ui();
  switch (id) {
    case cmd::file_duplicate: return pic() != nullptr;
    case cmd::file_close: return view() && mouse_up();
    case cmd::file_recent: return mouse_up();
    case cmd::file_preferences: return true;
    case cmd::file_next_page: {
      // Outside the notebook edition the page counts as -1, the same as no open notebook, so a
      // single range test settles both. Pages 0 to 998 have a next page; 999 has none.
      const int page = ui.notebook_mode() ? ui.notebook_page() : -1;
      return page >= 0 && page < kLastPage;
    }
    // Page 0 has no page before it, and the -1 of no open notebook fails the same comparison.
    case cmd::file_prev_page: return ui.notebook_mode() && ui.notebook_page() > 0;
    case cmd::file_save_help_item: return view() != nullptr;
    default: return id >= cmd::file_reserved_first && id <= cmd::file_reserved_last;
  }
}

void execute_edit_command(int id) {
  Pic* p = pic();
  PicView* v = view();
  switch (id) {
    case cmd::edit_clear_undo:
      if (p) p->clear_undo_history();
      break;
    case cmd::edit_nudge_up:
    case cmd::edit_nudge_down:
    case cmd::edit_nudge_left:
    case cmd::edit_nudge_right: {
      if (!p || !v) break;
      // At scale 0.25 a screen pixel covers 1 / 0.25 = 4 canvas pixels, so the step is 4. At scale
      // 2 the quotient is 0.5, and the lower limit of 1 keeps the nudge from vanishing. Fractions
      // are cut off: scale 0.3 gives 3.
      const int step = nudge_step(v);
      // Only one of dx and dy is ever nonzero. Up is negative, as y grows downwards: with a step
      // of 4, nudging up passes 0, -4.
      const int dx = id == cmd::edit_nudge_left ? -step : id == cmd::edit_nudge_right ? step : 0;
      const int dy = id == cmd::edit_nudge_up ? -step : id == cmd::edit_nudge_down ? step : 0;
      command_ui().move_float_by(v, dx, dy);
      break;
    }
    case cmd::edit_free_transform:
      if (c_paint_app* app = get_app(); app && p) app->free_transform();
      break;
    default: break;  // the Transform submenu and its items do nothing
  }
}

bool is_edit_command_enabled(int id) {
  Pic* p = pic();
  switch (id) {
    // A single undo entry does not count as history to clear, but a single redo entry does: sizes
    // 1 and 0 disable the command, while 2 and 0 or 1 and 1 enable it.
    case cmd::edit_clear_undo: return mouse_up() && p && (p->undo_stack.size() > 1 || p->redo_stack.size() >= 1);
    case cmd::edit_nudge_up:
    case cmd::edit_nudge_down:
    case cmd::edit_nudge_left:
    case cmd::edit_nudge_right: return mouse_up() && p && view();
    case cmd::edit_transform_submenu:
    case cmd::edit_transform_scale:
    case cmd::edit_transform_rotate:
    case cmd::edit_transform_move: return mouse_up() && p && p->has_selection && layer_visible();
    // Unlike the submenu items above, the free transform asks for no selection, only for a visible
    // current layer.
    case cmd::edit_free_transform: return mouse_up() && p && layer_visible();
    default: return false;
  }
}

}  // namespace paint
