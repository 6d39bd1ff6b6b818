// The tone curve dialog writing its filter's tables as the curves change, in
// both variants and both editions; the hue scales beside the HSV plot.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/math/color.h"
#include "base/dib/dib.h"
#include "modal_driver.h"
#include "picture/edits/filter.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "raster/pixel_format.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/tone_curve_form.h"
#include "sgui/widgets/bitmap_view.h"
#include "sgui/widgets/spline_ctrl.h"
#include "sgui_fixture.h"

namespace {

using kvtest::modal_driver;
using kvtest::nth_control;
using paint::TSplineCtrl;


class ToneCurveForm : public kvtest::sgui_fixture {
protected:
  void SetUp() override {
    sgui_fixture::SetUp();
    kvtest::use_dialog_screen(dir.path());
    pic = kvtest::build_pic(64, 64, {"背景"});
  }
  void TearDown() override {
    pic.reset();
    sgui_fixture::TearDown();
  }

  // Chooses a channel as the user would, and gives its curve new points.
  static void edit(TForm* f, int channel, const std::string& curve_text) {
    TComboBox* list = nth_control<TComboBox>(f, 0);
    list->SetItemIndex(channel);
    list->OnChange(list);
    TSplineCtrl* editor = nth_control<TSplineCtrl>(f, 0);
    editor->SetCurveText(curve_text);
    editor->Changed();
  }
  static std::vector<std::string> items(TForm* f) {
    TComboBox* list = nth_control<TComboBox>(f, 0);
    std::vector<std::string> out;
    for (int i = 0; i < list->Items()->Count(); ++i) out.push_back(list->Items()->Strings(i));
    return out;
  }
  static std::vector<int> table(const uint8_t* t, int n = 256) { return std::vector<int>(t, t + n); }
  static std::vector<int> identity(int n = 256) {
    std::vector<int> v(size_t(n), 0);
    for (int i = 0; i < n; ++i) v[size_t(i)] = i;
    return v;
  }

