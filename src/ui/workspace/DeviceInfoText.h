#pragma once
#include <QString>

// A measured voltage as the Information page shows it: "%5.2f" with the
// locale's decimal separator when above 0, otherwise `unknownText`.
QString FormatVoltageText(double volts, const QString &unknownText);
