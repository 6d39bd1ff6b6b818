// A picture at 33 % and 30° with a selection outline and an overlay path,
// beside a navigator with its frame, for a look under a real X server. Prints
// "ready" once the antialiased pass has painted and closes after the given
// milliseconds (KV_DEMO=view_demo KV_SHOT_SIZE=620x340 scripts/screenshot.sh).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "base/settings/param_registry.h"
#include "base/services.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "picture/dib_cache.h"
#include "raster/tiles/services.h"
#include "view/navi_view.h"

namespace {

using namespace paint;

// Soft discs of seeded colours along random walks on white, written straight
// into the flattened image, then the reduced copies refreshed from it.
void paint_picture(Pic& pic) {
  pic.compose_unwritten();  // the strokes go over the white first composition
  std::mt19937 rng(31);
  for (int s = 0; s < 120; ++s) {
    double x = rng() % pic.width, y = rng() % pic.height;
    const int c[3] = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    const int r = 6 + rng() % 30;
    for (int k = 0; k < 40; ++k) {
      x += int(rng() % 31) - 15, y += int(rng() % 31) - 15;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int px = int(x) + dx, py = int(y) + dy, d2 = dx * dx + dy * dy;
          if (px < 0 || py < 0 || px >= pic.width || py >= pic.height || d2 > r * r) continue;
          const int a = 255 - 255 * d2 / (r * r + 1);
          uint8_t* p = pic.flat_image->get_ptr(px + 1, py + 1);
          for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t((p[ch] * (255 - a) + c[ch] * a) / 255);
        }
    }
  }
  for (c_dib_cache* cache : {pic.reduced_2, pic.reduced_4, pic.reduced_8})
    for (int r = 0; r < pic.tile_rows; ++r)
      for (int c = 0; c < pic.tile_cols; ++c) cache->update_tile(c, r);
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 4000;
  Application->Initialize();
  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  services.add(std::make_unique<c_param_registry>());

  auto pic = std::make_unique<Pic>(get_tile_mgr(), 1200, 900);
  paint_picture(*pic);
  // An elliptic selection.
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x)
      if (std::pow((x - 560) / 260.0, 2) + std::pow((y - 430) / 170.0, 2) < 1)
        pic->get_selection_mask()->bitmap->at(x + 1, y + 1) = 255;
  pic->get_paper()->mask_changed_all();
  pic->has_selection = 1;

  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 620, 340);
  form->SetCaption("view");
  auto* main_control = new TWinControl(form);
  main_control->SetParent(form);
  main_control->SetBounds(0, 0, 400, 300);
  auto* navi_control = new TWinControl(form);
  navi_control->SetParent(form);
  navi_control->SetBounds(410, 0, 200, 150);
  form->Show();
  main_control->HandleNeeded();
  navi_control->HandleNeeded();
  TControlCanvas main_canvas(main_control), navi_canvas(navi_control);

  PicView view(main_control, &main_canvas, pic.get());
  view.set_client_size(400, 300);
  view.set_view(600, 450, 0.33, 30 * 3.141592653589793 / 180);
  // An overlay path: one S-shaped Bézier across the picture.
  auto* s = new SubPath;
  auto* a = new c_path_item;
  a->anchor = a->in_handle = {150, 700};
  a->out_handle = {500, 100};
  auto* b = new c_path_item;
  b->in_handle = {700, 900};
  b->anchor = b->out_handle = {1050, 250};
  s->items.push_back(a);
  s->items.push_back(b);
  view.add_overlay_sub_path(s);

  NaviView navi(navi_control, &navi_canvas, pic.get());
  navi.set_client_size(200, 150);
  navi.main_view = &view;
  navi.redraw();

  TTimer ready(nullptr);
  ready.SetInterval(700);  // past the half second the antialiased pass waits for
  ready.OnTimer = [&](TObject*) {
    int budget = 1000;
    bool done = true;
    view.idle(&budget, &done);
    navi.redraw();
    std::puts("ready");
    std::fflush(stdout);
    ready.SetEnabled(false);
  };
  TTimer quit(nullptr);
  quit.SetInterval(unsigned(ms));
  quit.OnTimer = [&](TObject*) { Application->Terminate(); };
  Application->Run();
  delete form;
  return 0;
}
