// The picture's saved selection channels: the current channel, new, removed
// and renamed channels with their records.
#include <memory>
#include <string>

#include "picture/undo/channel_records.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/errors.h"
#include "raster/tiles/alpha_channel.h"

namespace paint {

// The record owns the removed channel: remove_channel only takes it out of the list. Code that
// puts the channel back must also take it out of the record, or it is deleted here while in use.
UndoDelAlpha::~UndoDelAlpha() { delete channel; }

void Pic::set_current_channel(AlphaChannel* channel) {
  if (channel == current_channel) return;
  // The member is updated before the listeners run, so one that reads current_channel already sees
  // the new channel.
  AlphaChannel* previous = current_channel;
  current_channel = channel;
  for_each_listener([&](PicListener* l) { l->current_channel_changed(channel, previous); });
}

AlphaChannel* Pic::new_channel() {
  auto channel = std::make_unique<AlphaChannel>(this, mask_tile_mgr, tile_cols, tile_rows);
  // Takes the lowest free number: with 1 and 3 in use, the new channel gets 2.
  for (int n = 1; n <= 9999; n++) {
    std::string candidate = "アルファ" + std::to_string(n);
    bool taken = false;
    for (int i = 0; i < channels.size() && !taken; i++) taken = channels[i]->name == candidate;
    if (!taken) {
      channel->name = candidate;
      break;
    }
  }
  // The new channel goes right after the current one, or to the front when none is current.
  const int index = current_channel ? channels.index_of(current_channel) + 1 : 0;
  AlphaChannel* c = channel.get();
  std::unique_ptr<UndoData> record(insert_channel(c, index));
  channel.release();
  push_undo(record.release());
  return c;
}

// Returns the record unpushed; new_channel pushes it. Listeners hear of the channel before it is
// announced as current.
UndoData* Pic::insert_channel(AlphaChannel* channel, int index) {
  channels.insert(index, channel);
  for_each_listener([&](PicListener* l) { l->channel_added(channel); });
  set_current_channel(channel);
  return new UndoNewAlpha(channel);
}

void Pic::delete_channel(AlphaChannel* channel) {
  if (!channel) return;
  push_undo(remove_channel(channel));
}

UndoData* Pic::remove_channel(AlphaChannel* channel) {
  // The index is read before the removal, because the record keeps the old position.
  const int index = channels.index_of(channel);
  if (index < 0) throw_error();
  auto record = std::make_unique<UndoDelAlpha>(channel, index);
  channels.remove(channel);
  for_each_listener([&](PicListener* l) { l->channel_removed(channel); });
  // No neighbour is chosen; the picture is left without a current channel.
  if (current_channel == channel) set_current_channel(nullptr);
  return record.release();
}

void Pic::rename_channel(AlphaChannel* channel, const std::string& name) {
  if (!channel) return;
  push_undo(set_channel_name(channel, name));
}

UndoData* Pic::set_channel_name(AlphaChannel* channel, const std::string& name) {
  if (!channel) throw_error();
  // Built before the assignment below, while channel->name is still the old name.
  auto record = std::make_unique<UndoChannelName>(channel->name, channel);
  channel->name = name;
  for_each_listener([&](PicListener* l) { l->channel_renamed(channel); });
  return record.release();
}

}  // namespace paint
