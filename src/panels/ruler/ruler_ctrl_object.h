// The ruler panel: the ruler kind used for snapping, a box that shows or
// hides the active picture's rulers, the two division sliders of the
// perspective grids, the custom grid dialog, and below them the angle
// control and the list of the picture's rulers. The box follows the
// picture's ruler flag through an application listener, unregistered when
// the panel goes.
#pragma once

#include "brush/ports/app_listener.h"
#include "panels/builders/layer_object_bases.h"

namespace paint {

class TRulerCtrlObject : public TRulerCtrlObjectBase {
public:
  class Listener : public AppListener {
  public:
    explicit Listener(TRulerCtrlObject* owner) : owner(owner) {}
    void ruler_enabled_changed(bool) override {}
    void ruler_changed() override;
    TRulerCtrlObject* owner;
  };

  TRulerCtrlObject();
  ~TRulerCtrlObject() override;

  Listener app_listener{this};

  // What one of the panel's inputs asks: the kind list sets the current ruler
  // kind; the box shows or hides the active picture's rulers; a division
  // slider switches the grids back to the slider divisions; the custom
  // button runs the custom grid dialog and on OK switches to its patterns.
  void RulerInput(TObject* sender);
  // The box takes the active picture's ruler flag.
  void RulerChanged();
};

}  // namespace paint
