// Controls: TControl (bounds, visibility, mouse events, alignment),
// TWinControl (a control with its own window, created lazily, with child
// controls), TCustomControl (a windowed control that paints itself on a
// Canvas) and TGraphicControl (a windowless control painted by its parent).
//
// Windowless children: the parent's window procedure hit-tests its visible,
// enabled graphic children (topmost first) and forwards mouse messages to them
// with translated coordinates; a left press makes the parent capture the mouse
// for that child until the release. The parent paints them after its own
// painting, each with its origin moved to the child and clipped to it.
//
// Alignment: alTop, alBottom, alLeft, alRight and alClient children are laid
// out in that order within the parent's client area, whenever the parent's
// size or an aligned child changes.
//
// A control deleted by its own event handler is not touched afterwards: every
// dispatch that calls a handler checks the control's life token first.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/vcl/classes.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/window.h"

class TWinControl;
class TControl;
class TForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = unsigned;
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// Cursor ids of the class library; the program registers its own ids > 0 in
// Screen->Cursors.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
                  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crNo = -18, crHandPoint = -21, crSizeAll = -22;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// The modifier and button state of mouse message flags (MK_...), with Alt from
// the key table.
TShiftState ShiftStateFromKeys(WPARAM keys);
// The state of the keyboard now.
TShiftState KeyboardShiftState();

// Private messages of the class library.
enum : UINT {
  CM_BASE = 0xB000,
  CM_RELEASE = CM_BASE + 1,     // a form frees itself
  CM_MENU_CLICK = CM_BASE + 2,  // a chosen menu item runs its OnClick
  CM_NOTIFY = CM_BASE + 3,      // a hosted widget's notification, wParam = code
};

// A canvas on a control: its own window's DC, or for a graphic control the
// parent's with the origin moved to the control and clipped to it. Usable at
// any time; the DC is let go in every idle step and when the control moves.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TControl* c) : control_(c) {}
  ~TControlCanvas() override;
  void FreeHandle();

protected:
  void CreateHandle() override;

private:
  TControl* control_;
  HWND window_ = nullptr;
  HDC own_dc_ = nullptr;
};

// Lets every control canvas's DC go (the application's idle step does it).
void FreeDeviceContexts();

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Moves and sizes the control; WM_WINDOWPOSCHANGED and OnResize follow only
  // when something changed.
  virtual void SetBounds(int l, int t, int w, int h);
  RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }

  virtual int ClientWidth() { return width_; }
  virtual int ClientHeight() { return height_; }
  virtual void SetClientWidth(int w) { SetWidth(w); }
  virtual void SetClientHeight(int h) { SetHeight(h); }
  RECT ClientRect() { return RECT{0, 0, ClientWidth(), ClientHeight()}; }
  // Screen position of client (0, 0).
  virtual POINT ClientOrigin();
  POINT ClientToScreen(POINT p);
  POINT ScreenToClient(POINT p);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);

  std::string Caption() const { return text_; }
  void SetCaption(const std::string& s) { SetText(s); }
  virtual std::string Text() const { return text_; }
  virtual void SetText(const std::string& s);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TFont* Font() { return &font_; }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool p);
  TCursor Cursor() const { return cursor_; }
  virtual void SetCursor(TCursor c);
  std::string Hint;
  bool ShowHint = false;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* p);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  // Last in z-order (painted last, hit first); windowed controls go above
  // their windowed siblings.
  virtual void BringToFront();
  virtual void SendToBack();

  virtual void Invalidate();
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }

  LRESULT Perform(UINT msg, WPARAM w, LPARAM l);
  virtual void WndProc(TMessage& m);
  virtual bool IsWindowed() const { return false; }
  bool MouseCapture() const;
  void SetMouseCapture(bool on);

  virtual void Click();

  // Drag and drop between controls.
  TDragMode DragMode = dmManual;
  void BeginDrag(bool Immediate);
  bool Dragging() const;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  // The drag that started here ended (target null: no drop). The release that
  // ended it went to the drag, not to this control: subclasses that track the
  // button clear their state here.
  virtual void DoEndDrag(TObject* target, int x, int y);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // The parent form (the top of the parent chain when it is a form).
  TForm* ParentForm() const;

