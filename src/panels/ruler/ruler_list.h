// The ruler panel's list of stored rulers, its add button and the ruler angle
// control.
//
// TRulerList shows one row per ruler of the active picture's ruler set and
// follows the set's additions and removals and the active picture. Rows are
// recycled: a row taken out of the list waits among the spare rows for the
// next ruler and is deleted only with the list. A row's title applies its
// ruler to the active view; its "x" button deletes the ruler.
//
// TRulerListAddButton stores the active view's current ruler under the kind's
// name and the first free number ("平行線1", "平行線2", …); it is enabled for
// the kinds that keep a ruler worth storing (2, 3 and 9). RulerAngleCtrl edits
// the fixed ruler angle (parameter 30504, switched by 30505), enabled for the
// line kinds (1 and 2); moving its slider switches the lock on and shows
// hidden rulers.
#pragma once

#include "base/ptrvector.h"
#include "brush/ports/app_listener.h"
#include "picture/ruler_set.h"
#include "sgui/graphic_control2.h"
#include "sgui/scroll/scroll_box.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/kv_button.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"
#include "sgui/win_control2.h"

namespace paint {

class Pic;
class TRulerList;
class TRulerListItem;

class TRulerListTitle : public sgui::TGraphicControl2 {
public:
  explicit TRulerListTitle(TComponent* owner);
  // The ruler's name centred, in the title's font on a transparent
  // background, when the row has a ruler.
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  // The ruler's text to the active view.
  void LButtonDown(int x, int y, int keys) override;

  TRulerListItem* item = nullptr;
};

class TRulerListRemoveButton : public sgui::TKVButton {
public:
  explicit TRulerListRemoveButton(TComponent* owner);
  // Takes the row's ruler out of the picture's set and frees it.
  void Click() override;

  TRulerListItem* item = nullptr;
};

class TRulerListItem : public sgui::TWinControl2 {
public:
  explicit TRulerListItem(TComponent* owner);
  // The title at (0, 0), W − 20 by H; the button at (W − 17, 3), 14 by H − 6.
  void Resized() override;
  // The row's picture in the list's body: its title. The body shows each
  // row's part of its picture in the row's window whenever it paints (a
  // change of height alone repaints the body but not the rows), so the name
  // must be in that picture.
  void DrawTo(TCanvas* canvas, int x, int y) override;

  TRulerListRemoveButton* remove_button = nullptr;
  TRulerListTitle* title = nullptr;
  RulerData* ruler = nullptr;  // null for a spare row
  TRulerList* list = nullptr;
};

class TRulerList : public sgui::TKVScrollBox {
public:
  // Vertical scrolling only; follows the application's active picture.
  explicit TRulerList(TComponent* owner);
  ~TRulerList() override;

  // Shows the ruler set of another picture (null: none); the same picture
  // again does nothing.
  void SetPicture(Pic* picture);
  // Hands the ruler to the shown picture's set, which tells this list; the
  // picture counts as changed until it is saved.
  void AddRuler(RulerData* ruler);
  TRulerListItem* FindItem(RulerData* ruler);
  // The shown row at index i.
  TRulerListItem* Row(int i) const;
  // Rows one below the other from the top, 20 high, as wide as the body.
  void LayoutItems() override;

  ptrvector<TRulerListItem> spare;
  Pic* picture = nullptr;

private:
  class Listener : public RulerSetListener, public AppListener {
  public:
    explicit Listener(TRulerList* list) : list(list) {}
    void ruler_added(RulerData* ruler) override;
    void ruler_removed(RulerData* ruler) override;
    void current_picture_changed(CPicture* picture) override;
    TRulerList* list;
  };

  void AddRow(RulerData* ruler);
  void TakeOut(TRulerListItem* row);

  Listener listener_{this};
};

class TRulerListAddButton : public sgui::TKVButton {
public:
  explicit TRulerListAddButton(TComponent* owner);
  ~TRulerListAddButton() override;

  void Click() override;
  // Enabled for kinds 2, 3 and 9.
  void KindChanged(int kind);

  TRulerList* list = nullptr;  // set by the panel that holds both

private:
  class Listener : public AppListener {
  public:
    explicit Listener(TRulerListAddButton* button) : button(button) {}
    void ruler_enabled_changed(bool enabled) override;
    TRulerListAddButton* button;
  };
  Listener listener_{this};
};

class RulerAngleCtrl : public sgui::TWinControl2 {
public:
  explicit RulerAngleCtrl(TComponent* owner);
  ~RulerAngleCtrl() override;

  // The check box at (0, 0), 15 by H − 1; the slider at (15, 0), W − 29 by H;
  // the popup button at (W − 14, 8), 14 by H − 8.
  void Resized() override;
  // Slider and check box enabled for kinds 1 and 2.
  void KindChanged(int kind);

  sgui::TKVSlider* slider = nullptr;
  sgui::TKVCheckBox* check_box = nullptr;
  sgui::TSliderPopupButton* popup = nullptr;

private:
  class Listener : public AppListener {
  public:
    explicit Listener(RulerAngleCtrl* control) : control(control) {}
    void ruler_enabled_changed(bool enabled) override;
    RulerAngleCtrl* control;
  };
  void SliderChanged();

  Listener listener_{this};
};

}  // namespace paint
