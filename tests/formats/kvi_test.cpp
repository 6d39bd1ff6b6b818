// The .kvi format: a picture with every feature written and read back, the
// header's syntax and limits, and files cut short at every byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/services.h"
#include "doc_fixture.h"
#include "formats/kvi.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/blend_funcs.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/errors.h"

using namespace paint;
using namespace doctest;

namespace {

// Checks the .kvi writer and reader against each other through in-memory byte strings. The fixture
// turns a picture into bytes and back, captures what a single saver call writes, and reduces a
// load to a text that can be compared. The free functions below it build header bytes by hand,
// without the saver, so a test can splice altered sections onto the untouched remainder of a saved
// file. The last test runs the PSD reader through the same truncation loop.
class KviTest : public ::testing::Test, protected document_services {
protected:

  // The ASSERT sits in a void lambda, so a failed save leaves only the lambda: the test is marked
  // failed but goes on with whatever bytes were written.
  static std::string save(Pic* pic) {
    return write_bytes([pic](c_write_stream* s) { ASSERT_TRUE(save_kvi_picture(pic, s)); });
  }
  // The loader returns a raw pointer that the unique_ptr takes over. The stream is destroyed on
  // return, so the picture must not depend on it afterwards.
  static std::unique_ptr<Pic> load(const std::string& bytes) {
    auto s = read_stream_of(bytes);
    return std::unique_ptr<Pic>(load_kvi_picture(get_tile_mgr(), s.get()));
  }
  // "ok" or the failure's text.
  static std::string outcome(const std::string& bytes) {
    // Only kv_error becomes text. Any other exception escapes to the test, so a wrong kind of
    // failure cannot pass for an expected one.
    try {
      load(bytes);
      return "ok";
    } catch (const kv_error& e) {
      return e.what();
    }
  }

