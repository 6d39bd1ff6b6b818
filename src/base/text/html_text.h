// Text put into the HTML pages the program writes (the shortcut list, the
// notebook's pages, the dress-up pages). Names come from the user (command
// names of key.txt, notebook names, layer names, file names), so they are
// escaped: a "<" or "&" in a name must not break the page.
#pragma once

#include <string>
#include <string_view>

namespace paint {

// "&", "<", ">" and '"' as character references; every other byte unchanged
// (UTF-8 stays whole). Safe in element text and in double-quoted attributes.
std::string html_escape(std::string_view text);

}  // namespace paint
