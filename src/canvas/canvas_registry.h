// The registry scripts address canvas views by: a view's id is its index, kept
// for the whole run (a closed view's entry stays, marked deleted), so an id a
// script holds never names another view.
#pragma once

#include "raster/tiles/services.h"

namespace paint {

class CanvasView;

class c_canvas_registry : public t_registry<CanvasView> {};

// Registers a view (the registry is added to the services on first use);
// nothing without services.
void register_a_canvas(CanvasView* view);
void unregister_a_canvas(CanvasView* view);
// The live view with this id, or null.
CanvasView* find_canvas(int id);
// The view's id, or −1.
int canvas_id(const CanvasView* view);

}  // namespace paint
