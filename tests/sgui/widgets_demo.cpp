// A form with each widget of the control library and a layer list of a folder
// picture, for a look under a real X server. Prints "ready" once painted and
// closes after the given milliseconds (KV_DEMO=sgui_widgets_demo
// KV_SHOT_SIZE=560x400 scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/dib/dib.h"
#include "picture/layer_mask.h"
#include "raster/tiles/tile_view.h"
#include "codec/cx_image.h"
#include "layer_pic.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/panel2.h"
#include "sgui/sgui_host.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/kv_button.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "support/source_tree.h"

namespace {

// The application's part: the eye icons, the folder bitmaps and the picture.
class demo_host : public paint::c_sgui_host {
public:
  // Icons are read from the source tree, the folder pictures from the resources. An icon that
  // fails to load leaves its entry null, and icon_dib() then returns null for it.
  demo_host() {
    const std::string icons = kvtest::source_dir() + "/resources/icon/";
    for (int i = 0; i < 2; ++i) eyes[i] = load_on_white(icons + "layer_visible" + std::to_string(i) + ".png");
    open.LoadFromResourceName(nullptr, "folder_open");
    closed.LoadFromResourceName(nullptr, "folder_close");
    open.Transparent = closed.Transparent = true;
  }
  // An icon with its transparent parts on white, as the program shows them.
  static std::unique_ptr<paint::c_dib24> load_on_white(const std::string& path) {
    paint::cx_image image;
    if (!image.load(path)) return nullptr;
    auto dib = std::make_unique<paint::c_dib24>();
    dib->create(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const unsigned char* p = image.pixel(x, y);
        const unsigned char* a = image.alpha_pixel(x, y);
        // An image without an alpha channel gives a null pointer and counts as fully opaque.
        const int alpha = a ? *a : 255;
        unsigned char* q = dib->get_ptr(x, y);
        // Blends each channel with white by alpha. A black pixel with alpha 128 becomes 255 * 127
        // / 255 = 127, alpha 0 gives 255 and alpha 255 keeps the colour, so the result fits a
        // byte.
        for (int c = 0; c < 3; ++c) q[c] = static_cast<unsigned char>((p[c] * alpha + 255 * (255 - alpha)) / 255);
      }
    return dib;
  }
  paint::CPicture* active_picture() override { return picture; }
  // The id is checked before it is used as an index, since there are two icons. The caller gets a
  // plain pointer; the host keeps the bitmap.
  paint::c_dib24* icon_dib(int id) override { return id == 0 || id == 1 ? eyes[id].get() : nullptr; }
  TBitmap* folder_bitmap(bool is_open) override { return is_open ? &open : &closed; }

  // Not owned: main() holds the picture and sets this pointer once the layers are ready.
  paint::CPicture* picture = nullptr;
  std::unique_ptr<paint::c_dib24> eyes[2];
  TBitmap open, closed;
};

// The parent is also passed to the constructor as the owner, so the controls are freed with their
// form and main() deletes nothing but that.
template <class T>
T* place(TWinControl* parent, int x, int y, int w, int h) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

// A soft diagonal in a layer, so its thumbnail shows something.
void paint_layer(paint::Layer* layer, int w, int h, int r, int g, int b) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Maps the row to a column of the diagonal. With 200 by 140, row 70 gives 70 * 200 / 140 =
      // 100, so columns 88 to 112 are painted there.
      const int d = std::abs(x - y * w / h);
      if (d > 12) continue;
      paint::t_tile<64, paint::pixel_bytes>* tile = layer->get_tile(x / 64, y / 64);
      // Tiles get memory only where the band crosses them. A new tile is cleared first, because
      // the band covers just a part of it and the rest must be transparent.
      if (!tile->data) {
        paint::get_tile_mgr()->alloc_tile(tile);
        paint::fill_tile(tile, 0, 0, 0, 0);
      }
      paint::t_tile_w<64, paint::pixel_bytes> view(tile);
      // Offset inside the 64 by 64 tile: pixel (100, 70) lies in tile (1, 1) at column 36 of row
      // 6, which is pixel 6 * 64 + 36 = 420.
      std::uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * paint::pixel_bytes;
      paint::pixel_format::put_colour(p, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
      p[paint::pixel_format::alpha] = 255;
    }
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  // Declared before the picture, so it is destroyed after it.
  paint::c_services services;
  kvtest::add_picture_services(services);
  auto* host = services.add<paint::c_sgui_host>(std::make_unique<demo_host>());

