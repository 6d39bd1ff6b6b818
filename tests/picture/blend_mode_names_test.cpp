// Blend-mode display names in both languages and the way back to keys,
// plug-in modes included.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/services.h"
#include "picture/blend_funcs.h"
#include "picture/blend_mode_names.h"
#include "picture/ports/mode_flags.h"
#include "raster/blend/blend_key.h"

namespace paint {
namespace {

struct name_case {
  const char* key;
  const char* english;
  const char* japanese;
};

const name_case table[] = {
    {"norm", "normal", "通常"},        {"pass", "pass", "通過"},
    {"mul ", "multi", "乗算"},         {"lddg", "add", "加算"},
    {"scrn", "screen", "スクリーン"},  {"over", "overlay", "オーバーレイ"},
    {"colr", "color", "カラー"},       {"qass", "?", "?"},
};

uint32_t key_of(const char* k) { return make_blend_key(k[0], k[1], k[2], k[3]); }

class BlendModeNames : public ::testing::Test {
protected:
  BlendModeNames() { flags = services.add(std::make_unique<c_mode_flags>()); }
  c_services services;
  c_mode_flags* flags;
};

TEST_F(BlendModeNames, EveryBuiltInKeyBothWaysInBothLanguages) {
  for (const name_case& c : table) {
    SCOPED_TRACE(c.key);
    for (uint8_t english : {0, 1}) {
      flags->ui_language_english = english;
      EXPECT_EQ(blend_mode_name(key_of(c.key)), english ? c.english : c.japanese);
      // Both languages are understood whatever the flag.
      EXPECT_EQ(blend_mode_from_name(c.english), key_of(c.key));
      EXPECT_EQ(blend_mode_from_name(c.japanese), key_of(c.key));
    }
  }
}

TEST_F(BlendModeNames, UnknownKeysAndNames) {
  EXPECT_EQ(blend_mode_name(blend_keys::diff), "");
  EXPECT_EQ(blend_mode_name(0), "");
  // Names compare byte for byte: no case folding, no trimming.
  EXPECT_EQ(blend_mode_from_name("Normal"), blend_keys::norm);
  EXPECT_EQ(blend_mode_from_name("multi "), blend_keys::norm);
  EXPECT_EQ(blend_mode_from_name(""), blend_keys::norm);
  EXPECT_EQ(blend_mode_from_name("diff"), blend_keys::norm);
}

TEST_F(BlendModeNames, PluginModesAreQassWithTheirRecordsName) {
  auto* funcs = services.add(std::make_unique<c_blend_funcs>());
  for (const char* key : {"ab", "softlight"}) {
    auto record = std::make_unique<c_blend_func_data>();
    record->name = std::string("plug ") + key;
    record->key = key;
    funcs->records.push_back(std::move(record));
  }
  // Whatever the length of the record's key text, the layer keeps "qass" and
  // points at the record.
  EXPECT_EQ(blend_mode_from_name("plug ab"), blend_keys::qass);
  EXPECT_EQ(blend_mode_from_name("plug softlight"), blend_keys::qass);
  EXPECT_EQ(find_blend_func_by_name("plug softlight"), funcs->records[1].get());
  EXPECT_EQ(find_blend_func_by_name("plug"), nullptr);
  EXPECT_EQ(blend_mode_from_name("plug"), blend_keys::norm);
  EXPECT_EQ(blend_mode_name(blend_keys::qass, funcs->records[0].get()), "plug ab");
  flags->ui_language_english = 1;
  EXPECT_EQ(blend_mode_name(blend_keys::mul, nullptr), "multi");
  // A built-in name wins over a plug-in mode of the same name.
  funcs->records[0]->name = "screen";
  EXPECT_EQ(blend_mode_from_name("screen"), blend_keys::scrn);
}

TEST(BlendModeNamesWithoutServices, JapaneseAndNoPlugins) {
  EXPECT_EQ(blend_mode_name(blend_keys::lddg), "加算");
  EXPECT_EQ(find_blend_func_by_name("x"), nullptr);
  EXPECT_EQ(blend_mode_from_name("x"), blend_keys::norm);
}

}  // namespace
}  // namespace paint
