// Standard controls. Windowed ones (TButton, TEdit, TMemo, TComboBox,
// TPageControl, TProgressBar) show a hosted widget inside their window;
// TLabel and TSpeedButton are windowless and TPanel and TGroupBox paint
// themselves.
//
// Change events: TEdit's and TMemo's OnChange fire for user and programmatic
// changes alike; TComboBox's and TPageControl's only for the user's.
// Notifications of the user's actions are posted to the control's window and
// run from the message loop.
#pragma once

#include <string>
#include <vector>

#include "platform/core/string_list.h"
#include "platform/gui/vcl/controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);
  int ModalResult = 0;
  bool Default = false;
  bool Cancel = false;
  // Sets the parent form's ModalResult (when not 0), then OnClick.
  void Click() override;

protected:
  void CreateWnd() override;
  void TextChanged() override;
  void Dispatch(TMessage& m) override;
};

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* AOwner);
  std::string Text() const override;
  void SetText(const std::string& s) override;
  TNotifyEvent OnChange;

protected:
  void CreateWnd() override;
  void Dispatch(TMessage& m) override;
  virtual void Change();
};

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  TStrings* Lines() { return &lines_; }
  std::string Text() const override { return lines_.Text(); }
  void SetText(const std::string& s) override { lines_.SetText(s); }
  bool WantTabs = false;
  bool ReadOnly = false;
  TNotifyEvent OnChange;

protected:
  void CreateWnd() override;
  void Dispatch(TMessage& m) override;

private:
  void LinesChanged();
  TStrings lines_;
  bool syncing_ = false;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  TStrings* Items() { return &items_; }
  int ItemIndex() const;
  // Never fires OnChange.
  void SetItemIndex(int i);
  std::string Text() const override;
  // Never fires OnChange.
  void SetText(const std::string& s) override;
  int DropDownCount = 8;
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

  // Internal: the list is about to open.
  void DropDown();

protected:
  void CreateWnd() override;
  void Dispatch(TMessage& m) override;

private:
  void ItemsChanged();
  void SyncWidget();
  TStrings items_;
  TComboBoxStyle style_ = csDropDown;
  int item_index_ = -1;
};

class TLabel : public TGraphicControl {
public:
  explicit TLabel(TComponent* AOwner);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool a);
  TAlignment Alignment = taLeftJustify;

protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;

private:
  void AdjustSize();
  bool transparent_ = false;
  bool auto_size_ = true;
};

class TPanel : public TCustomControl {
public:
  explicit TPanel(TComponent* AOwner);
  TBevelCut BevelInner() const { return inner_; }
  TBevelCut BevelOuter() const { return outer_; }
  void SetBevelInner(TBevelCut b);
  void SetBevelOuter(TBevelCut b);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int w);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int w);
  // Whether the caption is painted (the class library paints it centred).
  bool ShowCaption = true;

protected:
  void Paint() override;
  void AdjustClientRect(RECT& r) override;

private:
  TBevelCut inner_ = bvNone;
  TBevelCut outer_ = bvRaised;
  int bevel_width_ = 1;
  int border_width_ = 0;
};

class TGroupBox : public TCustomControl {
public:
  explicit TGroupBox(TComponent* AOwner);

protected:
  void Paint() override;
  void AdjustClientRect(RECT& r) override;
};

// Children over a client area that scrolls vertically: a scroll bar appears
// at the right edge while the children reach below the client area (and the
// client area narrows by its width). Its background painting can be turned
// off (PaintBackground false) so children cover it.
class TScrollBox : public TCustomControl {
public:
  explicit TScrollBox(TComponent* AOwner);
  bool PaintBackground = true;
  int ClientWidth() override;
  int ScrollPosition() const { return scroll_y_; }
  // Moves the children so that content row y is at the top.
  void SetScrollPosition(int y);
  // The bottom of the children's extent in content coordinates.
  int ContentHeight() const;
  bool ScrollBarVisible() const { return bar_shown_; }
  static constexpr int kBarWidth = 16;

protected:
  void CreateWnd() override;
  void Dispatch(TMessage& m) override;
  void PaintWindow(HDC dc) override;
  void ControlsAligned() override;

private:
  void UpdateScrollBar();
  int scroll_y_ = 0;
  bool bar_shown_ = false;
  bool updating_ = false;
};

class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  // Buttons with the same GroupIndex (not 0) under one parent are a radio group.
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return down_; }
  // Changes the state (and the group's) without OnClick.
  void SetDown(bool d);
  bool Flat = false;
  // The picture; its bottom-left pixel's colour is transparent.
  TBitmap* Glyph() { return glyph_; }
  void SetGlyph(TBitmap* b);
  // A click puts the button down in its group (or up, with AllowAllUp) and
  // then runs OnClick.
  void Click() override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;

private:
  void UpdateGroup();
  bool down_ = false;
  bool pressed_ = false;
  TBitmap* glyph_;
};

class TProgressBar : public TWinControl {
public:
  explicit TProgressBar(TComponent* AOwner);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);
  // Paints at once, also in the middle of long work on the GUI thread.
  void Repaint();

protected:
  void CreateWnd() override;

private:
  void Sync();
  int min_ = 0, max_ = 100, position_ = 0;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return page_control_; }
  void SetPageControl(TPageControl* p);
  int PageIndex() const;

protected:
  void TextChanged() override;

private:
  friend class TPageControl;
  TPageControl* page_control_ = nullptr;
};

class TPageControl : public TWinControl {
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  int PageCount() const { return int(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(std::size_t(i)); }
  TTabSheet* ActivePage() const { return active_; }
  // Never fires OnChange.
  void SetActivePage(TTabSheet* p);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  // The tab's rectangle in the control's client area; empty for an index
  // out of range or before the window exists.
  RECT TabRect(int index) const;
  // Tabs in as many rows as the width needs (set before the window exists);
  // the current tab's row is always the one next to the page.
  bool MultiLine = false;
  TNotifyEvent OnChange;

  // Internal: pages come and go, captions change.
  void AddPage(TTabSheet* p);
  void RemovePage(TTabSheet* p);
  void PagesChanged();
  RECT HostedWidgetRect() override;
  void FontChanged() override;

protected:
  void CreateWnd() override;
  void AdjustClientRect(RECT& r) override;
  void Dispatch(TMessage& m) override;

private:
  void ShowActive();
  // The tab strip's height at the control's width and font.
  int StripHeight() const;
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};

// Kept by the designed forms; holds no images here.
class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}
  int Width = 16;
  int Height = 16;
};

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  unsigned Interval() const { return interval_; }
  // Restarts the timer.
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  TNotifyEvent OnTimer;

private:
  void Update();
  static void Tick(HWND, UINT, UINT_PTR id, DWORD);
  unsigned interval_ = 1000;
  bool enabled_ = true;
  UINT_PTR id_ = 0;
};

// Notification codes of CM_NOTIFY.
enum : WPARAM { NOTIFY_CLICK = 1, NOTIFY_CHANGE = 2 };