  // The bytes one saver step writes for the picture.
  static std::string step(Pic* pic, std::function<void(KviSaver&)> f) {
    // Each call gets its own saver and stream, so the result holds that step's bytes alone,
    // without the magic or earlier sections.
    return write_bytes([&](c_write_stream* s) {
      KviSaver saver(pic, s);
      f(saver);
    });
  }

};

std::string be32(int64_t v) {
  // Most significant byte first: 350 << 16 is 0x015E0000 and gives 01 5E 00 00. A negative value
  // keeps its two's complement bits, so -1 gives FF FF FF FF.
  return {char((v >> 24) & 0xFF), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
std::string item(const std::string& name, int value) {
  // The name's length takes one byte, so a name can have at most 255 characters. The item for
  // width 130 is 11 bytes: 'i', 5, "width", then 00 00 00 82.
  return "i" + std::string(1, char(name.size())) + name + be32(value);
}
std::string section(const std::string& name, const std::string& items) {
  // No size or item count is stored; the closing brace alone marks the end of the items.
  return "{" + std::string(1, char(name.size())) + name + items + "}";
}

TEST_F(KviTest, RoundTripKeepsLayersMasksFoldersAndChannels) {
  auto pic = make_full_picture(plugin);
  std::string bytes = save(pic.get());
  auto back = load(bytes);
  expect_same_layers(*pic, *back);
  // The format has no place for the channels' names.
  expect_same_channels(*pic, *back, false);
  EXPECT_EQ(back->channels[0]->name, "");
  EXPECT_EQ(back->h_res, 350 << 16);
  // Layer 5 is not the first layer, so this tells a restored selection from the default of layer
  // 0.
  EXPECT_EQ(back->get_current_layer(), back->get_layer(5));
  // Saving the loaded picture again must give identical bytes, which also covers saved state that
  // the comparisons above do not look at.
  EXPECT_TRUE(same_bytes(save(back.get()), bytes));
}

TEST_F(KviTest, GoldenHeaderAndResources) {
  auto pic = make_full_picture(plugin);
  std::string f = save(pic.get());
  // Spelled out by hand because a round trip would still pass if saver and loader changed the
  // format together. Item order matters here, although the loader accepts header items in another
  // order.
  std::string head = "KVI0" +
                     section("kvi_header", item("num_channel", 5) + item("height", 70) +
                                               item("width", 130) + item("depth", 8) +
                                               item("mode", 3)) +
                     section("kvi_resources", item("active_layer_index", 5) +
                                                  item("xres_fix", 350 << 16) +
                                                  item("hres_unit", 1) + item("width_unit", 1) +
                                                  item("yres_fix", 350 << 16) +
                                                  item("vres_unit", 1) + item("height_unit", 1));
  // Fatal, because the offset checked next is counted from the end of this head.
  ASSERT_TRUE(same_bytes(f.substr(0, head.size()), head));
  // Then the PSD layer and mask information section, whose length covers the
  // rest but the merged image: its records begin with the layer count.
  EXPECT_EQ(f.substr(head.size() + 8, 2), std::string("\0\x0b", 2));
}

TEST_F(KviTest, HeaderSyntaxAndLimits) {
  auto pic = make_full_picture(plugin);
  std::string f = save(pic.get());
  std::string header = step(pic.get(), [](KviSaver& k) { k.write_kvi_header(); });
  std::string resources = step(pic.get(), [](KviSaver& k) { k.write_kvi_resources(); });
  // The 4 skips the "KVI0" magic. What remains starts with the resources section.
  std::string after_header = f.substr(4 + header.size());
  std::string after_resources = after_header.substr(resources.size());
  // Swaps only the header and keeps the rest as saved, so a refusal comes from the header items
  // given.
  auto with_header = [&](const std::string& items) {
    return "KVI0" + section("kvi_header", items) + after_header;
  };
  // Several cases below append a second item to this list, such as width 30001 after width 130.
  // They are refused only because the later value counts too.
  std::string good = item("num_channel", 5) + item("height", 70) + item("width", 130) +
                     item("depth", 8) + item("mode", 3);

  struct header_case {
    const char* what;
    std::string bytes;
    const char* outcome;
  };
  // Two texts are told apart: "load error" where a section's opening brace or name is wrong, and
  // "error" for a wrong magic, an unexpected item type or a value outside the limits. The two "ok"
  // rows show that the saved bytes and the splicing load by themselves.
  const header_case cases[] = {
      {"as written", f, "ok"},
      {"items in another order, with unknown names",
       with_header(item("mode", 3) + item("zzz", 9) + item("width", 130) + item("depth", 8) +
                   item("height", 70) + item("num_channel", 5)),
       "ok"},
      {"an s item in the header",
       with_header(good + step(pic.get(), [](KviSaver& k) { k.write_string_item("note", "x"); })),
       "error"},
      {"wrong magic", "KVI1" + f.substr(4), "error"},
      {"no { after the magic", "KVI0" + f.substr(5), "load error"},
      {"first section not the header", "KVI0" + section("kvi_headex", good) + after_header,
       "load error"},
      {"second section not the resources",
       "KVI0" + header + section("kvi_resourcex", "") + after_resources, "load error"},
      {"width 0", with_header(item("width", 0) + item("num_channel", 5) +
                              item("height", 70) + item("depth", 8) + item("mode", 3)),
       "error"},
      {"width 30001", with_header(good + item("width", 30001)), "error"},
      {"height -1", with_header(good + item("height", -1)), "error"},
      {"no width at all",
       with_header(item("num_channel", 5) + item("height", 70) + item("depth", 8) + item("mode", 3)),
       "error"},
      {"depth 16", with_header(good + item("depth", 16)), "error"},
      {"mode 4", with_header(good + item("mode", 4)), "error"},
      {"no channels", with_header(good + item("num_channel", 0)), "error"},
  };
  for (const header_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(c.bytes), c.outcome);
  }
}

TEST_F(KviTest, AByteOtherThanABraceAfterTheHeaderIsPassedOver) {
  auto pic = make_full_picture(plugin);
  std::string f = save(pic.get());
  std::string header = step(pic.get(), [](KviSaver& k) { k.write_kvi_header(); });
  std::string resources = step(pic.get(), [](KviSaver& k) { k.write_kvi_resources(); });
  std::string rest = f.substr(4 + header.size() + resources.size());
  // The "x" stands where the resources section would open. The loader drops that one byte and goes
  // straight on to the layer data.
  auto back = load("KVI0" + header + "x" + rest);
  ASSERT_EQ(back->get_layer_count(), pic->get_layer_count());
  // With no resources read, the resolution and current layer fall back to defaults, not to the 350
  // << 16 and layer 5 that the source picture saves.
  EXPECT_EQ(back->h_res, Pic::dpi_600);
  EXPECT_EQ(back->get_current_layer(), back->get_layer(0));
  expect_same_layers(*pic, *back);
}

// A small document with a mask, a folder and an alpha channel (which makes
// the merged image needed): every shorter prefix fails with an error, never
// a crash or a read past the data.
TEST_F(KviTest, TruncationAtEveryOffsetFailsCleanly) {
  Pic pic(get_tile_mgr(), 70, 66);
  Layer* a = pic.layers->new_layer(0);
  a->name = "a";
  paint_pattern(a, 1, 1, 1);
  a->mask = new LayerMask(a);
  Layer* folder = pic.layers->new_layer(1);
  folder->kind = layer_kind_open_folder;
  add_alpha_channel(&pic, "s", 2);
  pic.current_layer = a;
  for (bool kvi : {true, false}) {
    SCOPED_TRACE(kvi ? "kvi" : "psd");
    std::string f = kvi ? save(&pic) : write_bytes([&](c_write_stream* s) { save_psd(&pic, s); });
    int failed = 0;
    // Runs from the empty file up to one byte short of the whole; the complete file is left out
    // because it should load.
    for (size_t n = 0; n < f.size(); n++) {
      auto s = read_stream_of(f.substr(0, n));
      try {
        // Owns the result, so a prefix that does load frees its picture and simply goes uncounted.
        std::unique_ptr<Pic> p(kvi ? load_kvi_picture(get_tile_mgr(), s.get())
                                   : load_psd_picture(get_tile_mgr(), s.get()));
      } catch (const kv_error&) {
        failed++;
      }
    }
    // Equality means every prefix was refused with kv_error; a single one that loaded would leave
    // the count short.
    EXPECT_EQ(failed, int(f.size()));
  }
}

}  // namespace
