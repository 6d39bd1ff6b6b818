/*
 * Turns mouse drags into a transform and carries it through preview to commit. The drag handlers
 * change only current; the idle step sees that it differs from previewed, resamples the lifted
 * source into the picture's floating object and lets the view redraw in slices. Commit then takes
 * the source out of the form and merges the result. free_transform_begin has to run first, because
 * the idle step and the commit both return early while form->src is null.
 */
#include "canvas/transform/modal_form.h"

#include <cmath>
#include <numbers>

#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/key_state.h"
#include "platform/gui/vcl/stdctrls.h"
#include "picture/image_object.h"

namespace paint {

namespace {

using std::numbers::pi;

}  // namespace

c_modal_ui::~c_modal_ui() = default;

// --- the control ----------------------------------------------------------------

TModalCtrl::TModalCtrl(TComponent* owner, Pic* picture) : TWinControl2(owner), picture(picture) {
  erase_background = false;
  view = std::make_unique<c_modal_ui>(this, Canvas(), picture);
  if (picture) current = c_transform_values::identity(picture->width, picture->height);
}

// The view was built on this control and its canvas, so it is destroyed while both still exist.
TModalCtrl::~TModalCtrl() { view.reset(); }

c_dpoint TModalCtrl::canvas_to_source(c_dpoint canvas) const {
  if (!picture) return {0, 0};
  return transform_canvas_to_source(current, picture->width, picture->height, canvas);
}

c_dpoint TModalCtrl::source_under(int x, int y) { return canvas_to_source(view->view_to_canvas(x, y)); }

void TModalCtrl::WndProc(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND) {
    m.Result = 1;
    return;
  }
  if (m.Msg == WM_GETDLGCODE) {
    // Arrows and Tab stay with the control instead of moving the focus.
    m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
    return;
  }
  TWinControl2::WndProc(m);
}

void TModalCtrl::LButtonDown(int x, int y, int) {
  // A negative GetKeyState value means the key is down. The scale and angle are stored with the
  // modifiers because the Ctrl and Alt drags recompute from these starting values instead of
  // adding to the last step.
  ctrl_latched = GetKeyState(VK_CONTROL) < 0;
  alt_latched = GetKeyState(VK_MENU) < 0;
  last_x = x;
  last_y = y;
  scale_at_press = current.scale;
  angle_at_press = current.angle;
}

// Call this after changing scale or angle, with the source point that lay under the press before
// the change. The centre is a plain offset in the mapping, so subtracting the shift of that point
// brings it back under the press.
void TModalCtrl::keep_press_point(c_dpoint before) {
  const c_dpoint after = source_under(last_x, last_y);
  current.center_x -= after.x - before.x;
  current.center_y -= after.y - before.y;
}

void TModalCtrl::LButtonDrag(int x, int y, int) {
  if (ctrl_latched) {
    const c_dpoint before = source_under(last_x, last_y);
    // One factor per pixel, as the pointer moves, so the same distance up
    // and back gives the same scale whatever the path.
    double s = scale_at_press;
    // last_y is still the press position here, as Ctrl and Alt drags do not move it. Ten pixels up
    // give 0.99^10, about 0.904 of the scale at the press.
    if (y > last_y)
      for (int i = last_y; i < y; i++) s *= 1 / 0.99;
    else
      for (int i = y; i < last_y; i++) s *= 0.99;
    current.scale = s;
    keep_press_point(before);
  } else if (alt_latched) {
    const c_dpoint before = source_under(last_x, last_y);
    current.angle = angle_at_press + (y - last_y) * pi / 360;
    keep_press_point(before);
  } else {
    // Both points are taken with the same transform, so their difference is the drag in source
    // pixels: at scale 2, ten canvas pixels to the right lower center_x by 5. The position must
    // then advance, or the next event would count this distance again.
    const c_dpoint before = source_under(last_x, last_y);
    const c_dpoint after = source_under(x, y);
    current.center_x -= after.x - before.x;
    current.center_y -= after.y - before.y;
    last_x = x;
    last_y = y;
  }
}

