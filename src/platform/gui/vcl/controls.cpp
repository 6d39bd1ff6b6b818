/*
 * Routes window messages through a tree of controls, lays that tree out and runs drag and drop.
 * MainWndProc finds the control in the window's user data and calls its WndProc, which offers the
 * message to a running drag, then a mouse message to a child without a window of its own, and last
 * to Dispatch, which calls the event methods. Windows are made on demand by Handle(), parents
 * first, and size changes come back as WM_WINDOWPOSCHANGED to realign the children. Handlers may
 * delete the control they run on, which is why many methods test a TObjectGuard before touching
 * members again.
 */
#include "platform/gui/vcl/controls.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <algorithm>
#include <map>

#include "platform/core/key_state.h"
#include "platform/gui/cursor.h"
#include "platform/gui/input.h"
#include "platform/gui/vcl/vcl_internal.h"

namespace {

const char* const kWindowClass = "KvVclControl";
// The control whose window CreateWnd is making. Messages arrive before CreateWindowExA returns,
// when the window has no user data yet, and MainWndProc uses this to bind them to their control.
TWinControl* g_creating = nullptr;
// The control that holds the mouse until the left button goes up.
TControl* g_capture_control = nullptr;
// Kept for the life of the process (never destroyed), so that controls freed
// late at exit still find them.
std::vector<TControlCanvas*>& g_live_canvases = *new std::vector<TControlCanvas*>;
// The QPointer turns null when Qt deletes the widget, so an entry can outlive its widget and a
// lookup may give null.
std::map<const TWinControl*, QPointer<QWidget>>& g_hosted = *new std::map<const TWinControl*, QPointer<QWidget>>;

const char* window_class() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    // Without this style the window system sends a plain second press in place of
    // WM_LBUTTONDBLCLK, and DblClick would not run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &TWinControl::MainWndProc;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
    registered = true;
  }
  return kWindowClass;
}

// Relies on the mouse messages being numbered in one run. The wheel message lies just past the
// end, so it is not passed on to windowless children.
bool is_mouse_msg(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

POINT msg_point(const TMessage& m) { return POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}; }

// The right and bottom edges are outside: a span from 0 to 10 holds 9 but not 10, so two controls
// side by side never both claim a point.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// --- drag manager -------------------------------------------------------------

struct drag_state {
  // Null means that no drag is running; the drag functions test this before anything else.
  TControl* source = nullptr;
  TObjectGuard source_guard{nullptr};
  TControl* target = nullptr;
  TObjectGuard target_guard{nullptr};
  bool accepted = false;
  // The window whose mouse messages steer the drag. Escape is the exception: it cancels from
  // whichever control window receives the key.
  HWND capture = nullptr;
};
drag_state g_drag;

TControl* find_drag_target(POINT screen) {
  // Front to back over the top-level windows of ours.
  struct ctx {
    POINT p;
    TControl* hit;
  } c{screen, nullptr};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* c = reinterpret_cast<ctx*>(l);
        TWinControl* w = TWinControl::FindControl(h);
        if (!w || !IsWindowVisible(h) || !w->Enabled()) return TRUE;
        RECT r;
        GetWindowRect(h, &r);
        if (!contains(r, c->p)) return TRUE;
        TControl* hit = w;
        // Goes down one level per turn until a control has no child at the point or cannot have
        // children. ControlAtPos passes over hidden and disabled children, so a point on a
        // disabled button resolves to what lies beneath it, in the end its parent. Returning FALSE
        // afterwards stops the enumeration at the frontmost window that was hit.
        for (;;) {
          auto* wc = dynamic_cast<TWinControl*>(hit);
          if (!wc) break;
          POINT local = wc->ScreenToClient(c->p);
          TControl* next = wc->ControlAtPos(local, false, true);
          if (!next) break;
          hit = next;
        }
        c->hit = hit;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&c));
  return c.hit;
}

void set_drag_cursor(bool accepted) {
  paint::SetOverrideCursor(paint::vcl::cursor_handle(accepted ? crDrag : crNoDrop));
}

bool drag_over(TControl* t, POINT screen, TDragState state) {
  // A control without a handler refuses the drag, while one with a handler accepts unless the
  // handler clears the flag.
  if (!t || !t->OnDragOver) return false;
  POINT p = t->ScreenToClient(screen);
  bool accept = true;
  t->OnDragOver(t, g_drag.source, p.x, p.y, state, accept);
  return accept;
}

void drag_to(POINT screen) {
  TControl* t = find_drag_target(screen);
  // A dead guard counts as a change of target even when the pointers match, because a new control
  // may stand at the old address. The new one then gets dsDragEnter, and the dead one is not
  // called.
  if (t != g_drag.target || !g_drag.target_guard.Alive()) {
    if (g_drag.target && g_drag.target_guard.Alive()) drag_over(g_drag.target, screen, dsDragLeave);
    g_drag.target = t;
    g_drag.target_guard = TObjectGuard(t);
    g_drag.accepted = drag_over(t, screen, dsDragEnter);
  } else {
    g_drag.accepted = drag_over(t, screen, dsDragMove);
  }
  // A drag handler may have cancelled the drag, which clears the source. Setting the cursor then
  // would bring back the override that end_drag has just removed.
  if (g_drag.source) set_drag_cursor(g_drag.accepted);
}

