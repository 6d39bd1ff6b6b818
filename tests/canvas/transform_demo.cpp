// The free transform's window over a picture whose upper layer is turned by
// 30° and scaled to 80 % in the preview, for a look under a real X server.
// Prints "ready" once the preview has painted and commits and closes after
// the given milliseconds (KV_DEMO=transform_demo KV_SHOT_SIZE=800x560
// scripts/screenshot.sh).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "base/settings/param_registry.h"
#include "base/services.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "canvas/transform/modal_form.h"

namespace {

using namespace paint;

void put(Layer* layer, int x, int y, const uint8_t bgra[4]) {
  t_tile<64, pixel_bytes>* tile = layer->get_tile(x / 64, y / 64);
  if (!tile->data) {
    get_tile_mgr()->alloc_tile(tile);
    fill_tile(tile, 0, 0, 0, 0);
  }
  t_tile_w<64, pixel_bytes> view(tile);
  pixel_format::from_bgra(view.data + ((y % 64) * 64 + x % 64) * pixel_bytes, bgra);
}

// A white background, and above it a frame, a cross and seeded soft discs.
void paint_layers(Pic& pic, Layer* back, Layer* top) {
  const uint8_t white[4] = {255, 255, 255, 255};
  for (int y = 0; y < pic.height; y++)
    for (int x = 0; x < pic.width; x++) put(back, x, y, white);
  std::mt19937 rng(5);
  for (int s = 0; s < 40; s++) {
    const int cx = 120 + int(rng() % 360), cy = 80 + int(rng() % 240), r = 10 + int(rng() % 30);
    const uint8_t b = uint8_t(rng()), g = uint8_t(rng()), red = uint8_t(rng());
    for (int dy = -r; dy <= r; dy++)
      for (int dx = -r; dx <= r; dx++) {
        const int d2 = dx * dx + dy * dy;
        if (d2 > r * r) continue;
        const uint8_t px[4] = {b, g, red, uint8_t(255 - 200 * d2 / (r * r))};
        put(top, cx + dx, cy + dy, px);
      }
  }
  const uint8_t ink[4] = {40, 40, 200, 255};
  for (int i = 100; i < 500; i++)
    for (int w = 0; w < 4; w++) {
      put(top, i, 60 + w, ink), put(top, i, 336 + w, ink);
      put(top, 300 + w - 2, i - 40 < 60 ? 60 : (i - 40 > 339 ? 339 : i - 40), ink);
    }
  for (int j = 60; j < 340; j++)
    for (int w = 0; w < 4; w++) put(top, 100 + w, j, ink), put(top, 496 + w, j, ink);
  pic.mark_all_tiles();
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 4000;
  Application->Initialize();
  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  services.add(std::make_unique<c_param_registry>());

  auto pic = std::make_unique<Pic>(get_tile_mgr(), 600, 400);
  Layer* back = pic->layers->new_layer(0);
  Layer* top = pic->layers->new_layer(1);
  pic->rebuild_layer_tree();
  pic->current_layer = top;
  paint_layers(*pic, back, top);

  TModalForm form(nullptr, pic.get());
  form.SetBounds(0, 0, 800, 560);
  form.cancel_btn->SetVisible(false);
  form.SetCaption(free_transform_hint);
  form.ctrl->view->set_view(300, 200, 1.0, 0);
  free_transform_begin(&form);
  // As an Alt-drag of 60 pixels and a Ctrl-drag of 22 pixels up would leave it.
  form.ctrl->current.angle = 60 * 3.141592653589793 / 360;
  form.ctrl->current.scale = std::pow(0.99, 22);

  Application->OnIdle = [&](TObject*, bool& done) { free_transform_idle_update(form.ctrl, done); };
  TTimer ready(nullptr);
  ready.SetInterval(900);
  ready.OnTimer = [&](TObject*) {
    std::puts("ready");
    std::fflush(stdout);
    ready.SetEnabled(false);
  };
  TTimer quit(nullptr);
  quit.SetInterval(unsigned(ms));
  quit.OnTimer = [&](TObject*) { form.ModalResult = mrOk; };
  form.ShowModal();
  Application->OnIdle = nullptr;
  free_transform_commit(&form);
  return 0;
}
