// Documents and images on the build's pixel format: round trips through .kvi,
// PSD and .apd, the PSD layout the format writes, a colour PSD and colour PNGs
// opened by the grey edition. Expectations that differ come from the traits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "../codec/codec_fixtures.h"
#include "base/services.h"
#include "doc_fixture.h"
#include "formats/apd.h"
#include "formats/image_import.h"
#include "formats/kvi.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/blend_funcs.h"
#include "picture/ports/mode_flags.h"
#include "psd_emitter.h"

using namespace paint;
using namespace doctest;

namespace {

constexpr bool grey = pixel_format::colours == 1;

class PixelFiles : public ::testing::Test, protected document_services {
protected:
  kvtest::temp_dir dir;
};

int be16_at(const std::string& s, size_t at) { return uint8_t(s[at]) << 8 | uint8_t(s[at + 1]); }
int64_t be32_at(const std::string& s, size_t at) {
  return int64_t(uint8_t(s[at])) << 24 | uint8_t(s[at + 1]) << 16 | uint8_t(s[at + 2]) << 8 | uint8_t(s[at + 3]);
}

// Every layer's pixels (grey and alpha in the grey edition), masks and
// channels come back as they were written.
TEST_F(PixelFiles, RoundTripsKeepEveryPixel) {
  auto pic = make_full_picture(plugin);
  struct format {
    const char* name;
    bool (*save)(CPicture*, c_write_stream*);
    Pic* (*load)(TileMgr*, c_read_stream*);
  } const formats[] = {{"kvi", save_kvi_picture, load_kvi_picture},
                       {"psd", save_psd, load_psd_picture},
                       {"apd", save_apd_picture, load_apd_picture}};
  for (const format& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string bytes = write_bytes([&](c_write_stream* s) { ASSERT_TRUE(f.save(pic.get(), s)); });
    if (std::string(f.name) == "kvi") {  // the header's channel count and mode
      auto item = [&](const std::string& name) {
        const size_t at = bytes.find("i" + std::string(1, char(name.size())) + name);
        return at == std::string::npos ? -1 : int(be32_at(bytes, at + 2 + name.size()));
      };
      EXPECT_EQ(item("num_channel"), (grey ? 1 : 3) + 2);
      EXPECT_EQ(item("mode"), grey ? 1 : 3);
    }
    auto stream = read_stream_of(bytes);
    std::unique_ptr<Pic> back(f.load(get_tile_mgr(), stream.get()));
    ASSERT_NE(back, nullptr);
    if (std::string(f.name) == "apd") {  // the format keeps pixels and names, not every attribute
      ASSERT_EQ(back->get_layer_count(), pic->get_layer_count());
      int differ = 0;
      for (int i = 0; i < pic->get_layer_count(); i++)
        for (int y = 0; y < pic->height; y++)
          for (int x = 0; x < pic->width; x++) {
            unsigned char p[4], q[4];
            pic->get_layer(i)->get_pixel(p, x, y);
            back->get_layer(i)->get_pixel(q, x, y);
            if (p[3] != q[3] || (p[3] && std::memcmp(p, q, 3) != 0)) differ++;
          }
      EXPECT_EQ(differ, 0);
      continue;
    }
    expect_same_layers(*pic, *back);
    expect_same_channels(*pic, *back, std::string(f.name) == "psd");  // .kvi keeps no channel names
  }
}

// The channel count of each layer record, bottom layer first.
std::vector<int> record_channel_counts(const std::string& psd) {
  size_t at = 26;
  at += 4 + size_t(be32_at(psd, at));  // colour mode data
  at += 4 + size_t(be32_at(psd, at));  // image resources
  at += 4 + 4;                         // layer and mask info, layer info lengths
  const int count = std::abs(int16_t(be16_at(psd, at)));
  at += 2;
  std::vector<int> counts;
  for (int i = 0; i < count && at < psd.size(); i++) {
    at += 16;
    const int channels = be16_at(psd, at);
    counts.push_back(channels);
    at += 2 + size_t(channels) * 6 + 12;
    at += 4 + size_t(be32_at(psd, at));
  }
  return counts;
}

// Grey pictures are written as Grayscale documents: mode 1, one grey channel
// plus the alpha channels, layer records of alpha and grey (and the mask).
TEST_F(PixelFiles, PsdLayoutFollowsTheFormat) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 70, 40);
  Layer* plain = pic->layers->new_layer(0);
  Layer* masked = pic->layers->new_layer(1);
  paint_pattern(plain, 0, 0, 1);
  paint_pattern(masked, 1, 0, 2);
  masked->mask = new LayerMask(masked);
  masked->mask->fill_value = 0;
  add_alpha_channel(pic.get(), "sel", 3);
  const std::string psd = write_bytes([&](c_write_stream* s) { ASSERT_TRUE(save_psd(pic.get(), s)); });
  EXPECT_EQ(be16_at(psd, 24), grey ? 1 : 3);       // colour mode
  EXPECT_EQ(be16_at(psd, 12), grey ? 1 + 1 : 3 + 1);  // channels with the alpha channel
  const std::vector<int> counts = record_channel_counts(psd);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], grey ? 2 : 4);
  EXPECT_EQ(counts[1], grey ? 3 : 5);

  // Another reader sees the same: a Grayscale (or RGB) document.
  if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no identify";
  const std::string file = dir.file("grey.psd");
  kvtest::write_file(file, psd);
  const std::string command = "identify -format '%[colorspace]\\n' '" + file + "[0]' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  pclose(out);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), grey ? "Gray\n" : "sRGB\n");
}