protected:
  virtual void Dispatch(TMessage& m);
  virtual void DefaultHandler(TMessage& m) { (void)m; }
  virtual void MouseDown(TMouseButton b, TShiftState s, int x, int y);
  virtual void MouseUp(TMouseButton b, TShiftState s, int x, int y);
  virtual void MouseMove(TShiftState s, int x, int y);
  virtual void DblClick();
  virtual void Resize();
  virtual void TextChanged() { Invalidate(); }
  virtual void ColorChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() { Invalidate(); }
  // Asks the parent to lay out its aligned children again.
  void RequestAlign();
  // Whether a left press captures the mouse until the release.
  bool capture_on_press_ = true;
  // Whether a left press and release inside make a click (Click, OnClick).
  // Controls that draw and handle themselves make their own clicks.
  bool click_events_ = true;

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

private:
  friend class TWinControl;
  void ParentFontChanged();
  void DoMouseDown(TMouseButton b, const TMessage& m, TShiftState extra);
  void DoMouseUp(TMouseButton b, const TMessage& m);

  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  bool clicked_ = false;
  std::string text_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool parent_font_ = true;
  TCursor cursor_ = crDefault;
  TAlign align_ = alNone;
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window, created now when it does not exist yet (the parent's first).
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }

  int ControlCount() const { return int(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(std::size_t(i)); }
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  bool ContainsControl(const TControl* c) const;
  // The child control under the client point: graphic children only unless
  // windowed is set; disabled ones only with allow_disabled; topmost first.
  TControl* ControlAtPos(POINT p, bool allow_disabled, bool windowed = false);

  // Lays out the aligned children.
  void Realign();
  void DisableAlign() { ++align_disabled_; }
  void EnableAlign();

  bool TabStop = false;
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;

  void SetBounds(int l, int t, int w, int h) override;
  void SetParent(TWinControl* p) override;
  void Invalidate() override;
  void Update() override;
  void BringToFront() override;
  void SendToBack() override;
  void SetCursor(TCursor c) override;
  bool IsWindowed() const override { return true; }
  void WndProc(TMessage& m) override;

  // Paints the graphic children over a DC of this window.
  void PaintControls(HDC dc);
  // The hosted widget takes the font; children with ParentFont follow.
  void FontChanged() override;
  // Where the hosted widget sits in the client area: all of it, unless the
  // control keeps part of it for its children (a page control's tab strip).
  virtual RECT HostedWidgetRect() { return RECT{0, 0, ClientWidth(), ClientHeight()}; }

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The window procedure every control window runs; exposed for subclassing.
  static LRESULT MainWndProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  // The control of a window made by the class library, or null.
  static TWinControl* FindControl(HWND h);

protected:
  virtual void CreateParams(TCreateParams& p);
  // Makes the window; subclasses that host a widget make it here.
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Paints the control's own look (TCustomControl: Paint).
  virtual void PaintWindow(HDC dc) { (void)dc; }
  // The part of the client area aligned children share.
  virtual void AdjustClientRect(RECT& r) { (void)r; }
  // Children were laid out or moved (after every alignment pass).
  virtual void ControlsAligned() {}
  // What the window system's window covers of the control's bounds: all of
  // it, except for forms, whose bounds include the frame.
  virtual RECT FrameMargins() { return RECT{0, 0, 0, 0}; }
  void Dispatch(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void TextChanged() override;
  // Key messages: the form's key preview first, then this control's events.
  virtual bool DoKeyDown(WORD& key, TShiftState s);
  virtual bool DoKeyUp(WORD& key, TShiftState s);
  virtual void KeyDown(WORD& key, TShiftState s);
  virtual void KeyUp(WORD& key, TShiftState s);
  virtual void KeyPress(char& key);
  // The child windows' handles are made with the parent's.
  void CreateChildHandles();
  // True while the control sets its window's bounds itself.
  bool updating_bounds_ = false;
  // Whether WM_ERASEBKGND fills the client area with Color.
  bool erase_with_color_ = true;

private:
  friend class TControl;
  bool IsControlMouseMsg(TMessage& m);
  void AlignControls();
  void WMPaint(TMessage& m);
  void WMWindowPosChanged(TMessage& m);

  HWND handle_ = nullptr;
  std::vector<TControl*> controls_;
  int align_disabled_ = 0;
  bool aligning_ = false;
  bool align_pending_ = false;
};

class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  // Usable inside and outside painting.
  TCanvas* Canvas() { return canvas_; }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

private:
  TControlCanvas* canvas_;
};

class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // The parent's surface at the control's offset.
  TCanvas* Canvas() { return canvas_; }
  void SetBounds(int l, int t, int w, int h) override;

protected:
  virtual void Paint() {}
  void Dispatch(TMessage& m) override;

private:
  TControlCanvas* canvas_;
};

namespace paint::vcl {

// The drag in progress between controls, if any: its source.
TControl* drag_source();
// Ends a drag without a drop (as Esc does).
void cancel_drag();

}  // namespace paint::vcl
