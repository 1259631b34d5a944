/*
 * Escapes C0, DEL and C1 control characters as \xNN with two upper-case hex digits. escaped serves
 * both entry points: a message keeps line feeds and backslashes, while plain text doubles each
 * backslash.
 */
#include "cli/CliText.h"

namespace {
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

QString escaped(const QString &text, bool message)
{
    QString out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (message && c == u'\n') {
            out += qc;
        } else if (isControl(c)) {
            // U+001B becomes \x1B and U+009B becomes \x9B.
            out += QStringLiteral("\\x") +
                   QString::number(uint(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else if (!message && c == u'\\') {
            out += QStringLiteral("\\\\");
        } else {
            out += qc;
        }
    }
    return out;
}
} // namespace

QString PrintableText(const QString &text)
{
    return escaped(text, false);
}

QString PrintableMessage(const QString &text)
{
    return escaped(text, true);
}
