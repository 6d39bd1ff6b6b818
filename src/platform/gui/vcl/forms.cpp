/*
 * Implements forms, the screen's list of them and the application object with its message loops.
 * Window messages reach a form through Dispatch, which turns them into closing, activation or
 * release; the application's loops fetch those messages and catch what handlers throw. Event
 * handlers may delete the form they run on, so methods hold a TObjectGuard and test it before
 * touching members again. Modal forms run a nested loop, driven by ModalResult, and a quit seen
 * there is posted again for the loops outside it.
 */
#include "platform/gui/vcl/forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <exception>
#include <map>

#include "platform/gui/cursor.h"
#include "platform/gui/modal.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/menu_qt.h"
#include "platform/gui/vcl/menu_rows.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/vcl/vcl_internal.h"
#include "platform/gui/window_styles.h"

namespace {

// The screen is made first and goes last: forms leave it as they go.
TScreen g_screen;
TApplication g_application;

// The window system's styles of a form's window.
void window_styles(TFormBorderStyle border, TFormStyle form_style, DWORD& style, DWORD& ex_style) {
  // CreateParams and FrameMargins both take their styles from here, so the computed client size
  // matches the window that is really made.
  style = border == bsNone ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  ex_style = 0;
  if (border == bsToolWindow || border == bsSizeToolWin) ex_style |= WS_EX_TOOLWINDOW;
  if (form_style == fsStayOnTop) ex_style |= WS_EX_TOPMOST;
}

// Window procedure of the application's hidden window. It catches everything, so that no exception
// passes through the window system's dispatch code.
LRESULT application_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  try {
    switch (msg) {
      case CM_MENU_CLICK:
        paint::vcl::run_menu_click(w);
        return 0;
      default:
        return DefWindowProcA(h, msg, w, l);
    }
  } catch (...) {
    paint::vcl::handle_exception(Application);
    return 0;
  }
}

// Depth first, in control order, with buttons nested in panels included; DialogKey takes the first
// match in this order.
void collect_buttons(TWinControl* w, std::vector<TButton*>& out) {
  for (int i = 0; i < w->ControlCount(); ++i) {
    TControl* c = w->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c)) out.push_back(b);
    if (auto* wc = dynamic_cast<TWinControl*>(c)) collect_buttons(wc, out);
  }
}

}  // namespace

TApplication* Application = &g_application;
TScreen* Screen = &g_screen;

namespace paint::vcl {

void handle_exception(TObject* sender) { Application->HandleException(sender); }

HCURSOR cursor_handle(TCursor c) { return Screen->Cursors(c); }

bool form_dialog_key(TForm* form, WORD key) { return form->DialogKey(key); }

bool form_preview_key(TForm* form, UINT msg, WORD& key, TShiftState s) { return form->PreviewKey(msg, key, s); }

void form_control_focused(TForm* form, TWinControl* c) { form->ControlFocused(c); }

TForm* as_form(TControl* c) { return dynamic_cast<TForm*>(c); }

}  // namespace paint::vcl

using namespace paint::vcl;

// --- TForm --------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  Screen->AddForm(this);
}

TForm::~TForm() {
  BeginDestroy();
  // By now the derived parts of the form are gone. CM_RELEASE and the application's destructor
  // therefore call BeforeDestruction earlier, while OnDestroy can still use them; this call covers
  // a plain delete.
  if (!destroy_notified_) BeforeDestruction();
  if (modal_) ModalResult = mrCancel;
  Screen->RemoveForm(this);
  if (Application->MainForm == this) Application->MainForm = nullptr;
  drop_menu_rows(this);
}

// OnCreate is fired from here and not from the constructor, so that a handler can find the derived
// form fully built.
void TForm::AfterConstruction() {
  FireEvent(OnCreate, this);
}

void TForm::BeforeDestruction() {
  if (destroy_notified_) return;
  // Set before the handler runs, so a second call, from the handler or from the destructor, does
  // not fire OnDestroy again.
  destroy_notified_ = true;
  if (OnDestroy) guarded(this, [&] { OnDestroy(this); });
}