void end_drag(bool drop, POINT screen) {
  if (!g_drag.source) return;
  drag_state d = g_drag;
  // The shared state is cleared before the capture is released and the handlers run. A handler
  // that cancels again then finds no drag, and one that begins a new drag does not have it wiped
  // when this function goes on with its copy.
  g_drag = drag_state{};
  if (GetCapture() == d.capture) ReleaseCapture();
  paint::SetOverrideCursor(nullptr);
  TControl* target = d.target_guard.Alive() ? d.target : nullptr;
  POINT p{0, 0};
  if (target) p = target->ScreenToClient(screen);
  if (target && !drop) drag_over(target, screen, dsDragLeave);
  bool dropped = drop && target && d.accepted;
  if (dropped && target->OnDragDrop) target->OnDragDrop(target, d.source_guard.Alive() ? d.source : nullptr, p.x, p.y);
  // The source learns of the end in either case, but gets a target only if the drop was accepted
  // and the target survived its own handler. A cancel, a refusal or a deleted target gives null.
  if (d.source_guard.Alive()) d.source->DoEndDrag(dropped && d.target_guard.Alive() ? target : nullptr, p.x, p.y);
}

// Messages of the window that holds the drag's capture.
bool drag_message(HWND h, TMessage& m) {
  if (!g_drag.source) return false;
  if (m.Msg == WM_KEYDOWN && m.WParam == WPARAM(VK_ESCAPE)) {
    POINT s{0, 0};
    GetCursorPos(&s);
    end_drag(false, s);
    return true;
  }
  if (h != g_drag.capture || !is_mouse_msg(m.Msg)) return false;
  POINT s = msg_point(m);
  // Mouse messages carry client coordinates of the capture window, while the drag functions take
  // screen coordinates.
  ClientToScreen(h, &s);
  switch (m.Msg) {
    case WM_MOUSEMOVE:
      drag_to(s);
      break;
    case WM_LBUTTONUP:
      // The release is the drag's: the source never sees it (DoEndDrag tells it).
      end_drag(true, s);
      break;
    case WM_RBUTTONDOWN:
      end_drag(false, s);
      break;
    // Other mouse messages of the capture window are swallowed as well, so neither it nor its
    // windowless children see a middle press in the middle of a drag.
    default:
      break;
  }
  return true;
}

}  // namespace

// --- shared helpers -------------------------------------------------------------

TShiftState ShiftStateFromKeys(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The key flags of a mouse message have no bit for Alt, so it is read from the keyboard state; a
  // negative value means the key is down.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

TShiftState KeyboardShiftState() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
  return s;
}

namespace paint::vcl {

TControl* drag_source() { return g_drag.source_guard.Alive() ? g_drag.source : nullptr; }

void cancel_drag() {
  POINT s{0, 0};
  GetCursorPos(&s);
  end_drag(false, s);
}

QWidget* window_widget(HWND h) {
  gui::window_rec* w = gui::find_window(h);
  return w ? w->widget.data() : nullptr;
}

void guarded(TObject* sender, const std::function<void()>& fn) {
  try {
    // Exceptions must not unwind through Qt's event delivery, which does not support it. They end
    // here and go to handle_exception.
    fn();
  } catch (...) {
    handle_exception(sender);
  }
}

namespace {

// Offers keys typed into a hosted widget to the form first, as the class
// library's own key messages do: presses and releases, so a form that
// previews a key's press hears its release too.
class hosted_key_filter : public QObject {
public:
  explicit hosted_key_filter(TWinControl* c) : control_(c), guard_(c) {}

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease && guard_.Alive()) return Released(static_cast<QKeyEvent*>(e));
    if (e->type() != QEvent::KeyPress || !guard_.Alive()) return QObject::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int vk = gui::vk_of_event(k);
    // A key without a virtual key code cannot be expressed to the handlers, so it goes straight to
    // the widget.
    if (!vk) return false;
    bool eaten = false;
    TWinControl* c = control_;
    guarded(c, [&] {
      WORD key = WORD(vk);
      TShiftState s = KeyboardShiftState();
      TForm* form = c->ParentForm();
      // Three takers in turn: the form's preview, the control's OnKeyDown, which consumes a key by
      // setting it to zero, and for Enter and Escape the form's dialog handling. When one takes
      // the key, the filter returns true and the widget never sees the press.
      if (form && form_preview_key(form, WM_KEYDOWN, key, s)) {
        eaten = true;
        return;
      }
      if (c->OnKeyDown) {
        c->OnKeyDown(c, key, s);
        if (key == 0) {
          eaten = true;
          return;
        }
      }
      if ((vk == VK_RETURN || vk == VK_ESCAPE) && form) eaten = form_dialog_key(form, WORD(vk));
    });
    return eaten;
  }

private:
  // A held key repeats as presses only.
  bool Released(QKeyEvent* k) {
    int vk = gui::vk_of_event(k);
    if (!vk || k->isAutoRepeat()) return false;
    bool eaten = false;
    TWinControl* c = control_;
    guarded(c, [&] {
      WORD key = WORD(vk);
      TShiftState s = KeyboardShiftState();
      TForm* form = c->ParentForm();
      if (form && form_preview_key(form, WM_KEYUP, key, s)) {
        eaten = true;
        return;
      }
      if (c->OnKeyUp) {
        c->OnKeyUp(c, key, s);
        eaten = key == 0;
      }
    });
    return eaten;
  }

