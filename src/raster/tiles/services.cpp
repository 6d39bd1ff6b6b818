/*
 * Puts the tile managers and both registries into the services object and forwards the free
 * functions here to them. Each call looks its service up again through find_service and keeps no
 * pointer between calls. When the lookup gives null, the forwarding calls return −1 or null, or do
 * nothing.
 */
#include "raster/tiles/services.h"

#include <memory>

#include "platform/core/kv_alloc.h"

namespace paint {

namespace {

template <class T>
T* find_service() {
  c_services* s = get_services();
  return s ? s->find<T>() : nullptr;
}

}  // namespace

void add_raster_services(c_services& services) {
  services.add(std::make_unique<TileMgr>());
  services.add(std::make_unique<ScTileMgr>());
  services.add(std::make_unique<c_pic_registry>());
  services.add(std::make_unique<c_layer_registry>());
}

TileMgr* get_tile_mgr() { return find_service<TileMgr>(); }
ScTileMgr* get_sc_tile_mgr() { return find_service<ScTileMgr>(); }

void return_free_tile_blocks(int keep_raw) {
  if (TileMgr* mgr = get_tile_mgr()) mgr->trim(keep_raw);
  // The count covers raw blocks of the colour manager only; free bit and alpha blocks go whatever
  // keep_raw is.
  if (ScTileMgr* mgr = get_sc_tile_mgr()) mgr->trim(0);
  // Freed blocks of the heap's size stay with the heap as holes between the
  // blocks still held: its free pages go back too.
  kv_trim_heap();
}

int register_a_pic(CPicture* picture) {
  c_pic_registry* r = find_service<c_pic_registry>();
  // An id of −1 can later go to unregister_a_pic or find_pic, since the registry rejects negative
  // ids.
  return r ? r->add(picture) : -1;
}

void unregister_a_pic(int id) {
  if (c_pic_registry* r = find_service<c_pic_registry>()) r->mark_deleted(id);
}

CPicture* find_pic(int id) {
  c_pic_registry* r = find_service<c_pic_registry>();
  return r ? r->find(id) : nullptr;
}

int register_a_layer(CLayer* layer) {
  c_layer_registry* r = find_service<c_layer_registry>();
  return r ? r->add(layer) : -1;
}

void unregister_a_layer(int id) {
  if (c_layer_registry* r = find_service<c_layer_registry>()) r->mark_deleted(id);
}

CLayer* find_layer(int id) {
  c_layer_registry* r = find_service<c_layer_registry>();
  return r ? r->find(id) : nullptr;
}

}  // namespace paint
