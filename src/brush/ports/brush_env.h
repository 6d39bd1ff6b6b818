// The neighbours' services that brush code calls: the debug log, the language
// flag, the plug-in host and the brush engine. Each call does what the neighbour
// asks for when it is absent, so brushes work in tests and before start-up ends.
// Defined in brush_env.cpp from the services, except brush_hand_tip_to_engine,
// which the engine defines (engine/brush_engine.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paint {

class c_brush;
class BrushBitmap;

// A debug line.
void brush_debug(const char* line);
// Whether the program shows English texts (else Japanese).
bool brush_ui_english();
// The pressure-mode texts in the interface language: none, size, opacity and
// size+opacity, the four a brush's pressure mode is set and read by
// (c_brush::set_pressure_mode_text, get_pressure_mode_text).
std::vector<std::string> pressure_mode_texts();
// Tells the loaded plug-ins that a brush changed (nothing without a plug-in manager).
void brush_notify_plugins(c_brush* brush, int16_t code);
// Hands a tip to the brush engine (nothing without an engine).
void brush_hand_tip_to_engine(BrushBitmap* tip);

}  // namespace paint
