// The compact all-in-one brush panel, 142 pixels wide, of light brush
// controls: brush part 1 (blend mode and type lists, size, opacity, pressure
// opacity, spacing, texture and correction) and brush part 2 (five tabbed
// pages: mix, rotation, pressure, random, other). TSimplePanel1 adds a colour
// part above them (picker, HSV sliders, RGB sliders behind tabs).
//
// Each part can be shown or hidden; the panel then lays itself out again from
// y = 3: the colour part 170 high, brush part 1 at its own height, brush part
// 2 230 high. The visibility is kept under "panel1_color_visible",
// "panel1_brush1_visible" and "panel1_brush2_visible" (1 when missing).
#pragma once

#include <vector>

#include "app/ports/simple_panel_parts.h"
#include "panels/controls/page_ctrl.h"
#include "sgui/win_control2.h"

namespace sgui {
class TPanel2;
class TMenuList;
}

namespace paint {

class c_config_file;
class s_brush_check_box;
class s_brush_slider;
class THSVControl;
class THSVSliders;
class TRGBControl;

class TSimplePanel1B : public sgui::TWinControl2, public c_simple_panel_parts {
public:
  explicit TSimplePanel1B(TComponent* owner);
  // Leaves the program-wide place when it holds this panel.
  ~TSimplePanel1B() override;

  sgui::TPanel2* brush_part1 = nullptr;
  s_page_ctrl* brush_part2 = nullptr;
  // mix, rotation, pressure, random, other
  sgui::TPanel2* pages[5] = {};
  int indent = 0;
  std::vector<s_brush_slider*> sliders;    // not owned
  std::vector<s_brush_check_box*> boxes;   // not owned
  std::vector<sgui::TMenuList*> lists;     // not owned

  // The slider or box of a brush parameter, or null.
  s_brush_slider* Slider(int param) const;
  s_brush_check_box* Box(int param) const;

  // The colour part, null in this class.
  virtual TWinControl* ColorPart() const { return nullptr; }
  // Places the shown parts one below the other from y = 3.
  void ArrangeParts();
  // The same at width W (colour part and brush part 2 W wide); the panel
  // becomes W wide and as high as its shown parts reach.
  void SetLayoutWidth(int width) override;

  // The parts' visibility from the three keys, then a new layout; the colour
  // key is written only when there is a colour part.
  void LoadConfig(c_config_file* store);
  void SaveConfig(c_config_file* store) const;

  bool is_part_visible(int command_id) const override;
  void set_part_visible(int command_id, bool visible) override;

protected:
  // Lays the parts out at the width (-1: keep the widths) and returns the
  // bottom of the last shown part.
  int PlaceParts(int width);

private:
  TWinControl* Part(int command_id) const;
  s_brush_slider* AddSlider(TWinControl* parent, int param, int x, int y, int w);
  s_brush_check_box* AddBox(TWinControl* parent, int param, int x, int y, int w);
  template <class List>
  List* AddList(TWinControl* parent, int x, int y, int w);
  void AddFrame(TWinControl* parent, int y, int h);
};

class TSimplePanel1 : public TSimplePanel1B {
public:
  explicit TSimplePanel1(TComponent* owner);

  s_page_ctrl* color_part = nullptr;
  THSVControl* hsv = nullptr;
  THSVSliders* hsv_sliders = nullptr;
  TRGBControl* rgb = nullptr;

  TWinControl* ColorPart() const override { return color_part; }
};

}  // namespace paint
