// A saved selection channel of a picture: a one-channel grid and a name.
#pragma once

#include <memory>
#include <string>

#include "raster/tiles/tiles.h"

namespace paint {

class CPicture;

class AlphaChannel {
public:
  std::unique_ptr<ScTiles> tiles;
  CPicture* picture;  // the owner; not owned
  std::string name;   // empty at creation

  // The grid has the picture's tile columns and rows on its one-channel
  // manager; the picture passes them, since this layer does not know it.
  AlphaChannel(CPicture* picture, ScTileMgr* mgr, int columns, int rows)
      : tiles(std::make_unique<ScTiles>(mgr, columns, rows)), picture(picture) {}
  virtual ~AlphaChannel() = default;
};

}  // namespace paint
