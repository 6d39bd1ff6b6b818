/*
 * Reads colour names and values from a text file and shows each as a row. LoadFromFile passes
 * every line to parse_named_color_line, which splits it at the marker and hands the remainder to
 * the hex or the decimal parser. Lines that fail to parse are skipped, and the rows are laid out
 * once at the end, even when no file was found.
 */
#include "panels/widgets/named_color_list.h"

#include "panels/widgets/brush_list_rows.h"
#include "panels/widgets/brush_sample_list.h"
#include "platform/core/files.h"
#include "platform/core/string_list.h"

namespace paint {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool parse_hex(std::string_view s, Rgb& color) {
  // The loop reads s[0] to s[5], so the length has to be checked first.
  if (s.size() < 6) return false;
  std::uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // For "FF8000" the pairs give 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0.
    c[i] = std::uint8_t(hi * 16 + lo);
  }
  color = Rgb(c[0], c[1], c[2]);
  return true;
}

// Three digit runs, the first at the start; each value's low byte.
bool parse_decimal(std::string_view s, Rgb& color) {
  std::uint8_t c[3];
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0)
      while (i < s.size() && !is_digit(s[i])) ++i;
    // For the first value no separators are skipped, so "@ 1,2,3" fails here, while "@1, 2, 3"
    // parses.
    if (i >= s.size() || !is_digit(s[i])) return false;
    unsigned v = 0;
    // Masking at each step gives the same low byte as masking the final number, and keeps a long
    // run of digits from overflowing: 300 goes 3, 30, 44.
    for (; i < s.size() && is_digit(s[i]); ++i) v = (v * 10 + unsigned(s[i] - '0')) & 0xFF;
    c[k] = std::uint8_t(v);
  }
  color = Rgb(c[0], c[1], c[2]);
  return true;
}

}  // namespace

bool parse_named_color_line(std::string_view line, std::string& name, Rgb& color) {
  const size_t mark = line.find_first_of("#@");
  if (mark == std::string_view::npos) return false;
  const std::string_view rest = line.substr(mark + 1);
  // The name is assigned only after the colour has parsed, so a rejected line leaves both outputs
  // as they were.
  if (!(line[mark] == '#' ? parse_hex(rest, color) : parse_decimal(rest, color))) return false;
  name = std::string(line.substr(0, mark));
  return true;
}

TNamedColorList::TNamedColorList(TComponent* owner) : TKVScrollBox(owner) {
  vertical_only = true;
  SetHeight(200);
}

void TNamedColorList::LoadFromFile(const std::string& path) {
  if (FileExists(path)) {
    TStringList lines;
    lines.LoadFromFile(path);
    TNamedColorItem* last = nullptr;
    for (const std::string& line : lines.Lines()) {
      std::string name;
      Rgb color;
      if (!parse_named_color_line(line, name, color)) continue;
      auto* row = new TNamedColorItem(this);
      row->name = name;
      row->color = color;
      row->SetParent(body);
      items.push_back(row);
      // Links the previous accepted row to this one; skipped lines do not break the chain, and the
      // last row's pair is not set here.
      if (last) last->pair = row;
      last = row;
    }
  }
  Arrange();
}

void TNamedColorList::LayoutItems() { layout_list_rows(this); }

TNamedColorItem* TNamedColorList::Row(int i) const {
  return static_cast<TNamedColorItem*>(static_cast<const ptrvector<sgui::TWinControl2>&>(items)[i]);
}

}  // namespace paint
