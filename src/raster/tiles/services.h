// The raster core's process-wide services: the two tile managers and the
// registries that give pictures and layers the ids scripts and plug-ins use.
// They live in the services object (base/services.h); add_raster_services puts
// them there at start-up (and in test fixtures). Delete every picture and layer
// before the services object goes, since their grids return blocks to the
// managers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/services.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

class CPicture;
class CLayer;

// Entries are never removed, so an id stays valid (and is never reused) for the
// whole run; a removed object keeps its entry with the deleted flag set.
template <class T>
class t_registry {
public:
  struct entry {
    T* object;
    uint8_t deleted;
  };

  // Appends an entry and returns its index: the object's id.
  int add(T* object) {
    entries.push_back(entry{object, 0});
    return static_cast<int>(entries.size()) - 1;
  }
  // Sets the deleted flag of entry id (ids outside the registry are ignored).
  void mark_deleted(int id) {
    if (id >= 0 && id < size()) entries[id].deleted = 1;
  }
  // The object of entry id, or null when out of range or deleted.
  T* find(int id) const {
    return id >= 0 && id < size() && !entries[id].deleted ? entries[id].object : nullptr;
  }
  int size() const { return static_cast<int>(entries.size()); }

  std::vector<entry> entries;
};

class c_pic_registry : public t_registry<CPicture> {};
class c_layer_registry : public t_registry<CLayer> {};

// Adds a TileMgr, an ScTileMgr and both registries to the services.
void add_raster_services(c_services& services);

// The application's colour and one-channel tile managers; null without services.
TileMgr* get_tile_mgr();
ScTileMgr* get_sc_tile_mgr();

// Gives the memory of the tile managers' free blocks back to the system,
// but for keep_raw raw colour blocks: after a picture is closed, or an open
// failed or was cancelled, the blocks its tiles held would otherwise stay
// with the program until it ends. Nothing without services.
void return_free_tile_blocks(int keep_raw);

// Registers a picture and returns the id to store in the picture's id: the next
// index of the picture registry, or −1 without a registry.
int register_a_pic(CPicture* picture);
// Marks the picture's entry deleted; nothing without a registry.
void unregister_a_pic(int id);
// The live picture with this id, or null.
CPicture* find_pic(int id);

// The same for layers (the layer's constructor registers it, its destructor
// unregisters it).
int register_a_layer(CLayer* layer);
void unregister_a_layer(int id);
CLayer* find_layer(int id);

}  // namespace paint
