// The record of a channel whose whole grid was replaced (from the selection):
// applying it exchanges the channel's grid with the saved one.
#pragma once

#include <memory>

#include "picture/undo/undo_data.h"
#include "raster/tiles/tiles.h"

namespace paint {

class AlphaChannel;

class UndoAlphaSaveSelect : public UndoData {
public:
  static constexpr uint8_t record_kind = 29;
  UndoAlphaSaveSelect(AlphaChannel* channel, std::unique_ptr<ScTiles> tiles)
      : channel(channel), tiles(std::move(tiles)) {
    kind = record_kind;
  }
  AlphaChannel* channel;         // not owned
  std::unique_ptr<ScTiles> tiles;  // the channel's grid before the edit
};

}  // namespace paint