  TWinControl* control_;
  TObjectGuard guard_;
};

void place_hosted_widget(TWinControl* c, QWidget* w) {
  const RECT r = c->HostedWidgetRect();
  w->setGeometry(r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
}

}  // namespace

void host_widget(TWinControl* c, QWidget* w) {
  // Handle() makes the control's window if there is none yet. The widget belongs to this function
  // from the call on: if there is no window to put it in, it is deleted below.
  QWidget* parent = window_widget(c->Handle());
  release_hosted_widget(c);
  if (!parent || !w) {
    delete w;
    return;
  }
  w->setParent(parent);
  place_hosted_widget(c, w);
  auto* filter = new hosted_key_filter(c);
  // As a child of the widget the filter is deleted along with it.
  filter->setParent(w);
  w->installEventFilter(filter);
  w->setEnabled(c->Enabled());
  w->show();
  // Registered before FontChanged, which finds the widget through this map to give it the
  // control's font.
  g_hosted[c] = w;
  c->FontChanged();
}

QWidget* hosted_widget(const TWinControl* c) {
  auto it = g_hosted.find(c);
  return it == g_hosted.end() ? nullptr : it->second.data();
}

void release_hosted_widget(TWinControl* c) {
  auto it = g_hosted.find(c);
  if (it == g_hosted.end()) return;
  if (QWidget* w = it->second.data()) {
    // It may be inside one of its own events: hide it and cut it loose; the
    // window's widget takes it along when the window system deletes that.
    w->hide();
    w->disconnect();
    w->blockSignals(true);
    for (QObject* f : w->children())
      if (dynamic_cast<hosted_key_filter*>(f)) {
        w->removeEventFilter(f);
        delete f;
      }
  }
  g_hosted.erase(it);
}

}  // namespace paint::vcl

using namespace paint::vcl;

// --- TControlCanvas -------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::FreeHandle() {
  // Only a device context obtained by CreateHandle is released here. One lent for the length of a
  // paint leaves own_dc_ null and stays with whoever lent it.
  if (!own_dc_) return;
  HDC dc = own_dc_;
  own_dc_ = nullptr;
  SetHandle(nullptr);
  ReleaseDC(window_, dc);
  window_ = nullptr;
  g_live_canvases.erase(std::remove(g_live_canvases.begin(), g_live_canvases.end(), this), g_live_canvases.end());
}

void TControlCanvas::CreateHandle() {
  if (!control_) return;
  HWND h = nullptr;
  bool graphic = !control_->IsWindowed();
  if (graphic) {
    TWinControl* p = control_->Parent();
    if (!p) return;
    h = p->Handle();
  } else {
    h = static_cast<TWinControl*>(control_)->Handle();
  }
  if (!h) return;
  // Making the window may lay the control out, and a layout that measures text
  // has given this canvas its device context already.
  if (own_dc_) return;
  HDC dc = GetDC(h);
  if (!dc) return;
  if (graphic) {
    // A graphic control draws on its parent's window, so the origin is moved to its corner and
    // drawing is clipped to its size. For a control at (30, 10), its own (0, 0) lands on the
    // parent's (30, 10).
    SetViewportOrgEx(dc, control_->Left(), control_->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
  }
  window_ = h;
  own_dc_ = dc;
  SetHandle(dc);
  g_live_canvases.push_back(this);
}

void FreeDeviceContexts() {
  // FreeHandle takes the canvas out of the live list, so the loop runs over a copy.
  auto list = g_live_canvases;
  for (TControlCanvas* c : list) c->FreeHandle();
}

// --- TControl -------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  font_.OnChange = [this](TObject*) {
    parent_font_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Guards expire first, so that cancel_drag below does not call DoEndDrag on an object that is
  // partly destroyed.
  BeginDestroy();
  if (g_capture_control == this) {
    g_capture_control = nullptr;
    ReleaseCapture();
  }
  if (g_drag.source == this) cancel_drag();
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetBounds(int l, int t, int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  // Unchanged bounds stop here. This also ends the recursion in which the parent's realign,
  // requested below, sets the same bounds again.
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  bool resized = w != width_ || h != height_;
  // Invalidated once with the old bounds and once with the new, so the area left behind is
  // repainted too.
  Invalidate();
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  Invalidate();
  WINDOWPOS pos{nullptr, nullptr, l, t, w, h, 0};
  Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  RequestAlign();
  if (resized) Resize();
}

POINT TControl::ClientOrigin() {
  if (!parent_) return POINT{left_, top_};
  // Adds up the offsets along the parent chain: with the parent's origin at (100, 50) and this
  // control at (10, 20), the origin is (110, 70), and the client point (5, 5) is (115, 75) on the
  // screen.
  POINT p = parent_->ClientOrigin();
  return POINT{p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) {
  POINT o = ClientOrigin();
  return POINT{p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) {
  POINT o = ClientOrigin();
  return POINT{p.x - o.x, p.y - o.y};
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  if (!v) Invalidate();
  visible_ = v;
  if (v) Invalidate();
  VisibleChanged();
  if (align_ != alNone || !v) RequestAlign();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  EnabledChanged();
}

void TControl::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  TextChanged();
}

void TControl::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  ColorChanged();
}

void TControl::SetParentFont(bool p) {
  parent_font_ = p;
  if (p) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parent_font_ || !parent_) return;
  // The handler set in the constructor clears parent_font_. It is taken off while the parent's
  // font is copied in, or a change reported by the copy would stop this control from following its
  // parent.
  auto saved = std::move(font_.OnChange);
  font_.Assign(*parent_->Font());
  font_.OnChange = std::move(saved);
  FontChanged();
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ParentFontChanged();
}