void TForm::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // A form is a top-level window whatever owns it.
  p.WndParent = nullptr;
  window_styles(border_style_, form_style_, p.Style, p.ExStyle);
}

void TForm::CreateWnd() {
  TCustomControl::CreateWnd();
  if (QWidget* w = window_widget(Handle())) {
    w->setWindowTitle(QString::fromStdString(Text()));
    if (BorderIcons != (biSystemMenu | biMinimize | biMaximize) && border_style_ != bsNone) {
      // Only the asked-for buttons on the title bar.
      Qt::WindowFlags f = w->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      f.setFlag(Qt::WindowCloseButtonHint, (BorderIcons & biSystemMenu) != 0);
      f.setFlag(Qt::WindowMinimizeButtonHint, (BorderIcons & biMinimize) != 0);
      f.setFlag(Qt::WindowMaximizeButtonHint, (BorderIcons & biMaximize) != 0);
      w->setWindowFlags(f);
    }
  }
  // A menu set before the window existed was only stored, since MenuChanged returns without a
  // handle; its rows are built now.
  MenuChanged();
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == border_style_) return;
  border_style_ = s;
  if (HandleAllocated()) {
    // The window's kind is fixed at creation: make it again.
    bool vis = Visible();
    DestroyWnd();
    // Visible() is still true although the window is gone, and SetVisible(true) alone would return
    // early. Going through false takes the full path again, OnHide and OnShow included.
    if (vis) SetVisible(false), SetVisible(true);
  }
}

void TForm::SetFormStyle(TFormStyle s) {
  if (s == form_style_) return;
  form_style_ = s;
  if (QWidget* w = HandleAllocated() ? window_widget(Handle()) : nullptr) {
    // Qt hides a widget when its window flags change, so the state is read first and the widget
    // shown again after.
    bool vis = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, s == fsStayOnTop);
    if (vis) w->show();
  }
}

int TForm::MenuHeight() {
  // The rows follow the width wherever it came from (the program or the user).
  return menu_rows_height(this, HandleAllocated() ? window_widget(Handle()) : nullptr, ClientWidth());
}

void TForm::MenuChanged() {
  if (!HandleAllocated()) return;
  QWidget* w = window_widget(Handle());
  // A true answer means the change is put off: the rows and the layout stay as they are for now.
  // Removing the menu is not put off.
  if (menu_ && w && defer_menu_change(this)) return;
  if (!menu_ || !w) {
    drop_menu_rows(this);
  } else {
    set_menu_rows(this, w, make_menu_bar_menus(menu_->Items(), w), ClientWidth());
  }
  // The rows take their height from the client area, so the controls have to be laid out again.
  Realign();
}

void TForm::SetMenu(TMainMenu* m) {
  if (m == menu_) return;
  menu_ = m;
  MenuChanged();
}

RECT TForm::FrameMargins() {
  // The window system's frame for the form's styles: known before the window
  // exists or shows, so a size given as a client size or as an outer size
  // means the same at any time.
  DWORD style = 0, ex_style = 0;
  window_styles(border_style_, form_style_, style, ex_style);
  RECT outer{0, 0, 0, 0};
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  return RECT{-outer.left, -outer.top, outer.right, outer.bottom};
}

int TForm::ClientWidth() {
  RECT fm = FrameMargins();
  return std::max(0, int(Width() - fm.left - fm.right));
}

int TForm::ClientHeight() {
  RECT fm = FrameMargins();
  return std::max(0, int(Height() - fm.top - fm.bottom) - MenuHeight());
}

// The inverse of ClientWidth: with margins of 4 on both sides, a client width of 312 sets an outer
// width of 320.
void TForm::SetClientWidth(int w) {
  RECT fm = FrameMargins();
  SetWidth(w + fm.left + fm.right);
}

