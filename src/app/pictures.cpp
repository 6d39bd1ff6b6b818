// The application's pictures and views: new canvases, opening, activating and
// closing views, the views' cursor, and the picture operations the
// application object carries (fill, trim to the selection).
#include "app/pictures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app_access.h"
#include "app/app_impl.h"
#include "app/services/message_box.h"
#include "app/ports/navi_ui.h"
#include "app/paint_app.h"
#include "app/ports/ui_link.h"
#include "app/windows/vec_prs_form.h"
#include "base/edition.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/paint_readiness.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "tools/tool_cursor.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "view/navi_view.h"
#include "view/pic_view.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace paint {

namespace {

// The longest side of a new canvas; it also keeps the width and height that reach the Pic
// constructor within known bounds.
constexpr int kMaxSide = 30000;
bool side_fits(int side) { return side >= 1 && side <= kMaxSide; }
// Parameter 30004: the paint tools may draw on a hidden layer.
constexpr int kDrawOnHiddenParam = 30004;
// Shown by a view in place of the tool's cursor while refuses_tool holds for it.
constexpr int kNotAllowedCursor = -18;
// The brush engine's operation id of a layer fill.
constexpr uint16_t kFillOperation = 34;

// dpi as the picture keeps it: 16.16 fixed point, rounded. A resolution
// outside what the field holds saturates rather than overflowing.
int32_t fixed_resolution(double dpi) {
  // The added half makes the truncating cast below round to nearest: 72 dpi gives 4718592.5 and is
  // kept as 4718592.
  const double v = dpi * 65536 + 0.5;
  // Written as a negated comparison so that a NaN, which compares false with everything, also ends
  // as 0.
  if (!(v > 0)) return 0;
  // Reached from about 32768 dpi upwards; casting a double beyond the integer's range would be
  // undefined.
  if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(v);
}

// The current layer is hidden and the current tool would change its pixels,
// which parameter 30004 can allow.
bool refuses_tool(c_view* view) {
  // Without a picture or a current layer nothing is refused, so such a view keeps the normal tool
  // cursor.
  Pic* picture = c_view_picture(view);
  Layer* layer = picture ? picture->get_current_layer() : nullptr;
  if (!layer || layer->visible) return false;
  return !get_param_bool(kDrawOnHiddenParam) && is_layer_op(get_current_tool_id());
}

}  // namespace

// Null until the services and a window manager's link exist, so callers test the result each time.
c_ui_link* get_ui_link() {
  c_services* s = get_services();
  return s ? s->find<c_ui_link>() : nullptr;
}

// --- new canvases -------------------------------------------------------------------

Pic* new_canvas(int width, int height, double resolution, const std::string& name) {
  // Only a side of 0 is told: scripts and plug-ins ask for sizes too, and
  // they must not stop at a box they cannot answer.
  if (width == 0)
    message_box("幅が0です", MB_OK);
  else if (height == 0)
    message_box("高さが0です", MB_OK);
  // Tested before anything is made, so a refused size neither uses up an untitled number nor
  // leaves a picture behind.
  if (!side_fits(width) || !side_fits(height)) return nullptr;
  c_paint_app* app = get_app();
  if (!app) return nullptr;

  // The unique_ptr owns the picture while it is set up, so an exception in these steps destroys
  // it.
  auto picture = std::make_unique<Pic>(get_tile_mgr(), width, height);
  picture->h_res = picture->v_res = fixed_resolution(resolution);
  picture->untitled_number = ++app->picture_counter;
  picture->name = name;
  Layer* layer = picture->layers->new_layer(0);
  layer->name = ui_language_english() ? "layer1" : "レイヤー1";
  picture->set_current_layer(layer);

  // From here the application's lists hold the picture, and delete_closed_views destroys it after
  // its last view closes. It is added before the view opens, so its listener is attached when
  // set_active_view announces it.
  Pic* p = picture.release();
  app->add_picture(p);
  app->open_view(p, false);
  return p;
}

Pic* new_canvas_for_plugin(int width, int height, const c_new_canvas_info* info) {
  if (!info) return new_canvas(width, height, 72, "");
  Pic* picture = new_canvas(width, height, info->resolution, info->name);
  // Skips a refused canvas, and an empty folder, on which back() would be undefined. "C:/art"
  // becomes "C:/art/", while a folder already ending in its separator stays as it is.
  if (picture && !info->folder.empty()) {
    const char separator = info->folder.find('/') != std::string::npos ? '/' : '\\';
    picture->folder = info->folder;
    if (picture->folder.back() != separator) picture->folder += separator;
  }
  return picture;
}

// The stored sizes pass through the same limits as typed ones, so a stored side outside them opens
// nothing.
void c_paint_app::new_with_last_size() {
  new_canvas(get_param_int(20001), get_param_int(20002), get_param_double(new_form.resolution_param()), "");
}

// --- queries ------------------------------------------------------------------------

