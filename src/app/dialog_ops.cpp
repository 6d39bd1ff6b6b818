#include "app/dialog_ops.h"

namespace paint {

namespace {

constexpr int kCancelled = 2;

}  // namespace

void show_option_dialog() {}
void show_layer_option_dialog(Layer*) {}
void show_channel_option_dialog(Pic*, AlphaChannel*) {}
int show_brush_set_dialog(c_brush_set*) { return kCancelled; }
int show_custom_brush_dialog(c_brush*, const std::string&) { return kCancelled; }
Pic* new_canvas(int, int, double, const std::string&) { return nullptr; }
void popup_layer_menu(const std::vector<Layer*>&, int, int) {}

}  // namespace paint
