// Opening documents through the application: the reader by extension, an
// already open file, files the readers refuse, the open dialog, and
// duplicating a picture.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../formats/psd_emitter.h"
#include "../support/test_util.h"
#include "app/app_impl.h"
#include "app/documents/document_save.h"
#include "app/documents/file_dialog_filters.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/services.h"
#include "base/text/string_list.h"
#include "codec/cx_image.h"
#include "formats/image_import.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "support/edition_scope.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;
using bgra = std::array<int, 4>;

// A .kv document of 64 × 64 with one empty raster layer named "kv layer":
// the PSD layer record, then the layer's body (not a vector layer, its one
// tile without pixels), then channels that carry nothing.
std::string kv_file() {
  psdtest::document d;
  d.width = d.height = 64;
  psdtest::layer l;
  l.bottom = l.right = 64;
  l.name = "kv layer";
  for (int id : {-1, 0, 1, 2}) {
    psdtest::channel c;
    c.id = id;
    c.compression = 1;
    c.use_override = true;
    l.channels.push_back(c);
  }
  d.layers = {l};
  d.layer_bodies = {std::string(2, '\0')};
  return psdtest::emit(d);
}

class DocumentOpenTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [this](const message_box_call& c) {
      messages.push_back(c.text);
      return IDOK;
    };
    app = add_app_services(services);
    app->create_app_impl();
    build_file_dialog_filters(app);
  }
  // The application goes first, so its views and pictures leave before the
  // tile managers they hold tiles of.
  void TearDown() override { services.remove<c_paint_app>(); }

  // A picture of w × h whose layer 0 is clear and layer 1 holds an opaque
  // rectangle of colour c over [x0, x1) × [y0, y1).
  static std::unique_ptr<Pic> two_layer_picture(int w, int h, int x0, int y0, int x1, int y1, bgra c) {
    auto pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    pic->layers->new_layer(0);
    Layer* top = pic->layers->new_layer(1);
    top->name = "ink";
    cx_image image(x1 - x0, y1 - y0, 24);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        unsigned char* p = image.pixel(x, y);
        p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
      }
    image_to_tiles(pic->tile_mgr, *top->image->tiles, x0, y0, image.width, image.height, image, 0, 0);
    pic->refresh_layer_tiles(top);
    pic->set_current_layer(top);
    return pic;
  }
  static bgra pixel(Layer* layer, int x, int y) {
    unsigned char p[4];
    layer->get_pixel(p, x, y);
    return {p[2], p[1], p[0], p[3]};
  }
  Pic* active_picture() const { return app->active_view ? c_view_picture(app->active_view) : nullptr; }
  std::vector<std::string> recent() const {
    std::vector<std::string> out;
    if (app->recent_files)
      for (int i = 0; i < app->recent_files->count(); ++i) out.push_back(app->recent_files->get(i));
    return out;
  }
  // Answers the next file dialogs with the name (or cancels for "").
  void answer_dialogs(const std::string& name) {
    test_hooks().file_dialog = [name](const file_dialog_call&, std::string& file_name, int&) {
      file_name = name;
      return !name.empty();
    };
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_paint_app* app = nullptr;
  std::vector<std::string> messages;
};

