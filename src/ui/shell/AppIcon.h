#pragma once
#include <QString>

// The name of the installed desktop entry and icon (ksv50-config.desktop).
QString AppDesktopId();

// Gives every window the program's icon (the door station, in the sizes the
// icon theme ships) and tells the desktop which menu entry the windows
// belong to, so a Wayland compositor shows the right icon and name.
void ApplyAppIcon();
