// The channel panel of the panel windows: the channel rows above a bar of
// six command buttons (load, store, new, delete, add to selection, add to
// channel). It follows the application's current picture and that picture's
// channel changes, and refreshes its buttons from the commands' enabled
// states in every idle step. Both listeners and the idle handler are
// unregistered when the controller goes.
#pragma once

#include "brush/ports/app_listener.h"
#include "panels/builders/layer_object_bases.h"
#include "picture/ports/pic_listener.h"

namespace paint {

class AlphaChannel;
class CPicture;
class Pic;
class TChannelCtrls;

class TChannelCtrl1Object : public TChannelCtrl1ObjectBase {
public:
  class c_channel_app_ui : public AppListener {
  public:
    explicit c_channel_app_ui(TChannelCtrl1Object* owner) : owner(owner) {}
    void current_picture_changed(CPicture* picture) override;
    TChannelCtrl1Object* owner;
  };
  class c_channel_ui : public PicListener {
  public:
    explicit c_channel_ui(TChannelCtrl1Object* owner) : PicListener("channel"), owner(owner) {}
    void current_channel_changed(AlphaChannel* channel, AlphaChannel* previous) override;
    void channel_added(AlphaChannel* channel) override;
    void channel_removed(AlphaChannel* channel) override;
    void channel_renamed(AlphaChannel* channel) override;
    TChannelCtrl1Object* owner;
  };

  TChannelCtrl1Object();
  ~TChannelCtrl1Object() override;

  TChannelCtrls* channel_list;
  Pic* picture = nullptr;  // not owned
  c_channel_app_ui app_listener{this};
  c_channel_ui picture_listener{this};

  // Each button enabled by its command's enabled state.
  void UpdateState() override;
  void SetPicture(CPicture* picture);
  virtual void ChannelChanged(AlphaChannel* channel, AlphaChannel* previous);
  virtual void ChannelAdded(int);
  virtual void ChannelRemoved(int);
  virtual void ChannelRenamed(int);

private:
  c_update_state_on_idle idle_{this};
};

}  // namespace paint
