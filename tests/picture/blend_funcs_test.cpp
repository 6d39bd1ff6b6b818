// Blend plug-in libraries: loading a folder of them, the look-ups, the layer's
// blend key, and concurrent calls of their pixel entry points.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "base/task_mgr.h"
#include "picture/blend_funcs.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/blend/blend_key.h"
#include "raster/tiles/services.h"

using namespace paint;

namespace {

// A blend folder: a.so (both entry points), b.so (no "merge", same keys),
// c.so (no "blend"), d.so (not a library).
class BlendFuncsTest : public ::testing::Test {
protected:
  // The tests count on the order of these names: dlls[0] is a.so and dlls[3] is d.so.
  BlendFuncsTest() {
    namespace fs = std::filesystem;
    folder = dir.file("plugin/blend");
    fs::create_directories(folder);
    fs::copy_file(KV_FAKE_BLEND, folder + "/a.so");
    fs::copy_file(KV_FAKE_BLEND_NOMERGE, folder + "/b.so");
    fs::copy_file(KV_FAKE_BLEND_NOBLEND, folder + "/c.so");
    kvtest::write_file(folder + "/d.so", "not a library");
  }

  // A fixture member, so it outlives the libraries that a test's local c_blend_funcs has loaded
  // from this folder.
  kvtest::temp_dir dir;
  std::string folder;
};

TEST_F(BlendFuncsTest, FolderLoadsInListingOrderAndTheFirstLibraryWins) {
  c_blend_funcs funcs;
  funcs.load_blend_dlls(folder);
  ASSERT_EQ(funcs.dlls.size(), 4u);  // every file is kept, loaded or not
  EXPECT_TRUE(funcs.dlls[0]->module);
  EXPECT_FALSE(funcs.dlls[3]->module);
  // a.so and b.so add two modes each; c.so has no "blend" and adds none.
  ASSERT_EQ(funcs.records.size(), 4u);
  EXPECT_EQ(funcs.records[0]->key, "ab  ");
  EXPECT_EQ(funcs.records[1]->key, "fake lighten");
  EXPECT_EQ(funcs.records[1]->index, 1);
  EXPECT_TRUE(funcs.records[0]->merge);
  // Record 2 is the first of b.so, which has no merge: its mode is kept, with only blend set.
  EXPECT_FALSE(funcs.records[2]->merge);
  EXPECT_TRUE(funcs.records[2]->blend);

  struct lookup {
    c_blend_func_data* found;
    c_blend_func_data* expected;
  };
  // A code is made of four characters, a key is the whole text. So the code of fake finds the
  // record keyed fake lighten, while the key fake finds nothing, and ab needs its two trailing
  // spaces. b.so repeats the keys of a.so, and each match must be the record of a.so. Names are
  // compared with their case.
  const lookup cases[] = {
      {funcs.find_by_code(make_blend_key('a', 'b', ' ', ' ')), funcs.records[0].get()},
      {funcs.find_by_key("ab  "), funcs.records[0].get()},
      {funcs.find_by_key("ab"), nullptr},
      {funcs.find_by_name("fake darken"), funcs.records[0].get()},
      {funcs.find_by_name("Fake darken"), nullptr},
      {funcs.find_by_code(blend_key("fake")), funcs.records[1].get()},
      {funcs.find_by_key("fake lighten"), funcs.records[1].get()},
      {funcs.find_by_key("fake"), nullptr},
      {funcs.find_by_code(blend_keys::norm), nullptr},
  };
  for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(cases[i].found, cases[i].expected) << i;
}

TEST_F(BlendFuncsTest, MissingFolderLoadsNothing) {
  c_blend_funcs funcs;
  funcs.load_blend_dlls(dir.file("nowhere"));
  EXPECT_TRUE(funcs.dlls.empty());
  EXPECT_TRUE(funcs.records.empty());
}

TEST_F(BlendFuncsTest, ProcessLookupsAndLayerBlendKeys) {
  EXPECT_EQ(find_blend_func_by_code(make_blend_key('a', 'b', ' ', ' ')), nullptr);  // no services
  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  c_blend_funcs* funcs = services.add(std::make_unique<c_blend_funcs>());
  funcs->load_blend_dlls(folder);
  EXPECT_EQ(find_blend_func_by_code(make_blend_key('a', 'b', ' ', ' ')), funcs->records[0].get());
  EXPECT_EQ(find_blend_func_by_name("fake lighten"), funcs->records[1].get());
  EXPECT_EQ(find_blend_func_by_key("fake lighten"), funcs->records[1].get());

  auto pic = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  Layer* layer = pic->layers->new_layer(0);
  layer->set_blend_key("ab  ");
  // A plug-in key does not become the layer's code: the layer holds qass, and the record pointer
  // says which mode is meant.
  EXPECT_EQ(layer->blend_key, blend_keys::qass);
  EXPECT_EQ(layer->blend_func, funcs->records[0].get());
  layer->set_blend_key("mul ");
  EXPECT_EQ(layer->blend_key, blend_keys::mul);
  // Leaving a plug-in mode must clear the pointer, or the layer would still refer to the old
  // record.
  EXPECT_EQ(layer->blend_func, nullptr);
  layer->set_blend_key("pass");
  EXPECT_EQ(layer->pass_through, 1);
  layer->set_blend_key("norm");
  EXPECT_EQ(layer->pass_through, 0);
}

// Pool tasks blend through one record at once, as the compositor's run tasks
// do, each on its own run; every result must equal the formula the library
// documents.
TEST_F(BlendFuncsTest, ConcurrentBlendCallsFromPoolTasks) {
  c_blend_funcs funcs;
  funcs.load_blend_dlls(folder);
  const c_blend_func_data* darken = funcs.records[0].get();
  constexpr int count = 4096;

  // Each task has its own buffers; what the tasks share is the record, and they only read it.
  struct blend_task : c_task {
    const c_blend_func_data* func = nullptr;
    int seed = 0, round = 0, failures = 0;
    std::vector<uint8_t> dst, src, alpha;

    void run() override {
      dst.resize(count * 4), src.resize(count * 4), alpha.resize(count * 4);
      for (int i = 0; i < count * 4; i++) {
        dst[i] = uint8_t(i * 7 + seed + round);
        src[i] = uint8_t(i * 13 + 3 * seed);
        alpha[i] = uint8_t(i * 5 + round);
      }
      // The call overwrites dst, so the check needs the pixels from before it.
      const std::vector<uint8_t> before = dst;
      func->blend(dst.data(), src.data(), alpha.data() + 3, 4, 4, 3, count, func->index);
      for (int i = 0; i < count; i++)
        for (int c = 0; c < 3; c++) {
          const int d = before[i * 4 + c], s = src[i * 4 + c], a = alpha[i * 4 + 3];
          const int m = d < s ? d : s;
          // With d 200, s 100 and a 128: m is 100, -100 * 128 / 255 truncates to -50, and the
          // result is 150. Alpha 0 leaves d, alpha 255 gives m.
          if (dst[i * 4 + c] != uint8_t(d + (m - d) * a / 255)) failures++;
        }
    }
  };

  c_task_mgr pool(3);
  // Sized once and not resized later, because the pool is given pointers to the elements.
  std::vector<blend_task> tasks(8);
  for (int round = 0; round < 20; round++) {
    for (size_t t = 0; t < tasks.size(); t++) {
      tasks[t].func = darken;
      tasks[t].seed = int(t);
      tasks[t].round = round;
      // The tasks belong to the vector and are added again in each round, so the pool has to leave
      // them in place.
      tasks[t].keep = 1;
      pool.add_task(&tasks[t]);
    }
    // Every task must be done before the next round changes its fields.
    pool.run();
  }
  // failures is not reset between rounds, so one check covers all 20.
  for (const blend_task& t : tasks) EXPECT_EQ(t.failures, 0);
}

}  // namespace