void TForm::SetClientHeight(int h) {
  RECT fm = FrameMargins();
  // The menu rows count as outside the client area here, as in ClientHeight. With margins 23 and 4
  // and rows of 20, a client height of 193 gives 240.
  SetHeight(h + MenuHeight() + fm.top + fm.bottom);
}

POINT TForm::ClientOrigin() {
  if (HandleAllocated()) {
    RECT r;
    GetWindowRect(Handle(), &r);
    return POINT{r.left, r.top};
  }
  return POINT{Left(), Top()};
}

void TForm::AdjustClientRect(RECT& r) {
  int bar = MenuHeight();
  // Controls are laid out below the menu rows: with rows of 20 and a client height of 193 the area
  // runs from 20 to 213.
  r = RECT{0, bar, ClientWidth(), bar + ClientHeight()};
}

void TForm::SetBounds(int l, int t, int w, int h) {
  const int rows_before = MenuHeight();
  TCustomControl::SetBounds(l, t, w, h);
  // A change of width can change the number of menu rows, and so the client
  // area, without a change of height.
  if (MenuHeight() != rows_before) Realign();
}

// The stored pointer may outlive its control; the guard tells, so read it through this method and
// not directly.
TWinControl* TForm::ActiveControl() const { return active_guard_.Alive() ? active_control_ : nullptr; }

void TForm::SetActiveControl(TWinControl* c) {
  active_control_ = c;
  active_guard_ = TObjectGuard(c);
  // While the form is hidden the control is only remembered; SetVisible gives it the focus once
  // the form shows.
  if (c && Visible() && c->CanFocus()) c->SetFocus();
}

void TForm::ControlFocused(TWinControl* c) {
  // Focus on the form itself is ignored, which keeps the last focused control remembered.
  if (c == this) return;
  active_control_ = c;
  active_guard_ = TObjectGuard(c);
}

// Centres the form on its first show only, so a place the user moved it to survives hiding and
// showing. A 320 x 240 form on a 1920 x 1080 screen goes to (800, 420).
void TForm::PlaceOnShow() {
  if (placed_) return;
  placed_ = true;
  if (Position == poScreenCenter) {
    int sw = Screen->Width(), sh = Screen->Height();
    SetBounds((sw - Width()) / 2, (sh - Height()) / 2, Width(), Height());
  }
}