TEST_F(DocumentOpenTest, TheReaderFollowsTheExtensionInAnyCase) {
  // The files, written by the program's own writers (and one by hand).
  auto source = two_layer_picture(80, 40, 10, 5, 30, 20, {40, 80, 120, 255});
  for (const char* name : {"a.PSD", "b.kvi", "c.apd", "d.png", "e.bmp", "f.jpg"})
    ASSERT_TRUE(save_picture_by_extension(nullptr, source.get(), dir.file(name))) << name;
  fs::rename(dir.file("f.jpg"), dir.file("f.jpeg"));
  kvtest::write_file(dir.file("g.kv"), kv_file());
  fs::copy_file(dir.file("b.kvi"), dir.file("h.txt"));

  struct Case {
    const char* name;
    int layers;  // 0: nothing opens
    int width;
    bool exact;  // pixels as written (not through a lossy format)
  } cases[] = {
      {"a.PSD", 2, 80, true},  {"b.kvi", 2, 80, true}, {"c.apd", 2, 80, true},  {"d.png", 1, 80, true},
      {"e.bmp", 1, 80, true},  {"f.jpeg", 1, 80, false}, {"g.kv", 1, 64, false}, {"h.txt", 0, 0, false},
      {"missing.psd", 0, 0, false},
  };
  std::vector<std::string> opened;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t views = app->views.size();
    const std::string path = dir.file(c.name);
    messages.clear();
    Pic* p = app->open_file(path);
    if (!c.layers) {
      // A type no reader takes, or no file: the user is told.
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(app->views.size(), views);
      EXPECT_EQ(messages, std::vector<std::string>{"読み込みエラー"});
      continue;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_NE(p, nullptr);
    opened.push_back(path);
    EXPECT_EQ(p->get_layer_count(), c.layers);
    EXPECT_EQ(p->width, c.width);
    EXPECT_NE(p->get_current_layer(), nullptr);
    EXPECT_TRUE(pic_is_saved(p)) << "nothing to save right after opening";
    EXPECT_EQ(p->folder, dir.path() + "/");
    EXPECT_EQ(p->name, c.name);
    // Registered, followed, shown in a new view that is the active one.
    EXPECT_EQ(app->pictures.back(), p);
    EXPECT_GE(p->listeners.index_of(app_impl_pic_listener(app->app_impl.get())), 0);
    EXPECT_EQ(app->views.size(), views + 1);
    EXPECT_EQ(active_picture(), p);
    if (c.exact) {
      EXPECT_EQ(pixel(p->get_layer(p->get_layer_count() - 1), 15, 10), (bgra{40, 80, 120, 255}));
    }
    if (c.name[0] == 'g') {
      EXPECT_EQ(p->get_layer(0)->name, "kv layer");
    }
  }
  EXPECT_EQ(recent(), opened);
  EXPECT_EQ(open_file(dir.file("b.kvi")), app->pictures[1]) << "the free form asks the application";
}