void TControl::SetCursor(TCursor c) { cursor_ = c; }

void TControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  if (p) p->InsertControl(this);
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  RequestAlign();
}

void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  // The end of the list is the front: PaintControls paints forwards, so the last control lies on
  // top, and ControlAtPos searches backwards, so it is also hit first.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  Invalidate();
}

void TControl::Invalidate() {
  if (!parent_ || !parent_->HandleAllocated() || parent_->Destroying() || width_ <= 0 || height_ <= 0) return;
  // Without a window of its own, the control marks its rectangle in the parent's window as needing
  // paint.
  RECT r = BoundsRect();
  InvalidateRect(parent_->Handle(), &r, TRUE);
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  // Goes straight to WndProc without the window system, which is how a control without a window
  // receives messages at all.
  TMessage m{msg, w, l, 0};
  WndProc(m);
  return m.Result;
}

bool TControl::MouseCapture() const { return g_capture_control == this; }

void TControl::SetMouseCapture(bool on) {
  if (on) {
    // A windowless control captures through its parent's window; this record lets
    // IsControlMouseMsg pass the messages on to the right child.
    g_capture_control = this;
    if (IsWindowed()) SetCapture(static_cast<TWinControl*>(this)->Handle());
    else if (parent_) SetCapture(parent_->Handle());
  } else if (g_capture_control == this) {
    g_capture_control = nullptr;
    ReleaseCapture();
  }
}

void TControl::Click() {
  FireEvent(OnClick, this);
}

void TControl::DblClick() {
  FireEvent(OnDblClick, this);
}

void TControl::Resize() {
  FireEvent(OnResize, this);
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  FireEvent(OnMouseDown, this, b, s, x, y);
}

void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  FireEvent(OnMouseUp, this, b, s, x, y);
}

void TControl::MouseMove(TShiftState s, int x, int y) {
  FireEvent(OnMouseMove, this, s, x, y);
}

void TControl::RequestAlign() {
  if (parent_ && !parent_->Destroying()) parent_->Realign();
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return as_form(const_cast<TControl*>(c));
}

void TControl::BeginDrag(bool) {
  if (g_drag.source) return;
  g_drag = drag_state{};
  g_drag.source = this;
  g_drag.source_guard = TObjectGuard(this);
  TObjectGuard alive(this);
  FireEvent(OnStartDrag, this);
  // OnStartDrag may have deleted this control. The drag is then dropped before any member is used.
  if (!alive.Alive()) {
    g_drag = drag_state{};
    return;
  }
  // The drag takes the mouse: the window under the control holds the capture.
  HWND h = IsWindowed() ? static_cast<TWinControl*>(this)->Handle() : (parent_ ? parent_->Handle() : nullptr);
  // Only the record is dropped here; the SetCapture below moves the capture itself. From then on
  // drag_message takes the mouse messages before they reach IsControlMouseMsg.
  if (g_capture_control) g_capture_control = nullptr;
  g_drag.capture = h;
  if (h) SetCapture(h);
  POINT s;
  // Looks for a target at once, so the cursor is right before the mouse first moves.
  if (GetCursorPos(&s)) drag_to(s);
}

bool TControl::Dragging() const { return g_drag.source == this; }

void TControl::DoEndDrag(TObject* target, int x, int y) {
  FireEvent(OnEndDrag, this, target, x, y);
}