void TForm::SetVisible(bool v) {
  if (v == Visible()) {
    // Already visible: the window is shown again, but no event fires.
    if (v && HandleAllocated()) ShowWindow(Handle(), SW_SHOW);
    return;
  }
  // Showing the window and the events below can run code that deletes this form, hence the test
  // after each.
  TObjectGuard alive(this);
  if (v) {
    PlaceOnShow();
    TCustomControl::SetVisible(true);
    HWND h = Handle();
    ShowWindow(h, SW_SHOW);
    if (!alive.Alive()) return;
    // A no-activate form (a popup over another window) leaves the active
    // form and the focus where they are.
    const bool activates = !(GetWindowLongPtrA(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    // Set before OnShow, so the handler already finds this form as the screen's active one.
    if (activates) Screen->SetActiveForm(this);
    FireEvent(OnShow, this);
    if (!alive.Alive()) return;
    if (TWinControl* c = ActiveControl(); activates && c && c->CanFocus()) c->SetFocus();
  } else {
    // OnHide runs while the window is still on the screen.
    FireEvent(OnHide, this);
    if (!alive.Alive()) return;
    TCustomControl::SetVisible(false);
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}

void TForm::SetFocus() {
  if (!HandleAllocated()) return;
  SetForegroundWindow(Handle());
  ::SetFocus(Handle());
}

void TForm::BringToFront() {
  if (HandleAllocated()) SetForegroundWindow(Handle());
}

bool TForm::Active() const { return active_; }

void TForm::Activated(bool on) {
  // Repeated activation messages stop here, so each event fires once per change. Losing activation
  // leaves the screen's active form as it was.
  if (on == active_) return;
  active_ = on;
  if (on) {
    Screen->SetActiveForm(this);
    FireEvent(OnActivate, this);
  } else if (OnDeactivate) {
    OnDeactivate(this);
  }
}

bool TForm::CloseQuery() {
  // Closing is allowed unless the handler says otherwise.
  bool can = true;
  FireEvent(OnCloseQuery, this, can);
  return can;
}

void TForm::DoClose(TCloseAction& action) {
  FireEvent(OnClose, this, action);
}

void TForm::Close() {
  if (modal_) {
    // Only asks for the end: the loop in ShowModal sees the result and runs CloseModal, which puts
    // the question to CloseQuery.
    ModalResult = mrCancel;
    return;
  }
  TObjectGuard alive(this);
  if (!CloseQuery() || !alive.Alive()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (!alive.Alive() || action == caNone) return;
  // For the main form any action other than caNone ends the program; hiding, minimizing or freeing
  // is not carried out.
  if (Application->MainForm == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize:
      if (HandleAllocated()) ShowWindow(Handle(), SW_MINIMIZE);
      break;
    case caFree: Release(); break;
    default: break;
  }
}

void TForm::Release() {
  // Posted, so the handler now running on the form can return before the form is deleted. Without
  // a window no message could arrive, so it is deleted at once and the caller must not touch it
  // again.
  if (HandleAllocated()) PostMessageA(Handle(), CM_RELEASE, 0, 0);
  else delete this;
}

void TForm::CloseModal() {
  TObjectGuard alive(this);
  // Stays caNone when CloseQuery refuses, which resets ModalResult below and keeps the modal loop
  // running.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    if (!alive.Alive()) return;
    action = caHide;
    DoClose(action);
  }
  if (!alive.Alive()) return;
  if (action == caNone) ModalResult = mrNone;
  else if (action == caFree) Release();
}

TModalResult TForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  Application->Initialize();
  TObjectGuard alive(this);
  const paint::modal_scope modal;
  // Application-modal: the other windows take no input meanwhile.
  std::vector<HWND> disabled;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TForm* f = Screen->Forms(i);
    // Only windows enabled until now are noted. If form B opens over modal form A, B notes A but
    // not the main form A has disabled, so closing B leaves the main form disabled until A ends.
    if (f != this && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
      disabled.push_back(f->Handle());
      EnableWindow(f->Handle(), FALSE);
    }
  }
  ModalResult = mrNone;
  modal_ = true;
  Show();
  SetFocus();
  // The answer when the form is deleted inside the loop and its ModalResult can no longer be read.
  TModalResult result = mrCancel;
  try {
    for (;;) {
      Application->HandleMessage();
      if (!alive.Alive()) break;
      if (Application->Terminated) ModalResult = mrCancel;
      if (ModalResult != mrNone) {
        CloseModal();
        // mrNone after CloseModal means the close was refused, so the loop goes on.
        if (!alive.Alive() || ModalResult != mrNone) break;
      }
    }
  } catch (...) {
    // The other forms must come back to life before the exception travels on, or the program would
    // take no input.
    for (HWND h : disabled) EnableWindow(h, TRUE);
    throw;
  }
  // Done before Hide, so that an enabled window is there to take the activation.
  for (HWND h : disabled) EnableWindow(h, TRUE);
  if (alive.Alive()) {
    result = ModalResult;
    modal_ = false;
    Hide();
  }
  return result;
}

bool TForm::PreviewKey(UINT msg, WORD& key, TShiftState s) {
  if (!KeyPreview) return false;
  TObjectGuard alive(this);
  if (msg == WM_KEYDOWN && OnKeyDown) OnKeyDown(this, key, s);
  else if (msg == WM_KEYUP && OnKeyUp) OnKeyUp(this, key, s);
  // True means the key is used up: the handler set it to 0, or the form is gone and the caller
  // must not go on with it.
  return !alive.Alive() || key == 0;
}

bool TForm::DialogKey(WORD key) {
  std::vector<TButton*> buttons;
  collect_buttons(this, buttons);
  for (TButton* b : buttons)
    if (((key == VK_RETURN && b->Default) || (key == VK_ESCAPE && b->Cancel)) && b->Showing() && b->Enabled()) {
      // Click may delete the form and its buttons, so nothing is touched after it.
      b->Click();
      return true;
    }
  return false;
}

void TForm::Paint() {}

void TForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_ACTIVATE:
      // The high word of WParam tells whether the window is minimized, so only the low word is
      // compared.
      Activated(LOWORD(m.WParam) != WA_INACTIVE);
      return;
    case CM_RELEASE:
      // Fires OnDestroy while the object is still whole; after the delete nothing may use this
      // form, hence the direct return.
      BeforeDestruction();
      delete this;
      return;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of WM_SYSCOMMAND's WParam itself, so they are masked off
      // before comparing.
      if ((m.WParam & 0xFFF0) == SC_CLOSE) {
        Close();
        return;
      }
      if ((m.WParam & 0xFFF0) == SC_KEYMENU) {
        if (menu_) menu_bar_key(this, int(m.LParam));
        return;
      }
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(m);
}

