// Constants of the build that differ between the editions. These stand until
// the editions' own settings record replaces them; the interface language is
// the mode flags' switch (picture/mode_flags.h), clear in the shipped builds.
#pragma once

namespace paint {

// Set in edition A only: the notebook opens at start-up, main windows 1 and 2
// are not reopened and opened files stay out of the recent files.
inline constexpr bool notebook_edition_flag = false;
// Set in the grey edition.
inline constexpr bool grey_edition_flag = false;
// Edition A's English title. Windows and message boxes take the title of the
// build's edition from english_title() (sgui/sgui_host.h).
inline constexpr const char* app_title = "Velloby Korvel";
// The title the About box shows in the Japanese interface, and the version.
inline constexpr const char* app_title_japanese = "ヴェロビー コルベル";
inline constexpr const char* app_version = "1.4";

}  // namespace paint
