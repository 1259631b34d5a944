#pragma once
#include <QPixmap>

// The four pictures of the status bar, drawn here so they scale with the screen.
enum StatusPicture {
    PicPortOpen = 0,
    PicPortClosed = 1,
    PicDeviceLinked = 2,
    PicDeviceUnlinked = 3
};

// Index -1 (no picture) or out of range gives a null pixmap.
QPixmap StatusPicturePixmap(int index, qreal devicePixelRatio = 1.0);