// --- TScreen ------------------------------------------------------------------------

HCURSOR TScreen::Cursors(TCursor id) {
  // Each id is loaded once and kept; ids the switch does not know get the arrow.
  auto it = cursors_.find(id);
  if (it != cursors_.end()) return it->second;
  const char* name = IDC_ARROW;
  switch (id) {
    case crCross: name = IDC_CROSS; break;
    case crIBeam: name = IDC_IBEAM; break;
    case crSizeNS:
    case crVSplit: name = IDC_SIZENS; break;
    case crSizeWE:
    case crHSplit: name = IDC_SIZEWE; break;
    case crSizeAll: name = IDC_SIZEALL; break;
    case crHourGlass: name = IDC_WAIT; break;
    case crNoDrop:
    case crNo: name = IDC_NO; break;
    case crHandPoint: name = IDC_HAND; break;
    default: break;
  }
  // Not stored in the map, so a call made too early does not fix a null cursor for later ones.
  if (!gui_is_running()) return nullptr;
  HCURSOR c = LoadCursorA(nullptr, name);
  cursors_[id] = c;
  return c;
}

void TScreen::SetCursor(TCursor c) {
  cursor_ = c;
  // crDefault lifts the override, which lets the windows' own cursors show again.
  paint::SetOverrideCursor(c == crDefault ? nullptr : Cursors(c));
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }

int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TForm* TScreen::ActiveForm() const { return active_; }

void TScreen::AddForm(TForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TForm* f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  // Otherwise ActiveForm() would hand out a pointer to a deleted form.
  if (active_ == f) active_ = nullptr;
}

void TScreen::SetActiveForm(TForm* f) { active_ = f; }

// --- TApplication ---------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  BeginDestroy();
  // Without the window system (at exit after it went) forms cannot be taken
  // down; the process is ending anyway, so they are let go.
  if (!gui_is_running()) {
    while (ComponentCount() > 0) RemoveComponent(Components(ComponentCount() - 1));
    return;
  }
  // Forms owned by the application go first, last created first, each told
  // before it goes.
  while (ComponentCount() > 0) {
    // The last component is looked up afresh each time, because a form's OnDestroy may itself
    // change the list.
    TComponent* c = Components(ComponentCount() - 1);
    if (auto* f = dynamic_cast<TForm*>(c)) f->BeforeDestruction();
    RemoveComponent(c);
    delete c;
  }
}

void TApplication::Initialize() {
  if (initialized_) return;
  // Set first, so a call arriving during the set-up returns at once. The message loops call this
  // each time.
  initialized_ = true;
  gui_init();
  paint::set_idle_hook([this](bool& done) { Idle(done); });
  paint::set_message_hook([this](MSG& m, bool& handled) {
    if (!OnMessage) return;
    try {
      OnMessage(m, handled);
    } catch (...) {
      HandleException(this);
    }
  });
  paint::set_activation_hook([this](bool active) {
    guarded(this, [&] {
      if (active && OnActivate) OnActivate(this);
      else if (!active && OnDeactivate) OnDeactivate(this);
    });
  });
}