void TModalCtrl::LButtonUp(int, int, int) {}

void TModalCtrl::Draw() {
  if (view) view->on_paint_request();
}

void TModalCtrl::Resized() {
  if (!view) return;
  view->set_client_size(Width(), Height());
  Invalidate();
}

// --- the form ---------------------------------------------------------------------

TModalForm::TModalForm(TComponent* owner, Pic* picture) : TForm(owner) {
  SetClientWidth(976);
  SetClientHeight(767);
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alRight);
  Panel1->SetWidth(92);
  Panel1->SetCaption("");
  ok_btn = new TButton(this);
  ok_btn->SetParent(Panel1);
  ok_btn->SetCaption("OK");
  ok_btn->ModalResult = mrOk;
  ok_btn->SetBounds(8, 8, 75, 25);
  cancel_btn = new TButton(this);
  cancel_btn->SetParent(Panel1);
  cancel_btn->SetCaption("Cancel");
  cancel_btn->ModalResult = mrCancel;
  cancel_btn->SetBounds(8, 40, 75, 25);
  ctrl = new TModalCtrl(this, picture);
  ctrl->SetParent(this);
  ctrl->SetAlign(alClient);
  // The idle step does nothing until this back pointer is set.
  ctrl->form = this;
}

TModalForm::~TModalForm() = default;

// --- begin, idle, commit ----------------------------------------------------------

void free_transform_begin(TModalForm* form) {
  Pic* picture = form->ctrl->picture;
  if (!picture) return;
  form->source_layer = picture->get_current_layer();
  // Constructing the source already takes the pixels out of the layer; until the commit they live
  // in the source and the preview.
  form->src = std::make_unique<c_transform_src>(picture, form->source_layer);
}

void free_transform_idle_update(TModalCtrl* ctrl, bool& done) {
  TModalForm* form = ctrl->form;
  Pic* picture = ctrl->picture;
  if (!picture || !form || !form->src) return;
  if (!(ctrl->current == ctrl->previewed)) {
    FloatObject* object = picture->transform_float;
    // The old preview's area is refreshed before apply empties its tiles; the second refresh below
    // covers the new area.
    if (object && object->layer) picture->refresh_layer_tiles(object->layer);
    object = form->src->apply(ctrl->current, object);
    object->layer = picture->get_current_layer();
    picture->transform_float = object;
    picture->refresh_layer_tiles(object->layer);
    ctrl->previewed = ctrl->current;
    ctrl->preview_built = true;
    ctrl->view_up_to_date = false;
  }
  if (ctrl->view_up_to_date) return;
  int budget = 300;
  bool finished = true;
  // The budget applies to this call alone, so a long redraw continues over several idle steps.
  // done is cleared when work remains and is otherwise left as the caller set it.
  ctrl->view->idle(&budget, &finished);
  if (finished)
    ctrl->view_up_to_date = true;
  else
    done = false;
}

void free_transform_commit(TModalForm* form) {
  if (!form->src) return;
  Pic* picture = form->ctrl->picture;
  // Moving the source out leaves form->src null, so a second commit or a later idle step does
  // nothing, and the source is deleted on return.
  std::unique_ptr<c_transform_src> src = std::move(form->src);
  // What the user saw is what is committed: the preview, even when a drag
  // after it was not shown yet. Before any preview (closed before the first
  // idle step) there is nothing shown to keep, and the placeholder it starts
  // from is no transform of the picture: the transform as it stands then.
  const c_transform_values t = form->ctrl->preview_built ? form->ctrl->previewed : form->ctrl->current;
  Layer* layer = src->layer;
  // A folder's source lifted nothing, so its layers are lifted one by one during the commit.
  if (layer && layer->is_folder())
    commit_transform_folder(picture, layer, t);
  else if (layer)
    commit_transform_layer(picture, src.get(), t);
}

}  // namespace paint
