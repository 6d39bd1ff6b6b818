// The layer tree of a 500-layer picture in 50 open folders, on the tests'
// fake host: a rebuild (what every added, removed or moved layer costs) and
// a full repaint of a 300 × 800 panel, into memory. The yardstick is one
// frame, 16 ms, so that dragging a layer never stutters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "platform/gui/loop.h"
#include "plugin/entries.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/panels/layer_tree_view.h"
#include "plugin/plugin.h"
#include "plugin/toolkit/l_root_control.h"

using namespace kvplus;

namespace {

struct layer_panel {
  layer_panel() {
    static bool started = [] {
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
      gui_init();
      return true;
    }();
    (void)started;
    host.events = true;
    pic = host.add_picture("bench");
    for (int f = 0; f < 50; ++f) {
      const int folder = host.add_folder(pic, "folder " + std::to_string(f));
      for (int i = 0; i < 10; ++i) host.add_layer(pic, "layer " + std::to_string(f * 10 + i), folder);
    }
    host.active_pic = pic;
    fill_plugin_entries(&host.block);
    plugin = std::make_unique<KVPlusPlugin>(&host.block);
    record.panel_index = 1;
    host.block.plugin_init_widget_table(&record, 1);
    record.widget_create_root(&record);
    root = static_cast<LRootControl*>(record.root);
    backend = std::make_shared<D2dMemoryGraphics>(300, 800);
    root->graphics = std::make_shared<LGraphics>(backend);
    record.widget_resize(&record, 300, 800);
    tree = static_cast<ActivePic_LayerTreeView&>(*root->children.back()).shown;
    paint();
  }
  void paint() {
    LGraphics& g = *root->graphics;
    g.clip = {0, 0, root->width, root->height};
    backend->paint([&] { root->paint(&g); });
  }

  kvtest::fake_host host;
  int pic = -1;
  std::unique_ptr<KVPlusPlugin> plugin;
  widget_host_record record{};
  LRootControl* root = nullptr;
  std::shared_ptr<D2dMemoryGraphics> backend;
  LayerTreeView* tree = nullptr;
};

void BM_LayerTreeRebuildAndRepaint(benchmark::State& state) {
  layer_panel panel;
  for (auto _ : state) {
    panel.tree->rebuild();
    panel.paint();
  }
  state.counters["layers"] = double(panel.host.pictures[panel.pic].layers.size());
}
BENCHMARK(BM_LayerTreeRebuildAndRepaint)->Unit(benchmark::kMillisecond);

// What a drop costs end to end: the program moves the layer and tells the
// plug-in, the tree rebuilds, the panel repaints.
void BM_LayerTreeDropAndRepaint(benchmark::State& state) {
  layer_panel panel;
  std::vector<int> plain;  // layers, not folders or their end markers
  for (const auto& [id, l] : panel.host.layers)
    if (l.state == 0) plain.push_back(id);
  size_t n = 0;
  for (auto _ : state) {
    const int layer = plain[(n * 7) % plain.size()], target = plain[(n * 13 + 5) % plain.size()];
    ++n;
    panel.host.block.host_move_layer_before(layer, target);
    panel.paint();
  }
}
BENCHMARK(BM_LayerTreeDropAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
