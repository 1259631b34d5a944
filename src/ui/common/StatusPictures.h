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

// The pictures of a monitor's state in the online check: 0 online, 1 offline,
// 2 error (no valid answer), as the check's rows hold it. Other values give a
// null pixmap.
QPixmap MonitorStatePixmap(int onlineState, qreal devicePixelRatio = 1.0);
