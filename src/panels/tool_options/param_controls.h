// Controls bound to a tool setting that keep no copy of it: each idle step
// they re-read the setting, so keys, menus, scripts and other panels that
// change it are followed; a change by the user is written straight through.
//
// The sliders and the check box are bound by their Tag (the tool parameter
// id) and leave the value alone while the left button is held on them. The
// pattern lists keep a text of the main settings under "n" and a number; the
// target and gradation lists an integer setting.
#pragma once

#include <string>

#include "base/settings/config_file.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace paint {

class c_d_param;
class c_i_param;
class c_b_param;

class TParamSlider : public sgui::TKVSlider {
public:
  explicit TParamSlider(TComponent* owner);
  ~TParamSlider() override;
  void IdleUpdate() override;

  // The parameter last found for the Tag (looked up again each idle step).
  c_d_param* real_param = nullptr;
  c_i_param* int_param = nullptr;
};

// The same behaviour; a second class for the controls that give a size.
class TParamSlider2 : public TParamSlider {
public:
  using TParamSlider::TParamSlider;
};

class TParamCheckBox : public sgui::TKVCheckBox {
public:
  explicit TParamCheckBox(TComponent* owner);
  ~TParamCheckBox() override;
  void IdleUpdate() override;

  c_b_param* param = nullptr;
};

class TParamMenuList : public sgui::TMenuList {
public:
  explicit TParamMenuList(TComponent* owner);
  ~TParamMenuList() override;
};

// A text of the main settings ("n" + number), "なし" by default.
class TPatternList : public TParamMenuList {
public:
  TPatternList(TComponent* owner, int number, std::initializer_list<const char*> items);
  void IdleUpdate() override;
  void Changed() override;

  int number;
  c_config_file::Item* item = nullptr;  // found once, then kept
};

class TLassoPatternList : public TPatternList {
public:
  explicit TLassoPatternList(TComponent* owner);
};
class TShapePatternList : public TPatternList {
public:
  explicit TShapePatternList(TComponent* owner);
};
class TBucketPatternList : public TPatternList {
public:
  explicit TBucketPatternList(TComponent* owner);
};
class TMagicWandPatternList : public TPatternList {
public:
  explicit TMagicWandPatternList(TComponent* owner);
};

// An integer setting shown as the tag of the selected item.
class TIntChoiceList : public TParamMenuList {
public:
  using TParamMenuList::TParamMenuList;
  void IdleUpdate() override;
  void Changed() override;

  // The setting's current value, and storing a new one.
  virtual int Read() = 0;
  virtual void Write(int value) = 0;
};

// An integer tool parameter (its id in Tag).
class TParamIntList : public TIntChoiceList {
public:
  TParamIntList(TComponent* owner, int id);
  int Read() override;
  void Write(int value) override;
};

class TMagicWandTargetList : public TParamIntList {
public:
  explicit TMagicWandTargetList(TComponent* owner);
};
class TBucketTargetList : public TParamIntList {
public:
  explicit TBucketTargetList(TComponent* owner);
};
class TGradBlendModeList : public TParamIntList {
public:
  explicit TGradBlendModeList(TComponent* owner);
};
class TGradColorList : public TParamIntList {
public:
  explicit TGradColorList(TComponent* owner);
};

// The eyedropper's source: all layers 1, the active layer 2, the screen 4.
class TSpuitTargetList : public TIntChoiceList {
public:
  explicit TSpuitTargetList(TComponent* owner);
  int Read() override;
  void Write(int value) override;
};

}  // namespace paint