HWND TApplication::Handle() {
  // Made on first use, and made again if the window was destroyed meanwhile; the class is
  // registered once per process.
  if (!handle_ || !IsWindow(handle_)) {
    Initialize();
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = application_proc;
      wc.lpszClassName = "KvVclApplication";
      RegisterClassA(&wc);
      registered = true;
    }
    handle_ = CreateWindowExA(0, "KvVclApplication", Title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
  }
  return handle_;
}

void TApplication::Idle(bool& done) {
  // True lets the loop wait for the next message; an OnIdle handler sets it to false to be called
  // again.
  done = true;
  FreeDeviceContexts();
  // No idle while a menu is open.
  if (QApplication::activePopupWidget()) return;
  if (!OnIdle) return;
  try {
    OnIdle(this, done);
  } catch (...) {
    // Done stays as the handler left it; the next idle step starts over.
    HandleException(this);
  }
}

void TApplication::HandleMessage() {
  Initialize();
  bool quit = false;
  int code = 0;
  try {
    paint::handle_message(true, &quit, &code);
  } catch (...) {
    HandleException(this);
  }
  if (quit) {
    // Tells the loops in Run and ShowModal to end, even before they meet the quit themselves.
    Terminated = true;
    PostQuitMessage(code);  // outer loops see it too
  }
}

// Handles what is queued and returns without waiting for more, so long work can keep the windows
// alive.
void TApplication::ProcessMessages() {
  Initialize();
  for (;;) {
    bool quit = false;
    int code = 0;
    bool got = false;
    try {
      got = paint::process_message(&quit, &code);
    } catch (...) {
      HandleException(this);
      // A failed handler does not stop the draining; the next message is tried.
      continue;
    }
    if (quit) {
      Terminated = true;
      PostQuitMessage(code);
      // Must leave here: going on would fetch the quit just posted, again and again.
      return;
    }
    if (!got) return;
  }
}

void TApplication::Run() {
  Initialize();
  if (MainForm && ShowMainForm) MainForm->Show();
  while (!Terminated) {
    bool quit = false;
    int code = 0;
    try {
      paint::handle_message(true, &quit, &code);
    } catch (...) {
      HandleException(this);
    }
    // This is the outermost loop, so the quit is not posted again.
    if (quit) Terminated = true;
  }
}

void TApplication::Terminate() {
  Terminated = true;
  // The flag alone would not wake a loop that is waiting for a message; the quit does.
  PostQuitMessage(0);
}

bool TApplication::Active() const { return gui_is_running() && paint::application_active(); }

void TApplication::Minimize() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TForm* f = Screen->Forms(i); f->Visible() && f->HandleAllocated()) ShowWindow(f->Handle(), SW_MINIMIZE);
}

void TApplication::Restore() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TForm* f = Screen->Forms(i); f->Visible() && f->HandleAllocated()) ShowWindow(f->Handle(), SW_RESTORE);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  return paint::vcl::message_box(text, caption, flags);
}

void TApplication::ShowException(const std::string& message) {
  std::string text = message;
  // "Disk full" becomes "Disk full."; an empty text stays empty.
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text, Title, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(TObject*) {
  std::string text;
  try {
    // Rethrows the exception being handled to learn its type, so call this only from inside a
    // catch block; elsewhere a bare throw ends the program.
    throw;
  } catch (const Exception& e) {
    text = e.Message();
  } catch (const std::exception& e) {
    text = e.what() ? e.what() : "";
  } catch (...) {
    text = "";
  }
  ShowException(text);
}

void ShowMessage(const std::string& text) { Application->MessageBox(text, Application->Title, MB_OK); }
