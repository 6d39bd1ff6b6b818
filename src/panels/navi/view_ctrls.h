// The panel controls that show the active picture a second time through a
// view of their own: the navigator (TNaviCtrl: the whole picture with the main
// view's visible area framed, mouse drags steering the main view) and the
// current-layer view (TLayerViewCtrl, on the sub-view control TSubViewCtrl).
//
// They are thin owners of their views: they pass painting, resizing, mouse
// and idle calls on, and point the view at the active view's picture when the
// application says the active view changed (c_view_ctrl, registered with the
// application while they exist). SetView on the view already followed does
// nothing; on another view of the same picture it refits without reloading.
#pragma once

#include <memory>

#include "app/ports/navi_ui.h"
#include "sgui/win_control2.h"
#include "view/navi_view.h"
#include "view/sub_view.h"

namespace paint {

class TSubViewCtrl : public sgui::TWinControl2, public c_view_ctrl {
public:
  // No view yet; joins the application's sub-view controls.
  explicit TSubViewCtrl(TComponent* owner);
  // Leaves the list, then deletes the view.
  ~TSubViewCtrl() override;

  // The view's idle step.
  void Idle(int& budget, bool& done) override;
  bool has_window() override { return HandleAllocated(); }
  // The followed view moved: the sub-view's source hook.
  void view_transform_changed(PicView* view) override;
  void SetView(c_view*) override {}

  void Draw() override;
  void Resized() override;

  std::unique_ptr<c_sub_view> view;
  int reserved = 0;
};

class TLayerViewCtrl : public TSubViewCtrl {
public:
  // A current-layer view on this control showing the active picture.
  explicit TLayerViewCtrl(TComponent* owner);

  void SetView(c_view* view) override;

  bool flag_1 = false, flag_2 = false;
};

class TNaviCtrl : public sgui::TWinControl2, public c_view_ctrl {
public:
  // A navigator view on this control showing the active picture, framing the
  // active canvas view; joins the application's navigator controls.
  explicit TNaviCtrl(TComponent* owner);
  ~TNaviCtrl() override;

  void SetView(c_view* view) override;
  // The view's idle step, then its frame of the main view.
  void Idle(int& budget, bool& done) override;
  bool has_window() override { return HandleAllocated(); }
  // The framed view moved: the frame follows.
  void view_transform_changed(PicView* view) override;

  void Draw() override;
  void Resized() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void MouseHover(int x, int y, int keys) override;

  std::unique_ptr<NaviView> view;
  bool flag_1 = false, flag_2 = false;
};

}  // namespace paint
