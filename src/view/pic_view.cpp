// The picture view's life: construction, the picture, the client size and the
// notification of transform changes.
#include "view/pic_view.h"

#include <algorithm>

#include "base/services.h"
#include "picture/cpicture.h"
#include "picture/vector/pic_path.h"
#include "platform/gui/vcl/controls.h"
#include "view/view_host.h"

namespace paint {

// Ties a view to a picture, a window control and a host looked up among the services. Construction
// and set_pic keep the listener registration and the per-tile change counters matched to the
// current picture, while set_client_size replaces buffers and screen tiles together, paints, and
// only then notifies the host. Without services or a registered host the lookup gives null and the
// notification is skipped.
c_view_host* get_view_host() {
  c_services* s = get_services();
  return s ? s->find<c_view_host>() : nullptr;
}

namespace {

std::unique_ptr<c_dib24> make_buffer(int w, int h) {
  auto b = std::make_unique<c_dib24>();
  b->create(w, h);
  return b;
}

}  // namespace

PicView::PicView(TControl* control_, TCanvas* canvas_, CPicture* picture)
    : PicListener("pic_view"), control(control_), canvas(canvas_) {
  set_angle(0.0, false);
  if (control && control->Parent()) {
    render_buffer = make_buffer(control->ClientWidth(), control->ClientHeight());
    composition_buffer = make_buffer(control->ClientWidth(), control->ClientHeight());
  }
  // During construction this virtual call reaches PicView's own set_pic, even when a derived view
  // is being built.
  set_pic(picture);
  build_magnify_table();
}

PicView::~PicView() {
  // The picture is not owned, so it must still be alive here unless set_pic(nullptr) has already
  // detached it.
  if (pic) pic->remove_listener(this);
}

void PicView::set_pic(CPicture* picture) {
  if (picture == pic) return;
  if (pic) pic->remove_listener(this);
  pic = picture;
  tile_counters.clear();
  if (pic) {
    tile_counters.assign(size_t(pic->tile_cols) * size_t(pic->tile_rows), 0);
    pic->add_listener(this);
    center_x = pic->width / 2;
    center_y = pic->height / 2;
    symmetry_center = c_dpoint(center_x, center_y);
  }
  if (control) control->Invalidate();
}

void PicView::set_client_size(int width, int height) {
  const bool has_buffer = render_buffer && render_buffer->bits;
  if (width == client_width && height == client_height && !has_buffer) return;
  client_width = width;
  client_height = height;
  render_buffer = make_buffer(width, height);
  composition_buffer = make_buffer(width, height);
  // Rounds up so that a partly covered tile gets a cell: width 130 gives 193 / 64 = 3 columns,
  // width 128 gives 191 / 64 = 2.
  tile_columns = std::max(0, (width + 63) / 64);
  tile_rows = std::max(0, (height + 63) / 64);
  screen_tiles.assign(size_t(tile_columns) * size_t(tile_rows), screen_tile{});
  // The new grid must be in place first: the marks go into it, and paint works from the marks.
  invalidate_all_tiles();
  paint();
  notify_view_changed();
}

void PicView::notify_view_changed() {
  if (c_view_host* host = get_view_host()) host->view_transform_changed(this);
}

}  // namespace paint
