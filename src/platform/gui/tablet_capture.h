// Pen input from the window system into the built-in tablet module.
//
// Tablet events are watched application-wide and never accepted, so the window
// system still turns them into the mouse events that the program routes on;
// each one also becomes a packet for the top tablet context (wintab.h). Pen
// proximity changes are posted as WT_PROXIMITY to the window of every open
// context.
#pragma once

#include "platform/core/wintab.h"

class QTabletEvent;

namespace paint {

// Starts the capture (once; later calls do nothing). Needs the GUI session.
void install_tablet_capture();

// The pen sample a tablet event gives (positions in screen pixels).
pen_sample pen_sample_of(const QTabletEvent& event);

}  // namespace paint