void TControl::DoMouseDown(TMouseButton b, const TMessage& m, TShiftState extra) {
  MouseDown(b, ShiftStateFromKeys(m.WParam) | extra, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::DoMouseUp(TMouseButton b, const TMessage& m) {
  MouseUp(b, ShiftStateFromKeys(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WndProc(TMessage& m) {
  if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && DragMode == dmAutomatic) {
    // The drag starts at once; the press is not dispatched to the class
    // library's handlers (a subclass that dispatches after this still sees it).
    BeginDrag(true);
    return;
  }
  Dispatch(m);
}

void TControl::Dispatch(TMessage& m) {
  TObjectGuard alive(this);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      if (capture_on_press_) SetMouseCapture(true);
      // Arms the click that WM_LBUTTONUP completes. A release without a press on this control
      // therefore makes no click.
      clicked_ = click_events_;
      DoMouseDown(mbLeft, m, 0);
      return;
    case WM_LBUTTONDBLCLK:
      if (capture_on_press_) SetMouseCapture(true);
      // A double click does not arm clicked_. The whole sequence is MouseDown, Click, MouseUp,
      // DblClick, MouseDown with ssDouble, MouseUp, with a single Click.
      DblClick();
      if (!alive.Alive()) return;
      DoMouseDown(mbLeft, m, ssDouble);
      return;
    case WM_LBUTTONUP: {
      // The capture ends before Click runs, so a handler that opens another window does not do so
      // with the mouse still held.
      SetMouseCapture(false);
      if (clicked_) {
        clicked_ = false;
        // The capture also delivers releases from outside the control, so the position is checked:
        // on a control 80 wide, a release at x = 90 gives MouseUp but no Click.
        if (contains(ClientRect(), msg_point(m))) Click();
        if (!alive.Alive()) return;
      }
      DoMouseUp(mbLeft, m);
      return;
    }
    case WM_RBUTTONDOWN:
      DoMouseDown(mbRight, m, 0);
      return;
    case WM_RBUTTONUP:
      DoMouseUp(mbRight, m);
      return;
    case WM_MBUTTONDOWN:
      DoMouseDown(mbMiddle, m, 0);
      return;
    case WM_MBUTTONUP:
      DoMouseUp(mbMiddle, m);
      return;
    case WM_MOUSEMOVE:
      MouseMove(ShiftStateFromKeys(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      return;
    default:
      DefaultHandler(m);
  }
}

// --- TWinControl ------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // From here on Handle() makes no new window and RemoveControl no longer realigns. The loop below
  // ends because each child's destructor takes the child out of controls_.
  BeginDestroy();
  if (g_drag.capture == handle_ && handle_) cancel_drag();
  // A parent frees its children, whoever owns them.
  while (!controls_.empty()) delete controls_.back();
  release_hosted_widget(this);
  if (parent_) parent_->RemoveControl(this);
  DestroyWnd();
}

TWinControl* TWinControl::FindControl(HWND h) {
  if (!h) return nullptr;
  char name[32];
  // The user data is a control pointer only for windows of our own class, so the class name is
  // compared before the cast.
  if (GetClassNameA(h, name, sizeof name) <= 0 || std::string(name) != kWindowClass) return nullptr;
  return reinterpret_cast<TWinControl*>(GetWindowLongPtrA(h, GWLP_USERDATA));
}

LRESULT TWinControl::MainWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto* c = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  if (!c && g_creating) {
    c = g_creating;
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
    // Stored already here because handlers that run inside CreateWindowExA may need the handle
    // before CreateWnd can store it.
    c->handle_ = h;
  }
  if (!c) return DefWindowProcA(h, msg, w, l);
  TMessage m{msg, w, l, 0};
  try {
    c->WndProc(m);
  } catch (...) {
    handle_exception(c);
  }
  return m.Result;
}

HWND TWinControl::Handle() {
  if (!handle_ && !Destroying()) {
    if (parent_) parent_->Handle();
    // Tested again because making the parent's window also makes those of its children, this one
    // perhaps included. Without the test a second window would be created.
    if (!handle_) CreateWnd();
  }
  return handle_;
}

void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = Text();
  p.X = left_;
  p.Y = top_;
  p.Width = width_;
  p.Height = height_;
  if (parent_) {
    p.Style = WS_CHILD | WS_CLIPCHILDREN | (Visible() ? DWORD(WS_VISIBLE) : DWORD(0));
    p.WndParent = parent_->Handle();
  } else {
    p.Style = WS_OVERLAPPED;
  }
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // A child whose parent has no window stays without one too.
  if (parent_ && !p.WndParent) return;
  // Creations can nest, so the outer control is put back afterwards, and before the throw below.
  TWinControl* outer = g_creating;
  g_creating = this;
  RECT fm = FrameMargins();
  // The bounds include the frame margins, the window does not. With Left 50, Width 200 and margins
  // of 4 on both sides, the window is placed at 54 with a width of 192. WMWindowPosChanged adds
  // the margins back.
  HWND h = CreateWindowExA(p.ExStyle, window_class(), p.Caption.c_str(), p.Style, p.X + fm.left, p.Y + fm.top,
                           std::max(0, int(p.Width - fm.left - fm.right)),
                           std::max(0, int(p.Height - fm.top - fm.bottom)), p.WndParent, nullptr, nullptr, nullptr);
  g_creating = outer;
  if (!h) throw EOutOfResources("Error creating window");
  handle_ = h;
  SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (!Enabled()) EnableWindow(h, FALSE);
  if (Cursor() != crDefault) paint::SetWindowCursor(h, cursor_handle(Cursor()));
  if (ShowHint && !Hint.empty())
    if (QWidget* w = window_widget(h)) w->setToolTip(QString::fromStdString(Hint));
  CreateChildHandles();
}

void TWinControl::CreateChildHandles() {
  // Loops by index, since creating a child may run code that adds controls and makes the vector
  // reallocate.
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(controls_[i]); w && !w->handle_) w->CreateWnd();
}

void TWinControl::DestroyWnd() {
  if (!handle_) return;
  HWND h = handle_;
  // The handle and the user data are cleared first, so that messages sent during DestroyWindow no
  // longer reach this control.
  handle_ = nullptr;
  SetWindowLongPtrA(h, GWLP_USERDATA, 0);
  DestroyWindow(h);
}

void TWinControl::InsertControl(TControl* c) {
  if (!c || c->parent_ == this) return;
  if (c->parent_) c->parent_->RemoveControl(c);
  controls_.push_back(c);
  c->parent_ = this;
  if (c->parent_font_) c->ParentFontChanged();
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    // Re-parenting at run time: the child's window moves with it.
    if (w->handle_) {
      if (handle_) {
        ::SetParent(w->handle_, handle_);
        SetWindowPos(w->handle_, nullptr, w->left_, w->top_, w->width_, w->height_, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(w->handle_, w->Visible() ? SW_SHOWNA : SW_HIDE);
      } else {
        // The new parent has no window yet. The child gives up its own, and CreateChildHandles
        // makes a new one when the parent gets its window.
        w->DestroyWnd();
      }
    } else if (handle_) {
      w->CreateWnd();
    }
  } else {
    c->Invalidate();
  }
  if (c->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  if (g_capture_control == c) {
    g_capture_control = nullptr;
    ReleaseCapture();
  }
  // Must come before parent_ is cleared, because a windowless control can only invalidate itself
  // through its parent.
  c->Invalidate();
  controls_.erase(it);
  c->parent_ = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_ && !w->Destroying()) {
    // A windowed child without a parent has no window until it gets one again.
    ::ShowWindow(w->handle_, SW_HIDE);
    ::SetParent(w->handle_, nullptr);
  }
  if (!Destroying()) Realign();
}

bool TWinControl::ContainsControl(const TControl* c) const {
  for (; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(POINT p, bool allow_disabled, bool windowed) {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    // Callers that route mouse messages leave windowed children out, since those get their
    // messages from the window system; the drag search asks for them.
    if (c->IsWindowed() && !windowed) continue;
    if (!c->Visible() || (!c->Enabled() && !allow_disabled)) continue;
    if (contains(c->BoundsRect(), p)) return c;
  }
  return nullptr;
}

void TWinControl::Realign() {
  if (align_disabled_ > 0) {
    align_pending_ = true;
    return;
  }
  AlignControls();
}

void TWinControl::EnableAlign() {
  // Calls nest: after two disables only the second enable aligns, and only if a request came in
  // between.
  if (align_disabled_ > 0 && --align_disabled_ == 0 && align_pending_) {
    align_pending_ = false;
    AlignControls();
  }
}

void TWinControl::AlignControls() {
  if (Destroying()) return;
  if (aligning_) {
    // A control placed by this pass resized the window (content that asks its
    // window for its own height): the pass runs again once it is through, or
    // the controls would keep the sizes of the window before.
    align_pending_ = true;
    return;
  }
  auto align_pass = [this] {
    RECT r = ClientRect();
    AdjustClientRect(r);
    // Each placed control takes its strip off r, and what is left goes to the next. In a 200 by
    // 100 client area, a top control 20 high gets (0, 0, 200, 20), a left one 50 wide gets (0, 20,
    // 50, 80), and the client control gets the remaining (50, 20, 150, 80).
    static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
      std::vector<TControl*> list;
      for (TControl* c : controls_)
        if (c->Align() == a && c->Visible()) list.push_back(c);
      // Placed by their current position; equal positions keep their order.
      auto key = [a](TControl* c) {
        switch (a) {
          case alTop: return c->Top();
          // Negated so that the control nearest the edge is placed first: lower edges at 100 and
          // 80 give the keys -100 and -80, and the one at 100 stays at the bottom.
          case alBottom: return -(c->Top() + c->Height());
          case alLeft: return c->Left();
          case alRight: return -(c->Left() + c->Width());
          default: return 0;
        }
      };
      std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) { return key(x) < key(y); });
      for (TControl* c : list) {
        int w = std::max(0, int(r.right - r.left)), h = std::max(0, int(r.bottom - r.top));
        switch (a) {
          case alTop:
            c->SetBounds(r.left, r.top, w, c->Height());
            // The height is read again after SetBounds, because the control may have settled on
            // another one.
            r.top += c->Height();
            break;
          case alBottom:
            c->SetBounds(r.left, r.bottom - c->Height(), w, c->Height());
            r.bottom -= c->Height();
            break;
          case alLeft:
            c->SetBounds(r.left, r.top, c->Width(), h);
            r.left += c->Width();
            break;
          case alRight:
            c->SetBounds(r.right - c->Width(), r.top, c->Width(), h);
            r.right -= c->Width();
            break;
          default:
            // The rectangle is not reduced here, so several client controls share the same area.
            c->SetBounds(r.left, r.top, w, h);
            break;
        }
      }
    }
  };
  aligning_ = true;
  // A few passes at most: a layout whose sizes never settle stops.
  for (int pass = 0; pass < 4; ++pass) {
    align_pending_ = false;
    align_pass();
    // A child whose bounds change requests a realign, which sets align_pending_ while aligning_
    // holds. A pass that moved something is thus followed by another, and the loop ends when a
    // pass moves nothing.
    if (!align_pending_ || align_disabled_ > 0 || Destroying()) break;
  }
  // If aligning was disabled during the pass, the request stays pending for EnableAlign to carry
  // out.
  if (align_disabled_ == 0) align_pending_ = false;
  aligning_ = false;
  ControlsAligned();
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (HWND h = Handle()) ::SetFocus(h);
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetBounds(int l, int t, int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  bool resized = w != width_ || h != height_;
  TObjectGuard alive(this);
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  if (handle_) {
    // SetWindowPos sends WM_WINDOWPOSCHANGED back to this control. The flag tells
    // WMWindowPosChanged that the bounds are already stored, so it only realigns the children and
    // calls Resize.
    updating_bounds_ = true;
    RECT fm = FrameMargins();
    SetWindowPos(handle_, nullptr, l + fm.left, t + fm.top, std::max(0, int(w - fm.left - fm.right)),
                 std::max(0, int(h - fm.top - fm.bottom)), SWP_NOZORDER | SWP_NOACTIVATE);
    // The resize handlers run inside the call above and may delete the control, so nothing of it
    // is touched before this test.
    if (!alive.Alive()) return;
    updating_bounds_ = false;
  } else {
    // The bounds are already stored: the message only tells the control, so
    // it realigns its children when the size changed, window or not.
    updating_bounds_ = true;
    WINDOWPOS pos{nullptr, nullptr, l, t, w, h, UINT(resized ? 0 : int(SWP_NOSIZE))};
    Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!alive.Alive()) return;
    updating_bounds_ = false;
  }
  if (QWidget* hw = hosted_widget(this)) place_hosted_widget(this, hw);
  RequestAlign();
}