TEST_F(DocumentOpenTest, AnOpenFileReturnsItsPictureAsItIs) {
  auto source = two_layer_picture(32, 32, 0, 0, 8, 8, {1, 2, 3, 255});
  fs::create_directories(dir.file("sub"));
  for (const char* name : {"one.psd", "two.psd"})
    ASSERT_TRUE(save_picture_by_extension(nullptr, source.get(), dir.file(name)));
  Pic* one = app->open_file(dir.file("one.psd"));
  Pic* two = app->open_file(dir.file("two.psd"));
  ASSERT_TRUE(one && two);
  const std::vector<std::string> before = recent();
  const size_t views = app->views.size();

  // The same file, also spelled through another folder, is the picture
  // already open: no second view, the other picture stays active, and the
  // recent files keep their order.
  EXPECT_EQ(app->open_file(dir.file("one.psd")), one);
  EXPECT_EQ(app->open_file(dir.file("sub/../one.psd")), one);
  EXPECT_EQ(app->views.size(), views);
  EXPECT_EQ(app->pictures.size(), 2u);
  EXPECT_EQ(active_picture(), two);
  EXPECT_EQ(recent(), before);
  EXPECT_EQ(app->find_picture_by_path(dir.file("two.psd")), two);
  EXPECT_EQ(app->find_picture_by_path(dir.file("three.psd")), nullptr);

  // Once its view is closed, the file opens afresh.
  app->set_active_view(nullptr);
  for (c_view* v : std::vector<c_view*>(app->views))
    if (c_view_picture(v) == one) app->close_view(v);
  app->delete_closed_views();
  Pic* again = app->open_file(dir.file("one.psd"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(active_picture(), again);
  EXPECT_EQ(recent().back(), dir.file("one.psd"));
}

// Edition A's notebook keeps opened files out of the recent files; the
// other editions list them.
TEST_F(DocumentOpenTest, OnlyTheNotebookEditionLeavesTheRecentFilesAlone) {
  auto source = two_layer_picture(16, 16, 0, 0, 4, 4, {1, 2, 3, 255});
  const struct {
    const c_edition_settings& edition;
    const char* name;
    bool listed;
  } cases[] = {{edition_a_settings, "a.psd", false},
               {edition_b_settings, "b.psd", true},
               {edition_grey_settings, "grey.psd", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::edition_scope as(c.edition);
    ASSERT_TRUE(save_picture_by_extension(nullptr, source.get(), dir.file(c.name)));
    const std::vector<std::string> before = recent();
    ASSERT_NE(app->open_file(dir.file(c.name)), nullptr);
    std::vector<std::string> expected = before;
    if (c.listed) expected.push_back(dir.file(c.name));
    EXPECT_EQ(recent(), expected);
  }
}

TEST_F(DocumentOpenTest, AFileTheReaderRefusesOpensNothing) {
  const std::string psd_head = kvtest::read_file([&] {
    auto source = two_layer_picture(16, 16, 0, 0, 4, 4, {9, 9, 9, 255});
    EXPECT_TRUE(save_picture_by_extension(nullptr, source.get(), dir.file("whole.psd")));
    return dir.file("whole.psd");
  }()).substr(0, 40);
  struct Case {
    const char* name;
    std::string bytes;
    bool message;  // "読み込みエラー"
  } cases[] = {
      {"cut.psd", psd_head, true},
      {"noise.kvi", "KVI0 and nothing a reader could use", true},
      {"noise.apd", "AZPDATA", true},
      {"empty.kv", "", true},
      {"noise.png", "\x89PNG but no image", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    kvtest::write_file(dir.file(c.name), c.bytes);
    EXPECT_EQ(app->open_file(dir.file(c.name)), nullptr);
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{"読み込みエラー"} : std::vector<std::string>{});
  }
  EXPECT_TRUE(app->pictures.empty());
  EXPECT_TRUE(app->views.empty());
  EXPECT_TRUE(recent().empty());
}

TEST_F(DocumentOpenTest, TheOpenDialogOpensTheChosenFile) {
  auto source = two_layer_picture(16, 16, 0, 0, 4, 4, {9, 9, 9, 255});
  ASSERT_TRUE(save_picture_by_extension(nullptr, source.get(), dir.file("chosen.kvi")));
  answer_dialogs("");
  EXPECT_EQ(app->open_with_dialog(), nullptr);
  EXPECT_TRUE(app->views.empty());
  answer_dialogs(dir.file("chosen.kvi"));
  Pic* p = app->open_with_dialog();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "chosen.kvi");
  EXPECT_EQ(active_picture(), p);
}

TEST_F(DocumentOpenTest, ADuplicateIsANewUnsavedPictureBesideTheSource) {
  auto source = two_layer_picture(96, 64, 16, 16, 80, 48, {200, 100, 50, 255});
  source->folder = dir.path() + "/";
  struct Case {
    const char* name;
    int width, height;
    const char* copy_name;
  } cases[] = {
      {"scan.psd", 96, 64, "scanのコピー.psd"},
      {"scan.psd", 48, 32, "scanのコピー.psd"},
      {"a.b.kvi", 96, 64, "a.bのコピー.kvi"},
      {"untitled", 96, 64, "untitledのコピー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.width));
    source->name = c.name;
    app->duplicate_picture(source.get(), c.width, c.height);
    Pic* copy = active_picture();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source.get());
    EXPECT_EQ(app->pictures.back(), copy);
    EXPECT_EQ(copy->name, c.copy_name);
    EXPECT_EQ(copy->folder, source->folder);
    EXPECT_EQ(copy->width, c.width);
    EXPECT_EQ(copy->height, c.height);
    ASSERT_EQ(copy->get_layer_count(), 2);
    EXPECT_NE(copy->get_current_layer(), nullptr);
    // Each layer's pixels, scaled with the canvas: the rectangle's middle
    // and a corner outside it.
    const int sx = c.width / 2, sy = c.height / 2;
    EXPECT_EQ(pixel(copy->get_layer(1), sx, sy), (bgra{200, 100, 50, 255}));
    EXPECT_EQ(pixel(copy->get_layer(1), 1, 1)[3], 0);
    EXPECT_EQ(pixel(copy->get_layer(0), sx, sy)[3], 0);
  }
  // Nothing written, nothing remembered.
  EXPECT_FALSE(fs::exists(dir.file("scanのコピー.psd")));
  EXPECT_TRUE(recent().empty());

  const size_t pictures = app->pictures.size();
  app->duplicate_picture(nullptr, 96, 64);
  app->duplicate_picture(source.get(), 0, 64);
  app->duplicate_picture(source.get(), 96, 30001);
  EXPECT_EQ(app->pictures.size(), pictures);
}

}  // namespace
