// What the class library's sources share among themselves and nobody else
// includes: the Qt side of hosted widgets and the links between the units.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/gui/gui_internal.h"
#include "platform/gui/vcl/controls.h"

class TForm;

namespace paint::vcl {

// Shows the current exception in the exception box (TApplication::HandleException).
void handle_exception(TObject* sender);
// The window cursor for a cursor id (Screen->Cursors).
HCURSOR cursor_handle(TCursor c);
// Enter and Esc for the form's Default and Cancel buttons; true when taken.
bool form_dialog_key(TForm* form, WORD key);
// The form's key preview: true when the form's OnKeyDown set the key to 0.
bool form_preview_key(TForm* form, UINT msg, WORD& key, TShiftState s);
// A windowed control got the focus: the form's ActiveControl follows.
void form_control_focused(TForm* form, TWinControl* c);
// Whether the control is a TForm.
TForm* as_form(TControl* c);

// The Qt widget behind a window of ours (null when it has none).
QWidget* window_widget(HWND h);

// Runs fn in the class library's exception frame: an exception is shown by
// the application and goes no further (never through Qt's event handling).
void guarded(TObject* sender, const std::function<void()>& fn);

// Makes a Qt widget fill the control's window; keys typed into it pass the
// form's key preview and dialog keys first. The control takes ownership.
void host_widget(TWinControl* c, QWidget* w);
QWidget* hosted_widget(const TWinControl* c);
// Hides and disowns the control's hosted widget: it goes with the window's
// widget when the window system deletes that.
void release_hosted_widget(TWinControl* c);

}  // namespace paint::vcl
