// Records of alpha-channel edits: a channel added, a channel removed (the
// record owns it until it is put back) and a channel renamed.
#pragma once

#include <string>

#include "picture/undo/undo_data.h"

namespace paint {

class AlphaChannel;

class UndoChannelName : public UndoData {
public:
  static constexpr uint8_t record_kind = 22;
  UndoChannelName(std::string name, AlphaChannel* channel)
      : name(std::move(name)), channel(channel) {
    kind = record_kind;
  }
  std::string name;       // the name before the edit
  AlphaChannel* channel;  // not owned
};

class UndoNewAlpha : public UndoData {
public:
  static constexpr uint8_t record_kind = 30;
  explicit UndoNewAlpha(AlphaChannel* channel) : channel(channel) { kind = record_kind; }
  AlphaChannel* channel;  // not owned (it is in the picture)
};

class UndoDelAlpha : public UndoData {
public:
  static constexpr uint8_t record_kind = 31;
  UndoDelAlpha(AlphaChannel* channel, int index) : channel(channel), index(index) {
    kind = record_kind;
  }
  // Deletes the channel unless applying the record gave it back.
  ~UndoDelAlpha() override;
  AlphaChannel* channel;  // owned while in the record
  int32_t index;
};

// The selection was inverted; applying inverts it again.
class UndoSelectReverse : public UndoData {
public:
  static constexpr uint8_t record_kind = 8;
  UndoSelectReverse() { kind = record_kind; }
};

}  // namespace paint
