// The two drawing colours as two overlapping boxes, the current slot's box on
// top, and a small switch for the transparent colour below them.
//
// A press on a box makes its slot current (and leaves transparent mode); a
// press on the switch flips transparent mode. The boxes follow the colour
// manager through its notices.
//
// Look key "fb_color_control_size" (default 40): the control's side.
#pragma once

#include "app/services/color_mgr.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace paint {

class TFBColorControl : public sgui::TWinControl2 {
public:
  // One slot's box.
  class TColorControl : public sgui::TGraphicControl2 {
  public:
    TColorControl(TComponent* owner, int slot) : TGraphicControl2(owner), slot(slot) {}
    int slot;
    void Draw() override;
    void LButtonDown(int x, int y, int keys) override;
  };
  // The transparent-colour switch.
  class TTpColorControl : public sgui::TGraphicControl2 {
  public:
    using TGraphicControl2::TGraphicControl2;
    void Draw() override;
    void LButtonDown(int x, int y, int keys) override;
  };

  // Side s from the look key; boxes s/2 square at (s/10, s/10) and
  // (s/2 − s/10, s/2 − s/10), the switch s/4 square at (s/10, s − s/4 − s/10).
  explicit TFBColorControl(TComponent* owner);
  ~TFBColorControl() override;

  // The tool box's arrangement: boxes s/2 + 2 square in opposite corners, the
  // switch s/2 − 4 square in the bottom-left corner.
  void SetBoxSize(int size);
  // Slot 0 or 1; other indexes do nothing.
  void RepaintSlot(int slot);
  void BringSlotToFront(int slot);

  void Draw() override {}

  TColorControl* box0 = nullptr;
  TColorControl* box1 = nullptr;
  TTpColorControl* transparent_button = nullptr;

private:
  class c_fb_color_ui : public ColorListener {
  public:
    explicit c_fb_color_ui(TFBColorControl* owner) : owner(owner) {}
    void color_changed(RgbHsv color, int slot) override;
    void color_index_changed(RgbHsv color, int slot) override;
    void transparent_changed() override;
    TFBColorControl* owner;
  };

  // Re-parents the boxes so the current slot's box is drawn last.
  void StackBoxes();

  c_fb_color_ui listener_{this};
};

}  // namespace paint
