#pragma once

// Internal to the widgets' part: the icon theme the lists choose for the
// application where the platform names none. The switch is
// TFileListView::SetPickIconTheme().

namespace platform {

// Names an icon theme (and the folders it is searched in) where the platform
// names none, and gives a bare "hicolor" Adwaita as its fallback. Changes
// the whole application's icon theme, so only the widgets call it.
void pickIconTheme();

} // namespace platform