int count_views_of_picture(CPicture* picture) {
  // Compares the picture of the canvas view, so a view without a canvas view is not counted here,
  // though has_view_of_picture can still find it.
  c_paint_app* app = get_app();
  if (!app) return 0;
  int n = 0;
  for (c_view* v : app->views)
    if (PicView* cv = v->get_canvas_view(); cv && cv->pic == picture) ++n;
  return n;
}

bool has_view_of_picture(const std::vector<c_view*>& views, CPicture* picture) {
  return std::any_of(views.begin(), views.end(), [&](c_view* v) { return v->get_pic() == picture; });
}

// The cast also gives null when the view's picture is a CPicture but not a Pic.
Pic* c_view_picture(c_view* view) { return view ? dynamic_cast<Pic*>(view->get_pic()) : nullptr; }

// Only compares addresses and never reads through view, so it can be asked about a pointer whose
// view may already be gone.
bool is_view_open(PicView* view) {
  c_paint_app* app = get_app();
  if (!app || !view) return false;
  return std::any_of(app->views.begin(), app->views.end(), [&](c_view* v) { return v->get_canvas_view() == view; });
}

PicView* get_active_pic_view() {
  c_paint_app* app = get_app();
  return app && app->active_view ? app->active_view->get_canvas_view() : nullptr;
}

Pic* get_active_pic() {
  c_paint_app* app = get_app();
  return app ? c_view_picture(app->active_view) : nullptr;
}

CPicture* get_active_picture() { return get_active_pic(); }

// --- the application's views --------------------------------------------------------

void c_app0::add_picture(Pic* picture) {
  if (!picture) return;
  pictures.push_back(picture);
  if (PicListener* l = app_impl_pic_listener(app_impl.get())) picture->add_listener(l);
}

// Works in two stages: every follower is told of the view first, even when it already was active,
// then the tool, paper and order changes follow for a real change. active_view keeps the old view
// until that second stage has finished with it.
void c_app0::set_active_view(c_view* view) {
  Pic* picture = c_view_picture(view);
  PicView* canvas = view ? view->get_canvas_view() : nullptr;
  // Each list is walked as a copy, because a control that registers or leaves while it is told
  // would otherwise invalidate the loop.
  for (NaviView* n : std::vector<NaviView*>(navi_views)) {
    n->main_view = canvas;
    n->set_pic(picture);
  }
  for (c_view_ctrl* c : std::vector<c_view_ctrl*>(navi_ctrls)) c->SetView(view);
  for (c_view_ctrl* c : std::vector<c_view_ctrl*>(sub_view_ctrls)) c->SetView(view);
  for (c_navi_ui* n : std::vector<c_navi_ui*>(navi_uis)) n->active_view_changed();
  if (c_app_listeners* l = get_app_listeners()) l->current_picture_changed(picture);
  // Plug-ins get -1 when no picture is active.
  notify_plugins_active_pic_changed(picture ? picture->id : -1);
  if (view == active_view) return;

  Pic* old_picture = c_view_picture(active_view);
  // The view losing activity drops to tool 0 and the new one takes the current tool at the end, so
  // the tool moves along with the activity.
  if (active_view && active_view->get_canvas_view()) active_view->get_canvas_view()->set_tool_id(0);
  // Switching between two views of one picture skips the paper passes and the preparation for
  // painting.
  if (old_picture != picture) {
    if (old_picture) old_picture->timed_paper_pass();
    if (picture) {
      picture->timed_paper_pass_flat();
      // The picture painted on from now: its first stroke should not wait
      // for memory and threads it could have had now.
      make_ready_to_paint(picture);
    }
  }
  active_view = view;
  if (!view) return;
  // Keeps the open views in order of activation, latest last: activating A in A, B, C gives B, C,
  // A. A view that is not in the list is not added to it.
  if (auto it = std::find(views.begin(), views.end(), view); it != views.end()) {
    views.erase(it);
    views.push_back(view);
  }
  if (canvas) canvas->set_tool_id(get_current_tool_id());
}

void c_app0::notify_view_transform(PicView* view) {
  // The test for null matters: a navigator has a null main_view while no canvas is active, and
  // would otherwise match a null view.
  for (NaviView* n : std::vector<NaviView*>(navi_views))
    if (view && n->main_view == view) {
      n->erase_view_frame();
      n->update_view_frame();
    }
  for (c_view_ctrl* c : std::vector<c_view_ctrl*>(navi_ctrls)) c->view_transform_changed(view);
  for (c_view_ctrl* c : std::vector<c_view_ctrl*>(sub_view_ctrls)) c->view_transform_changed(view);
  for (c_navi_ui* n : std::vector<c_navi_ui*>(navi_uis)) n->view_transform_changed();
}

void on_view_transform_changed(PicView* view) {
  c_paint_app* app = get_app();
  if (!app) return;
  app->notify_view_transform(view);
  // The mirror partner may have been closed, so it is looked up among the open views before use
  // and the link is dropped when it is not found.
  if (view && view->mirror_view) {
    if (is_view_open(view->mirror_view))
      sync_linked_view(view, view->mirror_view);
    else
      view->mirror_view = nullptr;
  }
}

