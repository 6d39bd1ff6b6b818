// The application object, the screen and forms.
//
// TApplication runs the window system's message loop with the application's
// idle and message hooks. An exception that escapes a message handler, the
// idle or the message hook is shown in the exception box and the loop goes
// on. Modal forms run the same loop, idle included; menus and dialogs run it
// without idle.
//
// A form closes through OnCloseQuery(CanClose), then OnClose(Action) with
// caHide as the default, then hides (caHide), frees itself later (caFree) or
// minimises (caMinimize); the title-bar close button and a posted WM_CLOSE do
// the same. Closing the main form ends Run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gui/loop.h"
#include "platform/gui/vcl/controls.h"

class TMainMenu;
class TForm;

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;

class TForm : public TCustomControl {
public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // Runs OnCreate; TApplication::CreateForm calls it once the form is built.
  virtual void AfterConstruction();

  // Frame geometry: Left, Top, Width and Height are the window's outer
  // rectangle on the screen, the window system's frame for the border style
  // included (AdjustWindowRectEx); the client area is that rectangle less
  // the frame and the menu bar, before and after the window shows.
  void SetBounds(int l, int t, int w, int h) override;
  int ClientWidth() override;
  int ClientHeight() override;
  void SetClientWidth(int w) override;
  void SetClientHeight(int h) override;
  POINT ClientOrigin() override;

  TPosition Position = poDesigned;
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle s);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* m);
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* c);
  bool KeyPreview = false;

  void SetVisible(bool v) override;
  void Close();
  // Frees the form once the messages now waiting are handled.
  void Release();
  void SetFocus() override;
  void BringToFront() override;
  bool Active() const;

  // Application-modal: runs the message loop, idle included, until
  // ModalResult is not 0; any way of closing ends it with mrCancel.
  TModalResult ShowModal();
  TModalResult ModalResult = mrNone;
  bool Modal() const { return modal_; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // Whether the form may close (OnCloseQuery).
  virtual bool CloseQuery();
  // Called by the application before the form is freed with its owner.
  virtual void BeforeDestruction();

  // Internal: the form's key preview and dialog keys.
  bool PreviewKey(UINT msg, WORD& key, TShiftState s);
  bool DialogKey(WORD key);
  void ControlFocused(TWinControl* c);
  void Activated(bool active);

protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void AdjustClientRect(RECT& r) override;
  RECT FrameMargins() override;
  void Dispatch(TMessage& m) override;
  void Paint() override;

private:
  void DoClose(TCloseAction& action);
  void CloseModal();
  int MenuHeight();
 public:
  // Internal: the menu bar follows the main menu's items.
  void MenuChanged();

 private:
  void PlaceOnShow();

  TFormBorderStyle border_style_ = bsSizeable;
  TFormStyle form_style_ = fsNormal;
  TMainMenu* menu_ = nullptr;
  TWinControl* active_control_ = nullptr;
  TObjectGuard active_guard_{nullptr};
  bool modal_ = false;
  bool placed_ = false;
  bool destroy_notified_ = false;
  bool active_ = false;
};

class TScreen : public TComponent {
public:
  TScreen() : TComponent(nullptr) {}
  // The registration table of cursors: the class library's ids (< 0) are
  // built in, the program adds its own.
  HCURSOR Cursors(TCursor id);
  void SetCursors(TCursor id, HCURSOR c) { cursors_[id] = c; }
  // The cursor over every window; crDefault lets each window show its own.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);
  int Width() const;
  int Height() const;
  TForm* ActiveForm() const;
  int FormCount() const { return int(forms_.size()); }
  TForm* Forms(int i) const { return forms_.at(std::size_t(i)); }

  // Internal: form registration and activation.
  void AddForm(TForm* f);
  void RemoveForm(TForm* f);
  void SetActiveForm(TForm* f);

private:
  std::map<TCursor, HCURSOR> cursors_;
  TCursor cursor_ = crDefault;
  std::vector<TForm*> forms_;
  TForm* active_ = nullptr;
};

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Starts the window system and hooks the loop's idle and message steps.
  void Initialize();
  // Builds a form; the first one is the main form.
  template <class T>
  void CreateForm(T*& ref) {
    Initialize();
    ref = new T(this);
    if (!MainForm) MainForm = ref;
    ref->AfterConstruction();
  }
  // Shows the main form (unless ShowMainForm is false) and runs the loop until
  // Terminate or the main form closes.
  void Run();
  void Terminate();
  bool Terminated = false;
  // One turn of the loop: a message, or the idle and a wait.
  void HandleMessage();
  // Handles what is waiting, without idle and without waiting.
  void ProcessMessages();

  std::string Title;
  TForm* MainForm = nullptr;
  bool ShowMainForm = true;
  bool Active() const;
  void Minimize();
  void Restore();
  // A hidden window for the application's own posted messages.
  HWND Handle();

  // A message box with the given caption; answered by the test hook when set.
  int MessageBox(const std::string& text, const std::string& caption, int flags);
  // The exception box: MB_OK | MB_ICONERROR, Title as caption, a "." added.
  void ShowException(const std::string& message);
  // Shows the exception being handled (call inside a catch).
  void HandleException(TObject* sender);

  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // The idle step the loop runs (exposed for tests that drive the loop).
  void Idle(bool& done);

private:
  bool initialized_ = false;
  HWND handle_ = nullptr;
};

// The process-wide application and screen (created with the library).
extern TApplication* Application;
extern TScreen* Screen;

// A message box with the application title as caption (MB_OK).
void ShowMessage(const std::string& text);
