// The zoom and rotation strip under a panel window's navigator: a rotation
// row (slider, counter-clockwise, clockwise, reset) above a zoom row (slider,
// zoom out, zoom in, 1:1). The sliders set the active view's angle and zoom
// and read back what the view took; the buttons run the view commands. The
// application's idle step refreshes the enabled states of the strip in each
// of its panel windows; the strip follows the active view when told
// (UpdateFromView).
#pragma once

#include "panels/builders/layer_object_bases.h"
#include "panels/navi/navi_rows.h"

namespace paint {

class TNaviPanelObject : public TNaviPanelObjectBase {
public:
  TNaviPanelObject();
  ~TNaviPanelObject() override;

  // Sliders and the step buttons with an active view; reset while the view
  // is rotated; the zoom buttons as their commands allow.
  void UpdateState() override;
  // Rotation := -(the view's angle in tenths), zoom := its factor.
  void UpdateFromView();
  void FollowView() { UpdateFromView(); }
  // Sliders W - 71 wide at 4; the buttons at W - 65, W - 46 and W - 23.
  void ArrangeControls();
  // The least strip: both sliders show caption and value beside the
  // buttons; the strip's own height.
  SIZE NeededSize();

  void RotationChanged();
  void ZoomChanged();

private:
  c_follow_active_view<TNaviPanelObject> navi_ui_{this};
};

}  // namespace paint
