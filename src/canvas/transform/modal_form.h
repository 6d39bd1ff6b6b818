// The free transform's window: a modal form laid over the main window, with
// its own view of the picture in which the user drags the transform, and the
// three steps the application runs it by (begin, the idle preview, commit).
//
// Gestures in the view (the modifier keys are latched at the press):
//   plain drag  the picture follows the pointer;
//   Ctrl        scale × 0.99 per pixel up, ÷ 0.99 per pixel down;
//   Alt         angle + half a degree per pixel down;
// Ctrl and Alt keep the picture point under the press where it is. Only the
// vertical movement scales or turns. The window has no cancel: every way of
// closing it commits the transform as last previewed.
#pragma once

#include <memory>

#include "platform/gui/vcl/forms.h"
#include "sgui/win_control2.h"
#include "view/pic_view.h"
#include "canvas/transform/transform_src.h"

class TButton;
class TPanel;

namespace paint {

class Layer;
class Pic;
class TModalForm;

// A second view of the picture that paints into the transform's control.
class c_modal_ui : public PicView {
public:
  c_modal_ui(TControl* control, TCanvas* canvas, CPicture* picture) : PicView(control, canvas, picture) {}
  ~c_modal_ui() override;
};

class TModalCtrl : public sgui::TWinControl2 {
public:
  // The view shows the picture; the transform starts as its identity.
  TModalCtrl(TComponent* owner, Pic* picture);
  ~TModalCtrl() override;

  // The source point under a canvas point with the current transform.
  c_dpoint canvas_to_source(c_dpoint canvas) const;
  // The source point under a client position.
  c_dpoint source_under(int x, int y);

  void WndProc(TMessage& m) override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void Draw() override;
  void Resized() override;

  std::unique_ptr<c_modal_ui> view;
  int32_t last_x = 0, last_y = 0;  // client pixels: the press, or the last plain-drag position
  TModalForm* form = nullptr;
  Pic* picture;
  c_transform_values current;
  // As last built into the preview; (0, 0, 1, 0) so that the first idle
  // step always builds.
  c_transform_values previewed{0, 0, 1.0, 0};
  // Set once an idle step built the preview.
  bool preview_built = false;
  bool ctrl_latched = false, alt_latched = false;
  double scale_at_press = 1.0, angle_at_press = 0;
  // False after a rebuild until the view reports its redraw complete.
  bool view_up_to_date = true;

private:
  // Moves the centre so that the source point under the press stays there.
  void keep_press_point(c_dpoint before);
};

class TModalForm : public TForm {
public:
  // 976 × 767 client pixels as designed; the caller lays it over the main
  // window. The picture is the one the control shows.
  TModalForm(TComponent* owner, Pic* picture);
  ~TModalForm() override;

  TPanel* Panel1;
  TButton* ok_btn;      // "OK", modal result 1
  TButton* cancel_btn;  // "Cancel", modal result 2
  TModalCtrl* ctrl;
  Layer* source_layer = nullptr;
  std::unique_ptr<c_transform_src> src;
};

// The caption the application gives the form.
inline constexpr const char* free_transform_hint = "変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転";

// Lifts the picture's current layer into the form's source.
void free_transform_begin(TModalForm* form);
// One idle step: rebuilds the preview after a change, then lets the view
// redraw within 300 ms; clears done while the redraw is unfinished.
void free_transform_idle_update(TModalCtrl* ctrl, bool& done);
// Merges the transform as last previewed (a drag the preview has not shown
// yet is not taken; as it stands when no preview was built yet) into the
// layer, or into every layer of a folder, with undo; the form's source is
// deleted. Nothing when begin did not run.
void free_transform_commit(TModalForm* form);

}  // namespace paint
