#pragma once
#include <QString>

class TMainForm;

// Drives the shown main window through its pages and saves each as PNG into
// `dir`: the window before the device links, then - once a device is linked
// and uploaded, or after `linkTimeoutMs` - every page of the workspace and the
// small dialogs. Quits the application at the end. Messages are answered
// silently meanwhile.
void StartScreenshotTour(TMainForm &window, const QString &dir, int linkTimeoutMs = 15000);
