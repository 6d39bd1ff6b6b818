/*
 * Connects the channel panel to the application's current picture, its channels and the commands.
 * The application listener passes a new current picture to SetPicture, which moves the picture
 * listener over to it and hands it to the row list; channel events then reach the list through the
 * Channel methods. One button table drives both the click handlers and the enabled states. The
 * list and buttons are touched only while panel_alive() holds, since they belong to the panel.
 */
#include "panels/channel/channel_ctrl1_object.h"

#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "panels/channel/channel_ctrls.h"
#include "picture/pic.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/draw_helpers.h"

namespace paint {

namespace {

// Holds a pointer to member instead of a button, so one constant table serves whichever panel
// object applies it with this->*field.
struct channel_button {
  TSpeedButton* TChannelCtrl1ObjectBase::*field;
  const char* caption;  // or the icon file
  bool icon;
  int command;
};

const channel_button kButtons[6] = {
    {&TChannelCtrl1ObjectBase::to_selection_button, "S", false, cmd::select_channel_to_selection},
    {&TChannelCtrl1ObjectBase::to_channel_button, "α", false, cmd::select_selection_to_channel},
    {&TChannelCtrl1ObjectBase::new_layer_button, "new_layer.bmp", true, cmd::select_new_channel},
    {&TChannelCtrl1ObjectBase::delete_layer_button, "del_layer.bmp", true, cmd::select_delete_channel},
    {&TChannelCtrl1ObjectBase::add_to_selection_button, "S+", false, cmd::select_add_channel_to_selection},
    {&TChannelCtrl1ObjectBase::add_to_channel_button, "α+", false, cmd::select_add_selection_to_channel},
};

}  // namespace

void TChannelCtrl1Object::c_channel_app_ui::current_picture_changed(CPicture* p) {
  if (owner) owner->SetPicture(p);
}
void TChannelCtrl1Object::c_channel_ui::current_channel_changed(AlphaChannel* c, AlphaChannel* previous) {
  if (owner) owner->ChannelChanged(c, previous);
}
// The channel itself is not passed on, because the list is rebuilt from the picture as a whole.
void TChannelCtrl1Object::c_channel_ui::channel_added(AlphaChannel*) {
  if (owner) owner->ChannelAdded(0);
}
void TChannelCtrl1Object::c_channel_ui::channel_removed(AlphaChannel*) {
  if (owner) owner->ChannelRemoved(0);
}
void TChannelCtrl1Object::c_channel_ui::channel_renamed(AlphaChannel*) {
  if (owner) owner->ChannelRenamed(0);
}

TChannelCtrl1Object::TChannelCtrl1Object() {
  channel_list = new TChannelCtrls(nullptr);
  channel_list->SetAlign(alClient);
  channel_list->SetParent(panel);
  // Registered after channel_list exists, so that a picture change reported from here on finds a
  // list to fill.
  add_app_listener(&app_listener);
  for (const channel_button& b : kButtons) {
    TSpeedButton* button = this->*b.field;
    if (b.icon)
      load_button_glyph(button, get_kv_dir() + "/icon/" + b.caption);
    else
      button->SetCaption(b.caption);
    // The handler captures just the command number and so depends on neither the table entry nor
    // this object.
    const int command = b.command;
    button->OnClick = [command](TObject*) { execute_command(command); };
  }
  // A starting state only; UpdateState sets these two from their commands like the others.
  to_channel_button->SetEnabled(true);
  add_to_channel_button->SetEnabled(true);
}

TChannelCtrl1Object::~TChannelCtrl1Object() {
  remove_app_listener(&app_listener);
  // The picture is not owned and may outlive this panel, so it must not keep a pointer to a
  // listener that is a member here.
  if (picture) picture->remove_listener(&picture_listener);
  app_listener.owner = nullptr;
  picture_listener.owner = nullptr;
}

void TChannelCtrl1Object::UpdateState() {
  if (!panel_alive()) return;
  for (const channel_button& b : kButtons) set_control_enabled(this->*b.field, is_command_enabled(b.command));
}

void TChannelCtrl1Object::SetPicture(CPicture* p) {
  // A null picture, or one that is not a Pic, becomes null here and leaves the panel with no rows.
  Pic* shown = dynamic_cast<Pic*>(p);
  if (shown == picture) return;
  if (picture) picture->remove_listener(&picture_listener);
  if (shown) shown->add_listener(&picture_listener);
  // Kept current even when the panel is gone, because the destructor unregisters from whatever
  // this holds.
  picture = shown;
  if (panel_alive()) channel_list->SetPicture(shown);
}

// Only the highlight moves, so repainting the two titles concerned is enough and the rows stay as
// they are.
void TChannelCtrl1Object::ChannelChanged(AlphaChannel* channel, AlphaChannel* previous) {
  if (panel_alive()) channel_list->RepaintChannels(channel, previous);
}

void TChannelCtrl1Object::ChannelAdded(int) {
  if (panel_alive()) channel_list->Refresh();
}

void TChannelCtrl1Object::ChannelRemoved(int) {
  if (panel_alive()) channel_list->Refresh();
}

void TChannelCtrl1Object::ChannelRenamed(int) {
  if (!panel_alive()) return;
  // Saved first, since passing null clears the list's own pointer; setting it again redraws the
  // titles with the new name.
  Pic* p = channel_list->picture;
  channel_list->SetPicture(nullptr);
  channel_list->SetPicture(p);
}

}  // namespace paint
