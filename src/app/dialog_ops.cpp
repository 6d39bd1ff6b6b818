/*
 * Runs the application's modal dialogs and applies what they return. Each function checks its
 * arguments first, then holds a c_modal_topmost guard while its dialog is up. The name dialogs
 * change the picture only on result 1, and the brush dialogs reduce their result to 1 or 2 for the
 * caller.
 */
#include "app/dialog_ops.h"

#include "app/services/message_box.h"
#include "app/paint_app.h"
#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "base/task_mgr.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/dialogs.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "sgui/dialogs/brush_forms.h"
#include "sgui/dialogs/option_form.h"
#include "sgui/modal_guard.h"

namespace paint {

namespace {

constexpr int kCancelled = 2;

}  // namespace

void show_option_dialog() {
  c_modal_topmost modal;
  sgui::c_option_form dialog;
  dialog.load_settings();
  dialog.run();
}

void show_layer_option_dialog(Layer* layer) {
  c_paint_app* app = get_app();
  // A layer that belongs to no picture is refused as well, since the command and the rename both
  // work on the picture.
  if (!app || !layer || !layer->picture) return;
  Pic* picture = layer->picture;
  c_modal_topmost modal;
  if (app->layer_option_form.run(layer) != 1) return;
  // Made after the dialog returned 1, so cancelling starts no command, and before the rename, so
  // that the change happens while the command is in scope.
  c_pic_set_cmd cmd(picture, cmd::layer_rename);
  picture->layer_edit.set_name(layer, app->layer_option_form.name);
}

void show_channel_option_dialog(Pic* picture, AlphaChannel* channel) {
  c_paint_app* app = get_app();
  if (!app || !picture || !channel) return;
  c_modal_topmost modal;
  if (app->channel_option_form.run(channel) != 1) return;
  c_pic_set_cmd cmd(picture, cmd::select_rename_channel);
  picture->rename_channel(channel, app->channel_option_form.name);
}
std::string about_text() {
  const bool english = ui_language_english();
  std::string text = std::string(english ? edition().english_title : edition().japanese_title) + " " + edition().version + "\n\n" +
                     (english ? "This program is provided as is, without warranty of any kind."
                              : "このプログラムは無保証で提供されます。");
  // Asking for the pool makes it where there is more than one processor.
  if (get_task_mgr("blend")) text += " mt";
  return text;
}

void show_about() {
  c_modal_topmost modal;
  message_box(about_text(), MB_ICONINFORMATION);
}

void open_view_of(CPicture* object) {
  c_paint_app* app = get_app();
  // dynamic_cast yields null both for a null object and for one that is not a Pic, so either is
  // ignored.
  if (Pic* picture = dynamic_cast<Pic*>(object); app && picture) app->open_view(picture);
}

int show_brush_set_dialog(c_brush_set* set) {
  if (!get_app() || !set) return kCancelled;
  c_modal_topmost modal;
  // Any result but 1 becomes 2, so a dialog closed with 0 also counts as cancelled.
  return sgui::c_brush_set_form().run(set) == 1 ? 1 : kCancelled;
}

int show_custom_brush_dialog(c_brush* brush, const std::string& default_name) {
  if (!get_app() || !brush) return kCancelled;
  c_modal_topmost modal;
  return sgui::c_custom_brush_form().run(brush, default_name) == 1 ? 1 : kCancelled;
}

}  // namespace paint