void c_app0::fill(Pic* picture) {
  PicView* canvas = get_active_pic_view();
  BrushEngine* engine = get_brush_engine();
  // The engine paints through the active canvas, so a picture shown only in an inactive view is
  // not filled, and neither is a hidden layer.
  if (!picture || !canvas || canvas->pic != picture || !engine || !is_current_layer_visible(picture)) return;
  // The fill runs as a complete paint operation of its own: begin_paint names the picture, canvas
  // and operation that fill_layer then works on, and end_paint closes it.
  engine->begin_paint(picture, canvas, kFillOperation);
  engine->fill_layer();
  engine->end_paint();
}

void c_app0::trim_canvas_to_selection(Pic* picture) {
  if (!picture || !picture->has_selection) return;
  if (!picture->get_selection_mask()) return;
  // The bounds over the canvas only: the mask runs on to whole tiles, and
  // selecting everything or inverting fills that part beyond the edges too.
  const int top = picture->selection_top(), left = picture->selection_left();
  if (top == -1 || left == -1) return;
  // The right and bottom bounds are exclusive, so these are the pixels beyond the selection. On a
  // 1000 × 800 canvas with a selection from (100, 50) to (700, 600) they are 300 and 200, and the
  // negative margins below leave 600 × 550.
  const int right_margin = picture->width - picture->selection_right();
  const int bottom_margin = picture->height - picture->selection_bottom();
  // A selection that covers the whole canvas leaves nothing to cut.
  if (top == 0 && left == 0 && right_margin == 0 && bottom_margin == 0) return;
  if (!picture->add_margins(-left, -top, -right_margin, -bottom_margin)) ShowMessage("キャンバスサイズ変更失敗");
}

void c_app1::close_view(c_view* view) {
  if (!view) return;
  // Removed before the picture test below, which must see only the remaining views: a picture
  // closes with its last view.
  std::erase(views, view);
  // Only queued, so pointers to the view stay valid until delete_closed_views runs.
  views_to_delete.push_back(view);
  if (Pic* picture = c_view_picture(view); picture && !has_view_of_picture(views, picture)) {
    std::erase(pictures, picture);
    pictures_to_delete.push_back(picture);
    picture_closed(picture);
  }
  if (PicView* closed = view->get_canvas_view()) {
    // A view mirrored with the closed one must not keep pointing at its canvas once that is
    // deleted.
    for (c_view* v : views)
      if (PicView* cv = v->get_canvas_view(); cv && cv->mirror_view == closed) cv->mirror_view = nullptr;
    forget_vec_prs_view(closed);
  }
}

void c_app1::delete_closed_views() {
  // Taken out of the lists first: deleting a view may close or post more.
  std::vector<c_view*> closed_views;
  closed_views.swap(views_to_delete);
  // Views go before the pictures queued with them, since they point at those pictures.
  for (c_view* v : closed_views) delete v;
  std::vector<Pic*> closed_pictures;
  closed_pictures.swap(pictures_to_delete);
  for (Pic* p : closed_pictures) {
    // The entry is keyed by address; left in place, it could be taken for that of a later picture
    // allocated at the same spot.
    last_auto_save.erase(p);
    // A stroke or a script's open drawing may still hold the picture.
    if (BrushEngine* engine = get_brush_engine()) engine->forget_picture(p);
    delete p;
  }
  // Runs after the deletions, because they are what puts the pictures' tiles on the free lists.
  if (!closed_pictures.empty()) return_picture_memory();
}

void return_picture_memory() { return_free_tile_blocks(ready_tile_blocks); }

void c_paint_app::open_view(Pic* picture, bool no_window) {
  if (!picture) return;
  if (c_ui_link* ui = get_ui_link()) {
    // The window must exist before the view is made. Outside notebook mode a window with its tab
    // bar hidden that already shows a view gets no second one; another window is opened instead.
    if (!ui->has_main_form()) ui->create_main_form();
    if (!edition().notebook_mode && !ui->is_tab_bar_visible() && ui->main_form_has_view()) ui->create_main_form();
  }
  auto* view = new c_view(picture, no_window);
  // Listed before it is activated, as set_active_view only reorders views it finds in the list.
  views.push_back(view);
  set_active_view(view);
  update_view_cursor(view);
}

void c_paint_app::set_cursor(int cursor) {
  // The requested cursor is remembered even when views show the refusal cursor in its place.
  current_cursor = cursor;
  for (c_view* v : views) v->set_cursor(refuses_tool(v) ? kNotAllowedCursor : cursor);
}

// Unlike set_cursor, this derives the cursor from the current tool and leaves current_cursor
// alone. It serves one view whose picture or layer state is new.
void c_paint_app::update_view_cursor(c_view* view) {
  if (view) view->set_cursor(refuses_tool(view) ? kNotAllowedCursor : tool_cursor_id(get_current_tool_id()));
}

}  // namespace paint