  kvtest::temp_dir dir;
  std::unique_ptr<paint::Pic> pic;
};

// A curve that rises through (0.5, 0.75): the red table only, the others
// stay the identity; a composite curve over the top of the plot is held to
// 255; opacity 0 stays 0 whatever the opacity curve says; each change asks
// the preview to start again.
TEST_F(ToneCurveForm, EachCurveRewritesItsOwnTable) {
  paint::Filter filter(pic->current_layer);
  std::vector<std::string> channels;
  std::string caption;
  std::vector<int> red_after_red, master_after_red;
  bool preview_restarted = false;
  modal_driver drive([&](TForm* f) {
    caption = f->Caption();
    channels = items(f);
    EXPECT_EQ(nth_control<TSplineCtrl>(f, 0)->curves.size(), 5);
    edit(f, 1, "0 0 2048 3072 4096 4096");
    red_after_red = table(filter.tone.red);
    master_after_red = table(filter.tone.master);
    int budget = 1000;
    bool finished = true;
    filter.preview_step(budget, finished);
    edit(f, 0, "0 0 2048 4096 4096 3000");  // the spline overshoots above 1
    preview_restarted = filter.tiles_info->at(0, 0).previewed == 0;
    edit(f, 4, "0 4096 4096 4096");
    f->ModalResult = mrOk;
  });
  EXPECT_EQ(sgui::c_tone_curve_form().run(&filter), 1);
  EXPECT_EQ(caption, "トーンカーブ");
  EXPECT_EQ(channels, (std::vector<std::string>{"RGB", "赤", "緑", "青", "不透明度"}));
  EXPECT_EQ(master_after_red, identity()) << "the composite stays until it moves";
  EXPECT_EQ(red_after_red[128], 191);  // 255 × 0.75, truncated
  EXPECT_EQ(table(filter.tone.green), identity());
  EXPECT_EQ(table(filter.tone.blue), identity());
  EXPECT_EQ(table(filter.tone.red), red_after_red);
  int top = 0;
  for (int i = 0; i < 256; ++i) top += filter.tone.master[i] == 255;
  EXPECT_GT(top, 10) << "held to 255 where the curve leaves the plot";
  EXPECT_EQ(filter.tone.master[255], 186);  // 255 × 3000 / 4096, truncated
  EXPECT_EQ(filter.tone.alpha[0], 0);
  EXPECT_EQ(filter.tone.alpha[1], 255);
  EXPECT_TRUE(preview_restarted);
  filter.revert();
}

TEST_F(ToneCurveForm, GreyEditionHasTheKAndOpacityCurves) {
  paint::Filter filter(pic->current_layer);
  std::vector<std::string> channels;
  modal_driver drive([&](TForm* f) {
    channels = items(f);
    EXPECT_EQ(nth_control<TSplineCtrl>(f, 0)->curves.size(), 2);
    edit(f, 0, "0 4096 4096 0");  // K inverted
    edit(f, 1, "0 2048 4096 2048");
    f->ModalResult = mrCancel;
  });
  EXPECT_EQ(sgui::c_tone_curve_form(true).run(&filter), 2);
  EXPECT_EQ(channels, (std::vector<std::string>{"K", "不透明度"}));
  EXPECT_EQ(filter.tone.master[0], 255);
  EXPECT_EQ(filter.tone.master[255], 0);
  EXPECT_EQ(table(filter.tone.red), identity());
  EXPECT_EQ(filter.tone.alpha[0], 0);
  EXPECT_EQ(filter.tone.alpha[200], 127);
  filter.revert();
}

// The build's own dialog on the build's pixels: K (or RGB) inverted and an
// opacity curve that lifts every alpha to 255. Opaque and half-covered pixels
// follow both curves; a fully transparent pixel stays transparent.
TEST_F(ToneCurveForm, AnOpacityCurveLiftingZeroLeavesTransparentPixelsTransparent) {
  paint::Layer* layer = pic->current_layer;
  paint::t_tile<64, paint::pixel_bytes>* tile = layer->get_tile(0, 0);
  paint::get_tile_mgr()->alloc_tile(tile);
  {
    paint::t_tile_w<64, paint::pixel_bytes> w(tile);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint8_t alpha = x < 20 ? 255 : x < 40 ? 100 : 0;
        const uint8_t bgra[4] = {40, 40, 40, alpha};
        paint::pixel_format::from_bgra(w.data + (y * 64 + x) * paint::pixel_bytes, bgra);
      }
  }
  pic->refresh_layer_tiles(layer);

  const bool grey = paint::pixel_format::colours == 1;
  paint::Filter filter(layer);
  modal_driver drive([&](TForm* f) {
    EXPECT_EQ(items(f).size(), grey ? 2u : 5u);
    edit(f, 0, "0 4096 4096 0");
    edit(f, grey ? 1 : 4, "0 4096 4096 4096");
    f->ModalResult = mrOk;
  });
  ASSERT_EQ(sgui::c_tone_curve_form(grey).run(&filter), 1);
  filter.commit();
  auto pixel = [&](int x, int y) {
    unsigned char p[4];
    layer->get_pixel(p, x, y);
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(5, 5), (std::vector<int>{215, 215, 215, 255}));
  EXPECT_EQ(pixel(30, 60), (std::vector<int>{215, 215, 215, 255}));
  EXPECT_EQ(pixel(50, 10)[3], 0);
  EXPECT_EQ(pixel(63, 63)[3], 0);
}

