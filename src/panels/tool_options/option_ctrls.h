// The option controls of the tools: fixed arrangements of parameter-bound
// sliders and check boxes, mode buttons and choice lists, laid out again
// whenever the control is resized.
//
// Look keys (ui.cfg): "slider_height", "check_box_height", "menu_list_height"
// and "button_size", with each control's own defaults.
#pragma once

#include <vector>

#include "panels/tool_options/mode_buttons.h"
#include "panels/tool_options/param_controls.h"
#include "sgui/win_control2.h"

namespace paint {

class TToolOptionCtrl : public sgui::TWinControl2 {
public:
  explicit TToolOptionCtrl(TComponent* owner) : TWinControl2(owner) {}

  int button_size = 22;  // the default of "button_size"

  // Bound to the parameter and parented here.
  TParamSlider* AddSlider(int id);
  TParamSlider2* AddSlider2(int id);
  TParamCheckBox* AddCheckBox(int id);
  template <class Button>
  Button* AddModeButton(int mode, const char* icon) {
    auto* b = new Button(this, mode);
    b->SetParent(this);
    b->LoadIcon(icon);
    return b;
  }
  template <class List>
  List* AddList() {
    auto* l = new List(this);
    l->SetParent(this);
    return l;
  }

  // Places b x b buttons in rows from (2, y): the next button goes b to the
  // right unless that would leave the control, then to a new row b lower.
  // Returns the y of the last row.
  int FlowButtons(const std::vector<TKVToolModeButton*>& buttons, int y, int b);

protected:
  int look(const char* key, int def) const;
};

class TBrushOptionCtrl : public TToolOptionCtrl {
public:
  explicit TBrushOptionCtrl(TComponent* owner);
  void Resized() override;
  TParamSlider *pressure, *rotation;
  TParamCheckBox* symmetry;
  std::vector<TKVToolModeButton*> buttons;  // freehand, line1, circle, rect, line2, curve
};

class TLassoOptionCtrl : public TToolOptionCtrl {
public:
  explicit TLassoOptionCtrl(TComponent* owner);
  void Resized() override;
  TKVToolModeButton *fill_button, *select_button;
  TParamSlider *fill_opacity, *erase_opacity;
  TParamCheckBox *aa, *add;
  TLassoPatternList* pattern;
};

class TShapeOptionCtrl : public TToolOptionCtrl {
public:
  explicit TShapeOptionCtrl(TComponent* owner);
  void Resized() override;
  std::vector<TKVToolModeButton*> select_buttons, fill_buttons;
  TParamSlider *opacity, *erase_opacity;
  TParamCheckBox* aa;
  TShapePatternList* pattern;
};

class TSpuitOptionCtrl : public TToolOptionCtrl {
public:
  explicit TSpuitOptionCtrl(TComponent* owner);
  void Resized() override;
  TSpuitTargetList* target;
};

class TGradOptionCtrl : public TToolOptionCtrl {
public:
  explicit TGradOptionCtrl(TComponent* owner);
  void Resized() override;
  TKVToolModeButton *line_button, *circle_button;
  TGradBlendModeList* blend;
  TGradColorList* colors;
  TParamSlider* opacity;
};

class TBucketOptionCtrl : public TToolOptionCtrl {
public:
  explicit TBucketOptionCtrl(TComponent* owner);
  void Resized() override;
  TParamCheckBox* all_layers;
  TBucketTargetList* target;
  TParamCheckBox *aa, *contiguous;
  TParamSlider *tolerance, *expand;
  TParamCheckBox* use_size;
  TParamSlider2* size;
  TParamSlider* opacity;
  TBucketPatternList* pattern;
};

class TMagicWandOptionCtrl : public TToolOptionCtrl {
public:
  explicit TMagicWandOptionCtrl(TComponent* owner);
  void Resized() override;
  TParamCheckBox* all_layers;
  TMagicWandTargetList* target;
  TParamCheckBox *aa, *contiguous;
  TParamSlider *tolerance, *expand;
  TParamCheckBox* use_size;
  TParamSlider2* size;
  TMagicWandPatternList* pattern;
  TParamCheckBox *use_selection, *close_gaps;
  TParamSlider* gap;
};

}  // namespace paint
