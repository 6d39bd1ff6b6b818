// The values of the three editions. A program links one of edition_a.cpp,
// edition_b.cpp or edition_grey.cpp, which hands out its record as edition().
#pragma once

#include "base/edition.h"

namespace paint {

inline constexpr c_edition_settings edition_a_settings{
    .english_title = "Velloby Korvel",
    .japanese_title = "ヴェロビー コルベル",
    .version = "1.4",
    .notebook_mode = true,
    .grey_mode = false,
    .pixel_format = 1,
    .plus_library = "kv_plus_tobimaru",
    .ex_library = "kv_ex_tobimaru",
};

inline constexpr c_edition_settings edition_b_settings{
    .english_title = "KorvelPaint",
    .japanese_title = "コルベルペイント",
    .version = "1.4",
    .notebook_mode = false,
    .grey_mode = false,
    .pixel_format = 1,
    .plus_library = "kv_plus_qt",
    .ex_library = "kv_ex",
};

inline constexpr c_edition_settings edition_grey_settings{
    .english_title = "GureKorvel",
    .japanese_title = "グレコルベル",
    .version = "1.4",
    .notebook_mode = false,
    .grey_mode = true,
    .pixel_format = 2,
    .plus_library = "kv_plus_gurekorvel",
    .ex_library = "kv_ex",
};

}  // namespace paint
