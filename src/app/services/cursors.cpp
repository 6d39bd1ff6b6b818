/*
 * Walks a fixed table once and registers each cursor it could load with the screen, under the
 * number given in the table. A file on disk comes first; the resource is tried only for flagged
 * entries and only when no such file exists.
 */
#include "app/services/cursors.h"

#include <string>

#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/cursor.h"
#include "platform/gui/vcl/forms.h"

namespace paint {

// The number is the key, not the position: "mwand" stands twelfth but registers as 13, so this
// table must not be indexed by cursor number.
const c_cursor_entry tool_cursors[19] = {
    {1, "zoom", false},         {2, "rotate", false},         {3, "hand", false},
    {4, "brush", false},        {5, "erase", false},          {6, "brush_lm", false},
    {7, "erase_lm", false},     {8, "selbrush", false},       {9, "selerase", false},
    {10, "move", false},        {11, "spuit", false},         {13, "mwand", false},
    {12, "bucket", false},      {18, "sel", false},           {19, "sel_minus", false},
    {14, "lasso_plus", true},   {15, "lasso_minus", true},    {16, "lasso_fill_plus", true},
    {17, "lasso_fill_minus", true},
};

void load_cursors() {
  const std::string folder = get_kv_dir() + "/cursor/";
  for (const c_cursor_entry& e : tool_cursors) {
    std::string path = folder + e.name + ".cur";
    HCURSOR c = nullptr;
    if (FileExists(path))
      c = LoadCursorFromFileA(path.c_str());
    else if (e.has_resource)
      c = LoadCursorA(nullptr, (std::string(e.name) + "_cursor").c_str());
    // A failed load leaves c null; skipping it keeps whatever the screen already holds for that
    // number.
    if (c) Screen->SetCursors(e.number, c);
  }
}

}  // namespace paint