  // Bottom first: a hidden background, line art clipped to it, an open folder
  // holding a shade layer (8-bit, with a mask) and a closed folder, and a
  // vector layer on top.
  auto pic = kvtest::build_pic(200, 140, {"背景", "線画", "]", "]", "隠れた", "{閉じたフォルダ", "影", "[フォルダ",
                                          "ベクター"});
  // Indices follow the name list from the bottom: 1 is the line art, 2 and 3 are the folder ends,
  // 4 is the layer inside the closed folder 5, 6 the shade layer, 7 the open folder and 8 the
  // vector layer.
  pic->get_layer(1)->group_prev = 1;
  pic->get_layer(6)->pixel_kind = paint::pixel_kind_8bit;
  pic->get_layer(6)->mask = new paint::LayerMask(pic->get_layer(6));
  pic->get_layer(8)->vector_layer = 1;
  pic->get_layer(0)->visible = 0;
  paint_layer(pic->get_layer(1), 200, 140, 40, 40, 40);
  paint_layer(pic->get_layer(6), 200, 140, 90, 120, 200);
  paint_layer(pic->get_layer(8), 200, 140, 200, 60, 60);
  int budget = 100000;
  bool done = true;
  // Comes after the painting, since the thumbnails are made from the tiles. The budget is large so
  // that one call can do the work that is otherwise spread over steps.
  paint::pic_update_layer_previews(pic.get(), budget, done, 2);
  pic->current_layer = pic->get_layer(1);
  pic->set_sub_current_layer(pic->get_layer(6));
  // The services hand the host back under its base type, so the cast is needed to reach the
  // picture field.
  static_cast<demo_host*>(host)->picture = pic.get();

  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 560, 400);
  form->SetCaption("widgets");
  auto* panel = place<sgui::TPanel2>(form, 0, 0, 560, 400);

  auto* list = place<sgui::TMenuList>(panel, 10, 10, 140, 20);
  list->AddItem("通常", 1);
  list->AddItem("乗算", 2);
  // Selects by the tag given in AddItem(), not by position: 2 is the second entry here.
  list->SelectTag(2);
  auto* button = place<sgui::TKVButton>(panel, 160, 10, 70, 22);
  button->SetCaption("OK");
  auto* pressed = place<sgui::TKVButton>(panel, 240, 10, 70, 22);
  pressed->SetCaption("押下");
  // Set directly, so the pressed look shows without a mouse.
  pressed->pressed = true;
  place<sgui::TPopupButton>(panel, 10, 40, 16, 16);
  auto* presets = place<sgui::TSliderPopupButton>(panel, 34, 40, 16, 16);
  presets->AddValue("10", 10);
  presets->SetEnabled(false);

  const char* captions[] = {"アンチエイリアス", "Spray", "無効"};
  for (int i = 0; i < 3; ++i) {
    auto* box = place<sgui::TKVCheckBox>(panel, 10, 66 + 20 * i, 150, 17);
    box->SetCaption(captions[i]);
    // Gives three looks: ticked, not ticked, and ticked but disabled.
    box->checked = i != 1;
    box->SetEnabled(i != 2);
  }

  auto* size = place<sgui::TKVSlider>(panel, 10, 130, 220, 20);
  size->SetCaption("サイズ");
  size->suffix = "px";
  size->SetValue(35);
  auto* opacity = place<sgui::TKVSlider>(panel, 10, 155, 220, 20);
  opacity->SetCaption("不透明度");
  opacity->SetIntRange(0, 255);
  opacity->SetValue(200);
  auto* typed = place<sgui::TKVSlider>(panel, 10, 180, 220, 20);
  typed->SetCaption("入力中");
  typed->SetRange(0, 1);
  typed->SetValue(0.3);
  // The input is begun and not ended, so the slider is painted in the middle of typing 12 while
  // its value was set to 0.3.
  typed->BeginKeyInput();
  typed->KeyInput('1');
  typed->KeyInput('2');
  auto* brush = place<sgui::TKVSlider2>(panel, 10, 205, 220, 20);
  brush->SetCaption("ブラシ");
  brush->SetRange(1, 400);
  brush->SetValue(50);
  auto* disabled = place<sgui::TKVSlider>(panel, 10, 230, 220, 20);
  disabled->SetCaption("無効");
  disabled->SetValue(70);
  disabled->SetEnabled(false);
  auto* menu = place<sgui::TKVSlider>(panel, 10, 255, 220, 20);
  menu->SetCaption("ポップアップ");
  menu->popup_area = true;
  menu->SetValue(25);

  auto* layers = place<sgui::TLayerCtrls>(panel, 320, 40, 230, 180);
  layers->SetPicture(pic.get());
  layers->SetScrollY(1000);  // the bottom: the hidden background

  form->Show();
  TTimer ready(nullptr);
  ready.SetInterval(300);
  // Runs once, as it switches its own timer off. The flush matters when the output goes to a pipe,
  // where a script waiting for the word would otherwise not see it until the buffer is written.
  // With a run time below 300 ms the program quits before this.
  ready.OnTimer = [&](TObject*) {
    layers->RedrawBody();
    std::puts("ready");
    std::fflush(stdout);
    ready.SetEnabled(false);
  };
  TTimer quit(nullptr);
  quit.SetInterval(unsigned(ms));
  quit.OnTimer = [&](TObject*) { Application->Terminate(); };
  // Blocks until the quit timer ends it; both timers and the variables their handlers capture by
  // reference live in main() until then.
  Application->Run();
  // The form goes first, because its layer list was given a pointer to the picture, which is freed
  // when main() returns.
  delete form;
  return 0;
}
