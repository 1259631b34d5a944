/*
 * Turns a voltage into display text, with a fallback for zero, negative or NaN values.
 */
#include "ui/workspace/DeviceInfoText.h"

#include <QLocale>

// "%5.2f" pads to five characters, so 3.3 gives " 3.30" and 12.5 gives "12.50", and a comma locale
// then turns these into " 3,30" and "12,50".
QString FormatVoltageText(double volts, const QString &unknownText)
{
    // Written as a negated comparison so that NaN fails it too and gets unknownText, just as 0 and
    // negative readings do.
    if (!(volts > 0))
        return unknownText;
    QString text = QString::asprintf("%5.2f", volts);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}
