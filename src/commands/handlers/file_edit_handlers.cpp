// The file and edit groups: the ids without a command object.
#include <algorithm>

#include "app/paint_app.h"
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

void execute_file_command(int id) {
  c_command_ui& ui = command_ui();
  Pic* p = pic();
  switch (id) {
    case 0x8207:
      if (p && get_app()) ui.duplicate_picture(p, p->width, p->height);
      break;
    case 0x8208: ui.close_active_view(); break;
    case 0x8211: ui.show_option_dialog(); break;
    case 0x8212: ui.next_page(); break;
    case 0x8213: ui.prev_page(); break;
    case 0x8214:
      if (c_paint_app* app = get_app(); app && p) app->save(p);
      break;
    default: break;  // 0x8210 (the recent files open themselves), 0x8240–0x825F
  }
}

bool is_file_command_enabled(int id) {
  c_command_ui& ui = command_ui();
  switch (id) {
    case 0x8207: return pic() != nullptr;
    case 0x8208: return view() && mouse_up();
    case 0x8210: return mouse_up();
    case 0x8211: return true;
    case 0x8212: {
      const int page = ui.notebook_mode() ? ui.notebook_page() : -1;
      return page >= 0 && page < kLastPage;
    }
    case 0x8213: return ui.notebook_mode() && ui.notebook_page() > 0;
    case 0x8214: return view() != nullptr;
    default: return id >= 0x8240 && id <= 0x825F;
  }
}

void execute_edit_command(int id) {
  Pic* p = pic();
  PicView* v = view();
  switch (id) {
    case 0x8303:
      if (p) p->clear_undo_history();
      break;
    case 0x8316:
    case 0x8317:
    case 0x8318:
    case 0x8319: {
      if (!p || !v) break;
      const int step = nudge_step(v);
      const int dx = id == 0x8318 ? -step : id == 0x8319 ? step : 0;
      const int dy = id == 0x8316 ? -step : id == 0x8317 ? step : 0;
      command_ui().move_float_by(v, dx, dy);
      break;
    }
    case 0x8324:
      if (c_paint_app* app = get_app(); app && p) app->free_transform();
      break;
    default: break;  // 0x8320–0x8323: the Transform submenu's items, inert
  }
}

bool is_edit_command_enabled(int id) {
  Pic* p = pic();
  switch (id) {
    case 0x8303: return mouse_up() && p && (p->undo_stack.size() > 1 || p->redo_stack.size() >= 1);
    case 0x8316:
    case 0x8317:
    case 0x8318:
    case 0x8319: return mouse_up() && p && view();
    case 0x8320:
    case 0x8321:
    case 0x8322:
    case 0x8323: return mouse_up() && p && p->has_selection && layer_visible();
    case 0x8324: return mouse_up() && p && layer_visible();
    default: return false;
  }
}

}  // namespace paint
