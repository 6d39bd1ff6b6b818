// The built kv_plus_qt.so as the program meets it: exactly two exported
// names, loaded by the real plug-in manager from a program folder, and its
// three panels built and painted in program windows.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "../platform/gui/gui_test_util.h"
#include "../support/test_util.h"
#include "platform/gui/gdi.h"
#include "platform/core/debug.h"
#include "platform/core/test_hooks.h"
#include "plugin_host/plugin.h"
#include "plugin_host/plugin_manager.h"

namespace {

// The names a shared object exports: defined global or weak symbols of its
// dynamic symbol table.
std::set<std::string> exported_names(const std::string& path) {
  const std::string file = kvtest::read_file(path);
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return names;
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    const auto* syms = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
    const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (size_t k = 0; k < count; ++k) {
      const int bind = ELF64_ST_BIND(syms[k].st_info);
      if (syms[k].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      names.insert(file.data() + strings.sh_offset + syms[k].st_name);
    }
  }
  return names;
}

TEST(PluginLibrary, ExportsExactlyTheTwoEntryNames) {
  EXPECT_EQ(exported_names(KV_PLUS_QT_SO), (std::set<std::string>{"kv_plus_get_api_version", "kv_plus_init"}));
}

TEST(PluginLibrary, TheProgramsManagerLoadsIt) {
  paint::scoped_test_hooks hooks;
  kvtest::temp_dir folder;
  paint::test_hooks().program_folder = folder.path();
  std::filesystem::copy_file(KV_PLUS_QT_SO, folder.file("kv_plus_qt.so"));
  paint::debug_capture debug;
  {
    paint::NPluginManager manager;
    ASSERT_FALSE(manager.plugins.empty());
    paint::NPlugin& plugin = *manager.plugins[0];
    EXPECT_TRUE(plugin.is_loaded());
    EXPECT_TRUE(paint::is_plugin_loaded());
    EXPECT_TRUE(paint::test_hooks().message_box_log.empty());
    const auto* entries = reinterpret_cast<void* const*>(&plugin.block);
    for (int i = 0; i < 22; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
    EXPECT_EQ(plugin.block.plugin_get_panel_count(), 3);
  }
  EXPECT_TRUE(debug.contains("//" + std::string(51, '=') + "kv_plus_qt" + std::string(85, '=')));
}

class PluginLibraryWindows : public kvtest::gui_fixture {};

// Until the program serves its model through the host functions, each panel
// shows what they answer now: no colour (black swatches), no picture.
TEST_F(PluginLibraryWindows, ItsPanelsPaintInProgramWindows) {
  paint::scoped_test_hooks hooks;
  kvtest::temp_dir folder;
  paint::test_hooks().program_folder = folder.path();
  std::filesystem::copy_file(KV_PLUS_QT_SO, folder.file("kv_plus_qt.so"));
  paint::NPluginManager manager;
  ASSERT_FALSE(manager.plugins.empty());
  paint::NPlugin& plugin = *manager.plugins[0];
  ASSERT_TRUE(plugin.is_loaded());

  widget_host_record records[3] = {};
  HWND windows[3] = {};
  for (int i = 0; i < 3; ++i) {
    windows[i] = top(10 + 210 * i, 10, 200, 300);
    paint::pump_messages();
    widget_host_record& r = records[i];
    r.panel_index = i;
    plugin.init_widget_table(&r, i);
    ASSERT_NE(r.widget_create_root, nullptr);
    r.widget_create_root(&r);
    ASSERT_NE(r.root, nullptr) << "panel " << i;
    r.widget_resize(&r, 200, 300);
    widget_paint_record p{};
    p.window = windows[i];
    p.record = &r;
    p.may_create = 1;
    r.widget_paint(&p);
  }
  const auto pixel = [&](int panel, int x, int y) {
    HDC dc = GetDC(windows[panel]);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(windows[panel], dc);
    return c & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(0, 0, 150), 0xB3B3B3u);  // the root's grey at the edge
  EXPECT_EQ(pixel(0, 2 + 8, 2 + 10), 0xE8E8E8u);  // the mask check box: white at 0.7 over the grey
  EXPECT_EQ(pixel(2, 2 + 6, 2 + 6), 0u);  // the foreground swatch, black without a colour
  EXPECT_EQ(pixel(1, 0, 150), 0xB3B3B3u);
  for (widget_host_record& r : records) r.widget_close(&r);
}

}  // namespace