// The hue curve is a table of 360 entries edited as a table, saturation and
// value curves have 256 points; the scales lie along the plot's bottom and
// left edges.
TEST_F(ToneCurveForm, HsvVariantWritesHueFromItsTableAndShowsHueScales) {
  paint::c_filter_hsv filter(pic->current_layer);
  std::vector<std::string> channels;
  std::vector<RECT> scales;
  std::vector<Rgb> bottom_scale;
  modal_driver drive([&](TForm* f) {
    EXPECT_EQ(f->Caption(), "トーンカーブ HSV");
    channels = items(f);
    TSplineCtrl* editor = nth_control<TSplineCtrl>(f, 0);
    ASSERT_EQ(editor->curves.size(), 3);
    const paint::c_tone_curve* hue = editor->curves[0];
    EXPECT_TRUE(hue->table_mode);
    EXPECT_EQ(hue->count, 360);
    EXPECT_EQ(hue->range, 360);
    EXPECT_EQ(editor->curves[1]->count, 256);
    EXPECT_FALSE(editor->curves[1]->table_mode);
    for (int i = 0; i < 360; ++i) editor->current_curve->table[size_t(i)] = (i + 180) % 360;
    editor->Changed();
    edit(f, 1, "0 0 4096 2048");
    for (int i = 0; i < 2; ++i) {
      auto* v = nth_control<paint::TBitmapView>(f, i);
      ASSERT_NE(v, nullptr);
      scales.push_back(RECT{v->Left(), v->Top(), v->Width(), v->Height()});
    }
    const paint::c_dib24* b = nth_control<paint::TBitmapView>(f, 0)->bitmap;
    ASSERT_TRUE(b && b->bits);
    for (int x : {0, b->width - 1}) {
      const unsigned char* p = b->get_ptr(x, 5);
      bottom_scale.push_back(Rgb(p[2], p[1], p[0]));
    }
    f->ModalResult = mrOk;
  });
  EXPECT_EQ(sgui::c_tone_curve_form().run_hsv(&filter), 1);
  EXPECT_EQ(channels, (std::vector<std::string>{"色相", "彩度", "明度"}));
  EXPECT_EQ(filter.hsv.hue[0], 180);
  EXPECT_EQ(filter.hsv.hue[359], 179);
  EXPECT_EQ(filter.hsv.saturation[255], 127);
  EXPECT_EQ(table(filter.hsv.value), identity());
  // Editor at (24, 44), 220 × 220, margins 10.
  ASSERT_EQ(scales.size(), 2u);
  EXPECT_EQ(scales[0].left, 34);
  EXPECT_EQ(scales[0].top, 264);
  EXPECT_EQ(scales[0].right, 200);
  EXPECT_EQ(scales[0].bottom, 10);
  EXPECT_EQ(scales[1].left, 14);
  EXPECT_EQ(scales[1].top, 54);
  EXPECT_EQ(scales[1].right, 10);
  EXPECT_EQ(scales[1].bottom, 200);
  ASSERT_EQ(bottom_scale.size(), 2u);
  EXPECT_EQ(bottom_scale[0].r + bottom_scale[0].g + bottom_scale[0].b, 0) << "hue 360 is black";
  const Rgb last = paint::hsv_to_rgb_exact(Hsv(360 / 200, 255, 255));
  EXPECT_EQ(bottom_scale[1].r, last.r);
  EXPECT_EQ(bottom_scale[1].g, last.g);
  filter.revert();
}

// Scales 360 pixels long: hue 360 (black) in column 0 and hue 1 in column
// 359 across; hue 0 (red) in the top row and hue 359 in the bottom row down.
TEST(HueScales, ColumnsCountDownFrom360AndRowsUpFrom0) {
  auto pixel = [](const paint::c_dib24& b, int x, int y) {
    const unsigned char* p = b.get_ptr(x, y);
    return std::vector<int>{p[2], p[1], p[0]};
  };
  auto rgb = [](int h) {
    const Rgb c = paint::hsv_to_rgb_exact(Hsv(h, 255, 255));
    return std::vector<int>{c.r, c.g, c.b};
  };
  paint::c_dib24 across, down;
  ASSERT_TRUE(across.create(360, 3));
  ASSERT_TRUE(down.create(2, 360));
  paint::fill_hue_columns(&across);
  paint::fill_hue_rows(&down);
  EXPECT_EQ(pixel(across, 0, 1), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(pixel(across, 359, 2), rgb(1));
  EXPECT_EQ(pixel(across, 180, 0), rgb(180));
  EXPECT_EQ(pixel(down, 1, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(down, 0, 359), rgb(359));
}

TEST_F(ToneCurveForm, NoFilterShowsNothing) {
  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a filter"; });
  EXPECT_EQ(sgui::c_tone_curve_form().run(nullptr), 2);
  EXPECT_EQ(sgui::c_tone_curve_form().run_hsv(nullptr), 2);
}

}  // namespace