// A colour file opens with its red channel as the grey (channel 0 of an RGB
// document): a layer with red 0 is black, whatever its green and blue.
TEST_F(PixelFiles, ColourPsdOpensByItsFirstChannel) {
  psdtest::document d;
  d.width = 8, d.height = 8;
  psdtest::layer l;
  l.bottom = l.right = 8;
  l.channels = {psdtest::flat_channel(-1, 8, 8, 255), psdtest::flat_channel(0, 8, 8, 0),
                psdtest::flat_channel(1, 8, 8, 200), psdtest::flat_channel(2, 8, 8, 100)};
  l.name = "rgb";
  d.layers = {l};
  auto stream = psdtest::stream_of(psdtest::emit(d));
  std::unique_ptr<Pic> pic(load_psd_picture(get_tile_mgr(), stream.get()));
  ASSERT_NE(pic, nullptr);
  unsigned char p[4];
  pic->get_layer(0)->get_pixel(p, 3, 3);  // R, G, B, A
  EXPECT_EQ(int(p[0]), 0);
  EXPECT_EQ(int(p[1]), grey ? 0 : 200);
  EXPECT_EQ(int(p[2]), grey ? 0 : 100);
  EXPECT_EQ(int(p[3]), 255);
}

// Imported images: the grey edition weighs the components,
// (29 B + 150 G + 77 R) >> 8, and keeps the image's alpha.
TEST_F(PixelFiles, ImportedColoursBecomeTheirLuminance) {
  const std::vector<uint8_t> rgba = {255, 0, 0, 128, 0, 0, 255, 255, 255, 255, 255, 255, 0, 255, 0, 255};
  ASSERT_TRUE(kvtest::write_png(dir.file("c.png"), 4, 1, PNG_FORMAT_RGBA, rgba));
  std::unique_ptr<Pic> pic(load_image_as_pic(dir.file("c.png")));
  ASSERT_NE(pic, nullptr);
  struct want {
    int x, grey, alpha;
  } const wants[] = {{0, 76, 128}, {1, 28, 255}, {2, 255, 255}, {3, 149, 255}};
  for (const want& w : wants) {
    unsigned char p[4];
    pic->get_layer(0)->get_pixel(p, w.x, 0);
    EXPECT_EQ(int(p[3]), w.alpha) << w.x;
    if constexpr (grey) {
      EXPECT_EQ(int(p[0]), w.grey) << w.x;
      EXPECT_EQ(int(p[2]), w.grey) << w.x;
    } else {
      EXPECT_EQ(int(p[0]), rgba[size_t(w.x) * 4]) << w.x;
    }
  }
}

}  // namespace