void TWinControl::SetParent(TWinControl* p) { TControl::SetParent(p); }

void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::BringToFront() {
  TControl::BringToFront();
  if (handle_) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack() { TControl::SendToBack(); }

void TWinControl::SetCursor(TCursor c) {
  TControl::SetCursor(c);
  if (handle_) paint::SetWindowCursor(handle_, cursor_handle(c));
}

void TWinControl::VisibleChanged() {
  if (Visible() && !handle_ && parent_ && parent_->handle_) CreateWnd();
  // A window without a parent is hidden here but not shown.
  if (handle_ && (parent_ || !Visible())) ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::EnabledChanged() {
  if (handle_) EnableWindow(handle_, Enabled());
  if (QWidget* w = hosted_widget(this)) w->setEnabled(Enabled());
  Invalidate();
}

void TWinControl::TextChanged() {
  if (handle_) SetWindowTextA(handle_, Text().c_str());
  Invalidate();
}

void TWinControl::FontChanged() {
  if (QWidget* w = hosted_widget(this)) {
    QFont f(QString::fromStdString(Font()->Name()));
    // A font height may be negative, so -12 becomes 12 pixels. Qt wants a pixel size above zero,
    // hence the lower limit of 1.
    f.setPixelSize(std::max(1, std::abs(Font()->Height())));
    f.setBold(Font()->Style() & fsBold);
    f.setItalic(Font()->Style() & fsItalic);
    w->setFont(f);
  }
  for (TControl* c : controls_)
    if (c->ParentFont()) c->ParentFontChanged();
  Invalidate();
}

void TWinControl::PaintControls(HDC dc) {
  std::vector<TControl*> list = controls_;
  for (TControl* c : list) {
    // Children with windows are skipped because they get a WM_PAINT of their own.
    if (c->IsWindowed() || !c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
    TObjectGuard alive(this);
    int saved = SaveDC(dc);
    POINT org{0, 0};
    GetViewportOrgEx(dc, &org);
    // Added to the origin already set, because the device context may come with an offset. SaveDC
    // and RestoreDC bracket each child, so its origin and clipping do not carry over to the next
    // one.
    SetViewportOrgEx(dc, org.x + c->Left(), org.y + c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    if (!alive.Alive()) return;
    RestoreDC(dc, saved);
  }
}

bool TWinControl::IsControlMouseMsg(TMessage& m) {
  TControl* target = nullptr;
  POINT p = msg_point(m);
  // While this window holds the capture, only the child that asked for it gets the messages,
  // wherever the mouse is. With no such child the window handles them itself. Otherwise the
  // enabled windowless child under the mouse is the target.
  if (GetCapture() == handle_) {
    if (g_capture_control && g_capture_control->parent_ == this) target = g_capture_control;
  } else {
    target = ControlAtPos(p, false);
  }
  if (m.Msg == WM_MOUSEMOVE) {
    TControl* hover = target ? target : this;
    // A child with the default cursor shows that of this window.
    HCURSOR cur = cursor_handle(hover->Cursor() != crDefault ? hover->Cursor() : Cursor());
    paint::SetWindowCursor(handle_, cur);
    if (QWidget* w = window_widget(handle_)) {
      QString tip = hover->ShowHint ? QString::fromStdString(hover->Hint) : QString();
      if (w->toolTip() != tip) w->setToolTip(tip);
    }
  }
  if (!target) return false;
  // The position is made relative to the child: (35, 12) over a child at (30, 10) arrives as (5,
  // 2). Under capture it can be negative, which survives because GET_X_LPARAM and GET_Y_LPARAM
  // read signed 16-bit halves.
  m.Result = target->Perform(m.Msg, m.WParam, MAKELPARAM(p.x - target->Left(), p.y - target->Top()));
  return true;
}

void TWinControl::WndProc(TMessage& m) {
  if (drag_message(handle_, m)) return;
  if (is_mouse_msg(m.Msg) && IsControlMouseMsg(m)) return;
  TControl::WndProc(m);
}

bool TWinControl::DoKeyDown(WORD& key, TShiftState s) {
  TForm* form = ParentForm();
  // The form previews the keys of its controls, but not its own.
  if (form && !as_form(this) && form_preview_key(form, WM_KEYDOWN, key, s)) return true;
  TObjectGuard alive(this);
  KeyDown(key, s);
  // True means that the caller must stop, either because the key was consumed or because this
  // control no longer exists.
  return !alive.Alive() || key == 0;
}

bool TWinControl::DoKeyUp(WORD& key, TShiftState s) {
  TForm* form = ParentForm();
  if (form && !as_form(this) && form_preview_key(form, WM_KEYUP, key, s)) return true;
  TObjectGuard alive(this);
  KeyUp(key, s);
  return !alive.Alive() || key == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState s) {
  FireEvent(OnKeyDown, this, key, s);
}

void TWinControl::KeyUp(WORD& key, TShiftState s) {
  FireEvent(OnKeyUp, this, key, s);
}

void TWinControl::KeyPress(char& key) {
  FireEvent(OnKeyPress, this, key);
}

void TWinControl::WMPaint(TMessage& m) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  if (!dc) return;
  // Kept in a local because EndPaint has to follow BeginPaint even when a paint handler deleted
  // the control and its handle_ member with it.
  HWND h = handle_;
  TObjectGuard alive(this);
  PaintWindow(dc);
  if (alive.Alive()) PaintControls(dc);
  EndPaint(h, &ps);
  m.Result = 0;
}

void TWinControl::WMWindowPosChanged(TMessage& m) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
  bool resized = false;
  if (pos && !updating_bounds_) {
    bool is_child = parent_ != nullptr;
    RECT fm = FrameMargins();
    if (is_child || !(pos->flags & SWP_NOMOVE)) {
      left_ = pos->x - fm.left;
      top_ = pos->y - fm.top;
    }
    if (!(pos->flags & SWP_NOSIZE)) {
      int w = pos->cx + fm.left + fm.right, h = pos->cy + fm.top + fm.bottom;
      resized = w != width_ || h != height_;
      width_ = w;
      height_ = h;
    }
  } else if (pos) {
    // SetBounds has already stored the new size, so comparing would find no difference; the flag
    // in the message tells whether the size changed.
    resized = !(pos->flags & SWP_NOSIZE);
  }
  if (resized) {
    if (QWidget* hw = hosted_widget(this)) place_hosted_widget(this, hw);
    TObjectGuard alive(this);
    Realign();
    if (!alive.Alive()) return;
    Resize();
  }
}

void TWinControl::Dispatch(TMessage& m) {
  TObjectGuard alive(this);
  switch (m.Msg) {
    case WM_PAINT:
      WMPaint(m);
      return;
    case WM_ERASEBKGND:
      if (erase_with_color_) {
        RECT r{0, 0, ClientWidth(), ClientHeight()};
        HBRUSH b = CreateSolidBrush(ColorToRGB(Color()));
        FillRect(reinterpret_cast<HDC>(m.WParam), &r, b);
        DeleteObject(b);
      }
      // A nonzero result says that the background is dealt with, even for a control that does not
      // fill it.
      m.Result = 1;
      return;
    case WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(m);
      return;
    case WM_SETFOCUS:
      if (TForm* f = ParentForm()) form_control_focused(f, this);
      if (alive.Alive() && OnEnter) OnEnter(this);
      return;
    case WM_KILLFOCUS:
      FireEvent(OnExit, this);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // A copy that handlers may change or set to zero. The dialog handling below sees the changed
      // key, while DefaultHandler gets the original message.
      WORD key = WORD(m.WParam);
      if (DoKeyDown(key, KeyboardShiftState())) return;
      if (!alive.Alive()) return;
      if ((key == VK_RETURN || key == VK_ESCAPE))
        if (TForm* f = ParentForm()) form_dialog_key(f, key);
      // What no handler took goes on to the default handling, which selects
      // the menu bar for F10 and Alt.
      if (alive.Alive()) DefaultHandler(m);
      return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = WORD(m.WParam);
      if (!DoKeyUp(key, KeyboardShiftState()) && alive.Alive()) DefaultHandler(m);
      return;
    }
    case WM_CHAR: {
      char ch = char(m.WParam);
      KeyPress(ch);
      return;
    }
    default:
      TControl::Dispatch(m);
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (!handle_) return;
  switch (m.Msg) {
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_PAINT:
      return;  // the class library decides about closing; painting is ours
    default:
      m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
  }
}

// --- TCustomControl -----------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(new TControlCanvas(this)) {}

TCustomControl::~TCustomControl() { delete canvas_; }

void TCustomControl::PaintWindow(HDC dc) {
  // A device context of the canvas's own is released before the paint's is put in its place;
  // FreeHandle would otherwise detach the borrowed one later.
  canvas_->FreeHandle();
  canvas_->SetHandle(dc);
  TObjectGuard alive(this);
  Paint();
  // The borrowed device context ends with the paint, so the canvas must not keep it.
  if (alive.Alive()) canvas_->SetHandle(nullptr);
}

// --- TGraphicControl ----------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), canvas_(new TControlCanvas(this)) {}

TGraphicControl::~TGraphicControl() { delete canvas_; }

void TGraphicControl::SetBounds(int l, int t, int w, int h) {
  // A kept device context has the origin and clipping of the old bounds. Releasing it makes the
  // next use set up a new one.
  canvas_->FreeHandle();
  TControl::SetBounds(l, t, w, h);
}

void TGraphicControl::Dispatch(TMessage& m) {
  // PaintControls passes the parent's device context in WParam, already moved and clipped to this
  // control.
  if (m.Msg == WM_PAINT && m.WParam) {
    canvas_->FreeHandle();
    canvas_->SetHandle(reinterpret_cast<HDC>(m.WParam));
    TObjectGuard alive(this);
    Paint();
    if (alive.Alive()) canvas_->SetHandle(nullptr);
    return;
  }
  TControl::Dispatch(m);
}
