// The all-in-one panel beside the texture picker, the tip and texture rows
// and the sample-brush list, over the tips and textures that ship with the
// program, for a look under a real X server. Prints "ready" once painted and
// closes after the given milliseconds (KV_DEMO=brush_pickers_demo
// KV_SHOT_SIZE=640x660 scripts/screenshot.sh).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/services/color_mgr.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "demo_run.h"
#include "panels/brush/bitmap_selects.h"
#include "panels/brush/simple_panel.h"
#include "panels/brush/texture_ctrl.h"
#include "panels/widgets/brush_sample_list.h"
#include "platform/core/test_hooks.h"
#include "sgui/panel2.h"
#include "support/source_tree.h"

namespace {

namespace fs = std::filesystem;
using kvtest::demo_host;

struct demo_brush_settings : paint::c_brush_settings {
  demo_brush_settings() { paint::set_brush_settings(this); }
  ~demo_brush_settings() override { paint::set_brush_settings(nullptr); }
  double max_brush_size() const override { return 400; }
};

// The shipped images as the manager finds them at start-up, without reading or
// writing its settings in the source tree.
void add_images(paint::c_brush_mgr& mgr, const fs::path& root) {
  for (const char* sub : {"brush_bitmap", "texture"})
    for (const auto& e : fs::recursive_directory_iterator(root / sub)) {
      if (!e.is_regular_file()) continue;
      const fs::path rel = e.path().parent_path().lexically_relative(root / sub);
      const std::string folder = rel == "." ? "/" : rel.string();
      if (sub[0] == 'b') mgr.add_bitmap_source(e.path().stem().string(), e.path().string(), folder);
      else mgr.add_texture(e.path().stem().string(), e.path().string(), folder);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  paint::scoped_test_hooks hooks;
  // Thumbnails are written under the program folder: a folder of the demo's own.
  const fs::path folder = fs::temp_directory_path() / ("kv_brush_pickers_demo_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  paint::test_hooks().program_folder = folder.string();
  demo_brush_settings brush_settings;
  paint::c_services services;
  auto* registry = services.add(std::make_unique<paint::c_param_registry>());
  registry->register_table(paint::c_param_env{});
  services.add(std::make_unique<paint::c_main_config>());
  services.add(std::make_unique<paint::c_ui_config>());
  services.add<paint::c_color_mgr>(std::make_unique<paint::ColorMgr>());
  auto* host = static_cast<demo_host*>(services.add<paint::c_sgui_host>(std::make_unique<demo_host>()));
  auto brushes = std::make_unique<paint::c_brush_mgr>();
  add_images(*brushes, fs::path(kvtest::source_dir()) / "resources");
  paint::c_brush brush;
  brush.set_tip_bitmap("円2", "/", false);
  brush.set_texture_by_name("フェルト", "/", false);
  brush.set_blend_mode("境界", false);
  brushes->set_current_brush(&brush, false);

  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 640, 660);
  auto* back = new sgui::TPanel2(form);
  back->SetParent(form);
  back->SetBounds(0, 0, 640, 660);

  auto* simple = new paint::TSimplePanel1(form);
  simple->SetParent(back);
  simple->SetLeft(4);
  simple->ArrangeParts();

  auto* picker = new paint::TTextureCtrl2(nullptr);
  picker->SetParent(back);
  picker->SetBounds(156, 4, 200, 260);
  picker->SetFolder("/");

  auto* tips = new paint::TBrushBitmapSelect(form);
  tips->SetParent(back);
  tips->SetTop(272);
  tips->SetLeft(156);
  tips->SetLayoutWidth(200);
  auto* textures = new paint::TTextureBitmapSelect(form);
  textures->SetParent(back);
  textures->SetBounds(156, 300, 200, 20);
  textures->SetLayoutWidth(200);

  auto* samples = new paint::TBrushSampleList(form);
  samples->SetParent(back);
  samples->SetBounds(370, 4, 160, 400);
  samples->Arrange();
  host->idle();

  kvtest::run_demo(form, ms, [&] { host->idle(); });
  delete form;
  brushes->set_current_brush(nullptr, false);
  brushes.reset();
  fs::remove_all(folder);
  return 0;
}
