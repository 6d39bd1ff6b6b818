// Dress-up names. A layer named "item@group" is one item of a group of which
// one is shown at a time; "item|group" the same for the random pick; a layer
// named "=item" is shown with the item and one named "!item" is hidden with
// it. Texts are UTF-8, in which "@", "|", blank and tab never occur inside a
// multi-byte character, so a byte scan never splits one.
#pragma once

#include <string>

namespace paint {

// The part before the first "@"; the whole name without one.
std::string kisekae_item_name(const std::string& name);
// The part after the first "@" up to the first blank or tab; empty without "@".
std::string kisekae_group_name(const std::string& name);
// The part before the first "|"; the whole name without one.
std::string kisekae_random_item_name(const std::string& name);
// The part after the first "|" up to the first blank or tab, or the part
// before the "|" when that is empty; empty without "|".
std::string kisekae_random_group_name(const std::string& name);

}  // namespace paint
