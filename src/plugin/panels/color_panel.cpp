/*
 * Lets the user pick and edit the two colour slots while the program keeps the colours. Clicks and
 * drags read the current slot, write to the program and wait for its events to trigger the redraw,
 * except that a slider also reads its byte back straight after writing. A change of current slot
 * reaches the picker and the sliders through the listener's default, which calls on_refresh; the
 * swatch box overrides it to restack its squares instead.
 */
#include "plugin/panels/color_panel.h"

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/panels/panel_factories.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

namespace {

int current_slot() { return host_get_state(1, 0); }

uint8_t byte_of(const plugin_rgb& c, int component) { return component == 0 ? c.r : component == 1 ? c.g : c.b; }

// Red goes into the lowest byte: r 1, g 2, b 3 gives 0x030201. host_set_color is given its colour
// in this form.
uint32_t packed(const plugin_rgb& c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

}  // namespace

// --- swatches -------------------------------------------------------------------

FBColorControl::FBColorControl() {
  width = 40;
  height = 40;
  fore = make_control<ColorControl>(0);
  back = make_control<ColorControl>(1);
  transparent = make_control<TpColorControl>();
  // The current slot's swatch is attached last, so it is drawn on top.
  if (current_slot() != 0) {
    append_child(*this, fore);
    append_child(*this, back);
  } else {
    append_child(*this, back);
    append_child(*this, fore);
  }
  append_child(*this, transparent);
  // The squares overlap: one covers 4 to 24 on both axes, the other 18 to 38, so the stacking
  // order decides who shows in the shared corner from 18 to 24. The transparent button overlaps
  // neither.
  fore->set_bounds(4, 4, 20, 20);
  back->set_bounds(18, 18, 20, 20);
  transparent->set_bounds(0, 26, 12, 12);
}

void FBColorControl::on_color_index_changed() {
  const int slot = current_slot();
  // Only the order changes here, the bounds stay. A slot other than 0 or 1 leaves the order as it
  // is.
  if (slot == 0) fore->bring_to_front();
  if (slot == 1) back->bring_to_front();
}

void FBColorControl::on_color_changed(int slot) {
  if (slot == 0) fore->invalidate();
  if (slot == 1) back->invalidate();
}

void FBColorControl::on_transparent_changed() { transparent->invalidate(); }
void FBColorControl::on_mask_color_changed() { transparent->invalidate(); }

void FBColorControl::on_state_changed(int kind) {
  if (kind == 4) transparent->invalidate();
}

void FBColorControl::ColorControl::left_button_down(LMouseEvent*) {
  host_set_color_state(1, slot);
  // The command is a toggle, so it may run only while the transparent colour is on; run
  // unconditionally, it would switch it on with every second click.
  if (host_get_state(2, 0) != 0) host_exec_command(transparent_colour_command);
}

void FBColorControl::ColorControl::draw(LGraphics* g) {
  const plugin_rgb c = host_get_color(slot);
  g->fill_rect({0, 0, width, height}, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1});
}

void FBColorControl::TpColorControl::left_button_down(LMouseEvent*) {
  if (host_get_state(0, 0) == 0) {
    // A mask grey of 0 is the mask's "transparent": set it back to white
    // first; while painting on the mask that is all the button does.
    host_set_color_state(0, 255);
    if (host_get_state(4, 0) != 0) return;
  }
  // Reached when the mask grey was not 0, or when it was 0 but state 4 is off. In the second case
  // one click both resets the grey to 255 and toggles the transparent colour.
  host_exec_command(transparent_colour_command);
}

void FBColorControl::TpColorControl::draw(LGraphics* g) {
  // The checker is a grey ground with two opposite quarters painted white: at 12 × 12 these are 6
  // × 6 squares at (0, 0) and (6, 6).
  g->fill_rect({0, 0, width, height}, {0.5f, 0.5f, 0.5f, 1});
  g->fill_rect({0, 0, width / 2, height / 2}, {1, 1, 1, 1});
  g->fill_rect({width / 2, height / 2, width / 2, height / 2}, {1, 1, 1, 1});
  // Two separate conditions light the red frame: a mask grey of 0 counts only while state 4 is on,
  // whereas state 2 counts by itself.
  const bool mask_transparent = host_get_state(4, 0) != 0 && host_get_state(0, 0) == 0;
  if (mask_transparent || host_get_state(2, 0) != 0) g->draw_rect({0, 0, width, height}, {1, 0, 0, 1});
}

// --- HSV picker -----------------------------------------------------------------

LHsv HsvControl::get_hsv() {
  int hsv[3];
  host_get_color_hsv(hsv, current_slot());
  return {hsv[0], uint8_t(hsv[1]), uint8_t(hsv[2])};
}

// sv holds two bytes, the low one passed first: 0x80FF is handed on after the hue as 255 and then
// 128.
void HsvControl::set_hsv(int h, uint16_t sv) { host_set_color_hsv(current_slot(), h, sv & 255, sv >> 8); }

void HsvControl::on_refresh() {
  dirty = 1;
  invalidate();
}

void HsvControl::set_width(LLayoutContext*, float w) {
  width = height = w;
  resized(w, w);
}

// --- RGB sliders ----------------------------------------------------------------

RgbSlider::RgbSlider(int c) : component(c) {
  static const char* const captions[] = {"R", "G", "B"};
  const float low = 100 / 255.0f;
  const LColor bars[] = {{1, low, low, 1}, {low, 1, low, 1}, {low, low, 1, 1}};
  minimum = 0;
  maximum = 255;
  // The component indexes both tables unchecked, so it must be 0, 1 or 2.
  caption = captions[component];
  bar_colour = bars[component];
  // Takes the program's byte now, so the slider is right before any event has arrived.
  follow_program();
}

void RgbSlider::follow_program() {
  const double v = byte_of(host_get_color(current_slot()), component);
  if (v != value) {
    value = v;
    invalidate();
  }
}

void RgbSlider::value_changed() {
  const int slot = current_slot();
  // Read afresh for each change, so the two bytes this slider does not own go back as the program
  // has them, including changes made by the other sliders.
  plugin_rgb c = host_get_color(slot);
  const uint8_t b = uint8_t(int(value));
  (component == 0 ? c.r : component == 1 ? c.g : c.b) = b;
  host_set_color(slot, packed(c));
  // Shows the stored whole value: a drag to 99.7 writes 99, and the slider settles on the byte the
  // program then reports.
  follow_program();
}

void RgbSlider::on_refresh() {
  follow_program();
  invalidate();
}

// --- the panel ------------------------------------------------------------------

void make_color_panel(std::shared_ptr<LRootControl> root) {
  root->layout_object = std::make_shared<LVerticalLinearLayout>();
  root->update_layout();
  root->request_layout();
  const std::shared_ptr<LControl> controls[] = {make_control<FBColorControl>(), make_control<HsvControl>(),
                                                make_control<RSlider>(), make_control<GSlider>(),
                                                make_control<BSlider>()};
  // Attached in array order: swatches, picker, then red, green and blue.
  for (const auto& c : controls) {
    c->dock = 2;
    append_child(*root, c);
  }
}

}  // namespace kvplus
