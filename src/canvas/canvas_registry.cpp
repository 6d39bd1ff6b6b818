/*
 * Maps canvas views to ids and back through one registry object kept in the services. Only
 * registering creates it; the other calls look it up and otherwise give null, −1 or do nothing.
 * Unregistering finds the index through canvas_id, then marks it.
 */
#include "canvas/canvas_registry.h"

#include <memory>

#include "base/services.h"

namespace paint {

namespace {

c_canvas_registry* registry(bool create) {
  c_services* s = get_services();
  if (!s) return nullptr;
  c_canvas_registry* r = s->find<c_canvas_registry>();
  if (!r && create) r = s->add(std::make_unique<c_canvas_registry>());
  return r;
}

}  // namespace

void register_a_canvas(CanvasView* view) {
  if (c_canvas_registry* r = registry(true)) r->add(view);
}

void unregister_a_canvas(CanvasView* view) {
  if (c_canvas_registry* r = registry(false)) {
    const int id = canvas_id(view);
    if (id >= 0) r->mark_deleted(id);
  }
}

CanvasView* find_canvas(int id) {
  c_canvas_registry* r = registry(false);
  return r ? r->find(id) : nullptr;
}

int canvas_id(const CanvasView* view) {
  c_canvas_registry* r = view ? registry(false) : nullptr;
  if (!r) return -1;
  // Deleted entries are skipped, so a new view at a reused address gets its own index.
  for (int i = 0; i < r->size(); ++i)
    if (!r->entries[i].deleted && r->entries[i].object == view) return i;
  return -1;
}

}  // namespace paint
