#pragma once
// Follows the desktop's light or dark preference. GTK 3 reads only its own prefer-dark setting; the
// preference desktops set today is the settings portal's org.freedesktop.appearance color-scheme.
// The web view reports the resulting theme to the page as prefers-color-scheme.
#include <cstdint>
#include <optional>

namespace quarn::shell {

// Reads the portal's preference now and follows its changes for as long as the program runs.
void follow_color_scheme();

// The prefer-dark setting for a portal color-scheme value: 1 prefers dark, 2 prefers light, and
// anything else (0, no preference) leaves GTK's own setting alone.
std::optional<bool> prefer_dark_for(std::uint32_t color_scheme);

}  // namespace quarn::shell
