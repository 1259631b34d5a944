#pragma once
class QApplication;

// The program's look: the Fusion style with a light palette and a few rules
// for captions, value fields and group boxes.
void ApplyAppStyle(QApplication &app);
