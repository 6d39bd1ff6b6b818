/*
 * Builds the built-in brush presets as texts of b.key=value fields joined by '|'. Two layouts are
 * in use: most presets come from a compact table expanded in one fixed field order, while the last
 * few are edits of one full text, split into a map, changed and written back sorted by key. The
 * results are built on first request and then shared, so callers get references to constant data
 * that last for the rest of the program. The oil brush is made the second way but kept apart from
 * the list.
 */
#include "panels/widgets/brush_presets.h"

#include <map>
#include <string_view>

namespace paint {

namespace {

// What tells one preset from another; every other field takes the common
// value of its group.
struct preset_row {
  // Numbers are kept as text so that they reach the preset exactly as written, with no rounding or
  // formatting. Rows are filled by position, so the order here must match theirs.
  const char* name;
  const char* size;     // id 1
  const char* opacity;  // id 2
  const char* spacing;  // id 3
  const char* blend;    // id 8, by name
  const char* pressure; // id 10
  const char* tip;
  const char* tip_folder;  // "" for the top tip folder
  const char* texture;     // "" for none
  bool curves;             // pressure curves given
};

constexpr const char* kNature = "自然";

// Presets 2 to 55, written in the first group's field order.
constexpr preset_row kPresetRows[] = {
    {"ニセ・ティントブラシ 9_466", "120", "32", "20.5", "通常", "1", "円2", "", "", false},
    {"格子 9_478", "28.9", "55", "101.9", "境界", "2", "円2", "", "", false},
    {"厚塗り 9_512", "32.1", "88", "11.5", "通常", "3", "円3", "", "", false},
    {"ペン入れ 10_916", "3.1", "256", "58.4", "通常", "1", "円2", "", "", false},
    {"厚塗り 11_214", "53.6", "83", "20", "通常", "1", "円", "", "", false},
    {"境界 11_805", "71.4", "57", "8.4", "境界", "3", "円2", "", "basic_paper512", false},
    {"水玉 11_990", "117.5", "73", "25.8", "通常", "1", "kaiten", "", "basic_paper", false},
    {"鉛筆 12_126", "2.2", "246", "55.8", "通常", "1", "円3", "", "", false},
    {"鉛筆 12_132", "2.2", "256", "51.2", "通常", "1", "円2", "", "", false},
    {"混色 12_146", "19.7", "128", "27.8", "通常", "2", "円", "", "", false},
    {"Gペン 12_150", "40", "256", "6.1", "通常", "1", "円", "", "", true},
    {"パステル調 12_156", "150", "9", "3.2", "通常", "2", "円3", "", "", false},
    {"べたっとした筆 12_157", "52.8", "70", "19", "通常", "1", "円", "", "", false},
    {"塗りむらの出る水彩 12_164", "350", "44", "7.9", "境界", "3", "円3", "", "", false},
    {"しぶきブラシ 12_173", "18.5", "256", "278", "beta", "0", "円", "", "", false},
    {"ざらざら 大きさはジッターで 12_174", "2", "245", "5.3", "通常", "2", "円", "", "", false},
    {"ほわほわ 12_176", "26.2", "245", "71.7", "通常", "2", "円3", "", "", false},
    {"ふわふわ 12_187a", "150", "41", "15.5", "通常", "3", "円", "", "", false},
    {"ポップな背景用 12_187b", "50", "256", "138.5", "スクリーン", "0", "円", "", "", false},
    {"スピード感 @BARK1 12_208", "60", "135", "5.6", "通常", "2", "BARK1", kNature, "test", false},
    {"ムラのある水彩風 12_212", "120.8", "64", "25.8", "通常", "3", "楕円2", "", "basic_paper512", false},
    {"色を置いて、伸ばす 12_215a", "55.8", "16", "4.6", "通常", "3", "円2", "", "test", true},
    {"色を置いて、ぼかす 12_215b", "99.9", "1", "2", "通常", "3", "円2", "", "test", true},
    {"居酒屋 @LEAF1 12_216", "151.6", "211", "4.3", "乗算", "1", "ＬＥＡＦ１", kNature, "", true},
    {"植え込み @LEAF1 12_222", "120", "256", "61.5", "乗算", "1", "ＬＥＡＦ１", kNature, "", false},
    {"塗りむらのできるブラシ 12_225", "21.2", "21", "3.2", "乗算", "3", "楕円2", "", "test", false},
    {"鉛筆1 12_239a", "12.8", "27", "4.4", "通常", "3", "円", "", "", false},
    {"鉛筆2 12_239b", "15.3", "19", "9.5", "通常", "3", "円", "", "", false},
    {"鉛筆3 12_240", "4", "19", "9.5", "通常", "3", "円", "", "", false},
    {"ラフ用 12_241", "8.5", "256", "42.4", "通常", "3", "円", "", "", true},
    {"鉛筆風 12_242", "2.7", "21", "8", "通常", "3", "円3", "", "", false},
    {"塗り 12_243", "132.9", "256", "2.6", "通常", "3", "円", "", "", false},
    {"ドットグラデーション用 12_249a", "61.8", "256", "149.5", "通常", "1", "円", "", "", false},
    {"境界線で重ね塗りで濃く 12_249b", "48", "256", "84.7", "境界", "3", "円", "", "", false},
    {"色を混ぜながら塗る 12_255", "120.6", "120", "15.9", "通常", "3", "円2", "", "", true},
    {"ぼかし強 12_266", "39.7", "256", "18.1", "なし", "2", "円3", "", "", false},
    {"鉛筆 12_375", "6", "20", "3.2", "乗算", "3", "楕円2", "", "test", false},
    {"書道用の筆 12_403", "100.3", "192", "5.8", "乗算", "3", "音清水１", "", "", true},
    {"雲 12_406", "90.2", "103", "13", "スクリーン", "2", "円3", "", "", true},
    {"フキダシ 12_419a", "200", "256", "128", "境界", "0", "円", "", "", false},
    {"湖面 @槍 12_419b", "100", "55", "101.9", "通常", "2", "槍", "", "", false},
    {"境界がざりざりした感じ 12_420", "280", "28", "4.3", "通常", "3", "音清水１", "", "フェルト", false},
    {"スクリーン ブラシ画像を雲系や葉の茂み系に 12_432a", "188", "205", "76.4", "スクリーン", "3", "円", "", "", true},
    {"ポンデリングブラシ 12_432b", "121.3", "230", "169", "境界", "0", "円", "", "", true},
    {"良い子は真似をしないでね 12_433", "120", "256", "249.7", "境界", "0", "円", "", "", false},
    {"真珠 12_441", "150", "256", "242.6", "境界", "1", "円3", "", "", false},
    {"野原 @槍 12_512a", "48.3", "183", "97.9", "通常", "2", "槍", "", "", false},
    {"カケアミ @槍 12_512b", "11.8", "256", "79.9", "通常", "2", "槍", "", "", false},
    {"大理石 12_513", "200", "77", "19.5", "境界", "3", "ＣＨＥＲＲＹ１", kNature, "", false},
    {"コピック 12_571", "23.7", "128", "27.8", "通常", "3", "円", "", "", false},
    {"砂嵐 12_572", "1", "256", "4.6", "通常", "2", "円", "", "", false},
    {"草 @槍 12_637", "121.3", "89", "11", "通常", "0", "槍", "", "", false},
    {"ペケ削り 12_693 @ペケ削り_小", "32.3", "187", "31.7", "通常", "3", "ペケ削り_小", "", "", false},
    {"迷彩 12_725 @@迷彩柄", "17.7", "256", "7.8", "通常", "1", "円2", "", "迷彩柄", true},
};

// The two presets written out in full, one of each field order.
constexpr const char* kJitterName = "ジッター 9_465";
// This one does not fit the table: its n24 is 33.7014346243602, where first_order_text writes 0
// for every row. Its other fixed fields and the field order match a row without the extra fields.
constexpr const char* kJitterText =
    "b.n2=33|b.n6=0|b.n4=74|b.n13=175|b.n5=21|b.n14=131|b.n18=52|b.n17=0|b.n16=1|b.n12=1|b.n3=2|b.n21=1|b.n22=1|"
    "b.n23=0|b.n24=33.7014346243602|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|b.n29=0|b.n30=1|b.n33=0|b.n32=0|"
    "b.n34=0|b.n35=0|b.n36=1|b.n37=1|b.n38=0|b.n39=1|b.n40=0|b.n41=1|b.n42=1|b.n43=0|b.n100=|b.n1=3.74143657105459|"
    "b.n8=通常|b.n10=3|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=";

constexpr const char* kBackPressureName = "筆圧背景色";
// The fields stand in key order, so reading this text and writing it back unchanged gives the same
// text. A change here also reaches each preset made by second_order_variant, except in the fields
// that preset overrides.
constexpr const char* kBackPressureText =
    "b.bitmap_file=円|b.bitmap_folder=|b.n1=99.9185331008504|b.n10=1|b.n100=|b.n11=1|b.n12=1|b.n13=0|b.n14=256|"
    "b.n15=2|b.n16=3|b.n17=0|b.n18=170|b.n2=24|b.n201=|b.n202=0 0 1920 1689 4096 4096|b.n203=|"
    "b.n204=0 0 2848 1894 4096 4096|b.n205=0 1792 1728 1843 2176 1740 3328 0 4096 0|b.n21=0|b.n22=1|b.n23=0|"
    "b.n24=0|b.n25=0|b.n26=100|b.n27=0|b.n28=0|b.n29=0|b.n3=15.2351008239369|b.n30=1|b.n31=0|b.n32=0|b.n33=0|"
    "b.n34=0|b.n35=0|b.n36=0|b.n37=4|b.n38=140|b.n39=0|b.n4=18|b.n40=0|b.n41=1|b.n42=1|b.n43=0|b.n44=10|b.n45=2|"
    "b.n46=0|b.n48=256|b.n49=152|b.n5=28|b.n50=0|b.n51=116|b.n6=256|b.n8=境界|b.texture_file=basicpaper|"
    "b.texture_folder=";

using field = std::pair<std::string_view, std::string>;

// The pairs n2, 32 and n6, 0 give b.n2=32|b.n6=0, and an empty list gives an empty text. Nothing
// is escaped, so a value must not contain '|', which fields_of would take as the end of the field.
// Keys are views, so the strings behind them must live until this returns.
std::string join(const std::vector<field>& fields) {
  std::string text;
  for (const field& f : fields) {
    if (!text.empty()) text += '|';
    text += "b.";
    text += f.first;
    text += '=';
    text += f.second;
  }
  return text;
}

// The first group's order, with the values the presets share.
std::string first_order_text(const preset_row& r, bool extra_fields) {
  // The order is fixed by hand and not sorted: n1 comes after n100, for instance. Row 格子 9_478
  // begins b.n2=55|b.n6=0|b.n4=74 and later has b.n3=101.9 and b.n1=28.9. An empty tip folder or
  // texture still produces its field, with nothing after the '='.
  std::vector<field> f = {
      {"n2", r.opacity}, {"n6", "0"},   {"n4", "74"},  {"n13", "175"}, {"n5", "21"},  {"n14", "131"},
      {"n18", "52"},     {"n17", "0"},  {"n16", "1"},  {"n12", "1"},   {"n3", r.spacing}, {"n21", "1"},
      {"n22", "1"},      {"n23", "0"},  {"n24", "0"},  {"n25", "0"},   {"n31", "0"},  {"n28", "0"},
      {"n26", "100"},    {"n27", "0"},  {"n29", "0"},  {"n30", "1"},   {"n33", "0"},  {"n32", "0"},
      {"n34", "0"},      {"n35", "0"},  {"n36", "1"},  {"n37", "1"},   {"n38", "0"},  {"n39", "1"},
      {"n40", "0"},      {"n41", "1"},  {"n42", "1"},  {"n43", "0"},   {"n100", ""},  {"n1", r.size},
      {"n8", r.blend},   {"n10", r.pressure}, {"n11", "1"}, {"n15", "1"},
      {"bitmap_file", r.tip}, {"bitmap_folder", r.tip_folder}, {"texture_file", r.texture}, {"texture_folder", ""},
  };
  if (extra_fields) {
    f.insert(f.end(), {{"n48", "256"}, {"n44", "10"}, {"n45", "2"}, {"n46", "0"}});
    // The curves flag counts only here; a row without the extra fields gets no n201 to n203 at
    // all.
    if (r.curves) {
      f.insert(f.end(), {{"n201", "0 0 2048 1200 4096 4096"}, {"n202", "0 0 1536 2560 4096 4096"}, {"n203", ""}});
    } else {
      f.insert(f.end(), {{"n201", ""}, {"n202", ""}, {"n203", ""}});
    }
  }
  return join(f);
}

// A text of sorted fields read back into its keys and values.
std::map<std::string, std::string, std::less<>> fields_of(std::string_view text) {
  std::map<std::string, std::string, std::less<>> m;
  while (!text.empty()) {
    const size_t bar = text.find('|');
    std::string_view item = text.substr(0, bar);
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    const size_t eq = item.find('=');
    // An item without '=' is skipped. The test eq < 2 keeps the unsigned eq - 2 below from
    // wrapping round when '=' is in the first two places.
    if (eq == std::string_view::npos || eq < 2) continue;
    // For b.n16=3 the '=' is at 5, so the key is the 3 characters from 2, n16, and the value is 3.
    // The two leading characters are dropped without being compared, later '=' signs stay in the
    // value, and a repeated key keeps its last value.
    m[std::string(item.substr(2, eq - 2))] = std::string(item.substr(eq + 1));
  }
  return m;
}

// Fields sorted by key, as the second group writes them.
std::string sorted_text(const std::map<std::string, std::string, std::less<>>& m) {
  std::vector<field> f;
  // The map sorts keys as text and not as numbers: n1, n10, n100, n11, then n2, n201. The keys in
  // f view the map's own strings, so m must outlive the join.
  for (const auto& [key, value] : m) f.emplace_back(key, value);
  return join(f);
}

// Presets 57 and 58 and the oil brush vary the full second-group preset.
std::string second_order_variant(std::initializer_list<std::pair<const char*, const char*>> changes) {
  auto m = fields_of(kBackPressureText);
  // Replaces the value of a key the base has and adds one it lacks, as with n52 for the oil brush.
  // No field can be removed; an empty value stays as an empty field.
  for (const auto& [key, value] : changes) m[key] = value;
  return sorted_text(m);
}

std::vector<c_brush_preset> build_presets() {
  std::vector<c_brush_preset> list;
  list.push_back({kJitterName, kJitterText});
  // Three of the early presets predate the fields the others add at the end.
  int n = 2;
  for (const preset_row& r : kPresetRows) {
    // n is the place in the list, counted from 1 with the jitter preset first. So 厚塗り 9_512 at 4
    // ends with texture_folder, and ペン入れ 10_916 at 5 is the first to get the extra fields.
    // Inserting or moving rows near the top changes which ones get them.
    list.push_back({r.name, first_order_text(r, n > 4)});
    ++n;
  }
  list.push_back({kBackPressureName, kBackPressureText});
  list.push_back({"筆圧背景色ps", second_order_variant({{"n16", "1"}, {"n49", "128"}, {"n50", "0"}, {"n51", "128"}})});
  // n1 repeats the base value; n202, n204, n205 and the basicpaper texture are inherited.
  list.push_back({"筆圧消しゴムb",
                  second_order_variant({{"n1", "99.9185331008504"}, {"n2", "11"}, {"n3", "9.91818181818182"},
                                        {"n8", "通常"}, {"n10", "3"}, {"n201", "0 0 2048 2048 4096 4096"},
                                        {"n203", "0 4096 4096 0"}})});
  return list;
}

}  // namespace

const std::vector<c_brush_preset>& brush_presets() {
  static const std::vector<c_brush_preset> presets = build_presets();
  return presets;
}

const c_brush_preset& oil_brush_preset() {
  // Fields not named here come from the base, such as n16 = 3 and the n202 curve. The empty
  // texture_file is needed: without that entry the base's basicpaper would come back.
  static const c_brush_preset oil = {
      "オイルG",
      second_order_variant({{"color", ""},
                            {"layer", ""},
                            {"tool", ""},
                            {"n1", "7.61483787434526"},
                            {"n2", "185"},
                            {"n3", "28.9024390243902"},
                            {"n4", "96"},
                            {"n5", "64"},
                            {"n6", "0"},
                            {"n8", "通常"},
                            {"n10", "3"},
                            {"n22", "10"},
                            {"n201", "0 0 1024 2048 4096 4096"},
                            {"n203", "0 0 4096 4096"},
                            {"n52", "0"},
                            {"n53", "0"},
                            {"n54", "0"},
                            {"n55", "0"},
                            {"bitmap_file", "cig_real_5"},
                            {"texture_file", ""}})};
  return oil;
}

}  // namespace paint
