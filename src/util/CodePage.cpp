/*
 * Converts between QString and bytes of a numbered code page through iconv, naming each code page
 * "CP<n>", and holds the current code page in an atomic. Encoding goes one code point at a time
 * through a UTF-8 to code page descriptor, so the failing character can be named in a
 * CodePageError and a byte limit never cuts a character. Decoding converts the whole buffer and
 * puts U+FFFD for each byte iconv rejects. Each call opens and closes its own Converter.
 */
#include "util/CodePage.h"

#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <limits>

namespace {

// Relaxed order is enough: only this int is shared, and no other data is published through it.
std::atomic<int> currentCodePage{DefaultCodePage};

QByteArray iconvName(int cp)
{
    return "CP" + QByteArray::number(cp);
}

// One conversion descriptor, closed with its owner. Descriptors are not
// shared between threads: each conversion opens its own.
class Converter {
public:
    Converter(const QByteArray &to, const QByteArray &from)
        : m_cd(iconv_open(to.constData(), from.constData()))
    {
    }
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool ok() const { return m_cd != iconv_t(-1); }
    // Converts in[pos..] as far as it goes; returns false (errno set) when it
    // stops before the end.
    bool convert(const QByteArray &in, qsizetype &pos, QByteArray &out)
    {
        // iconv takes a non-const char pointer for its input; the input bytes are only read.
        char *inPtr = const_cast<char *>(in.constData()) + pos;
        size_t inLeft = size_t(in.size() - pos);
        char buffer[256];
        while (inLeft > 0) {
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            // When the 256-byte buffer fills, iconv fails with E2BIG; what it produced is appended
            // and the loop goes on. Any other error returns false with pos on the byte that
            // stopped it.
            const size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, qsizetype(sizeof buffer - outLeft));
            pos = inPtr - in.constData();
            if (r == size_t(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

QString describe(char32_t codePoint)
{
    const QString hex =
        QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    // C0 and C1 control characters are shown only as their code point, not quoted.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
        return hex;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&codePoint, 1), hex);
}

[[noreturn]] void cannotCarry(const QString &text, char32_t codePoint, int cp)
{
    throw CodePageError(QStringLiteral("The text \"%1\" has the character %2, which code page %3 "
                                       "cannot carry")
                            .arg(text, describe(codePoint))
                            .arg(cp));
}

[[noreturn]] void unsupported(int cp)
{
    throw CodePageError(QStringLiteral("Code page %1 is not available on this system").arg(cp));
}

// Converts character by character, so that the character that does not fit
// is known and a cut never splits one.
QByteArray encode(const QString &text, int cp, qsizetype maxBytes)
{
    Converter converter(iconvName(cp), "UTF-8");
    if (!converter.ok())
        unsupported(cp);
    QByteArray out;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint value : codePoints) {
        const char32_t codePoint = value;
        const QByteArray utf8 = QString::fromUcs4(&codePoint, 1).toUtf8();
        QByteArray bytes;
        qsizetype pos = 0;
        // U+FFFD is refused outright, like any character whose conversion fails, and the whole
        // text is given in the error.
        if (codePoint == 0xFFFD || !converter.convert(utf8, pos, bytes))
            cannotCarry(text, codePoint, cp);
        // The first character that would pass maxBytes ends the output. Example: maxBytes 3 and
        // two characters of two bytes each keeps only the first two bytes.
        if (out.size() + bytes.size() > maxBytes)
            break;
        out += bytes;
    }
    return out;
}

} // namespace

int CodePageForLanguage(const QString &abbr)
{
    const QString a = abbr.toUpper();
    if (a == u"CHS")
        return 936;
    if (a == u"CHT")
        return 950;
    if (a == u"RUS")
        return 1251;
    if (a == u"TRK")
        return 1254;
    if (a == u"CSY" || a == u"SKY")
        return 1250;
    return DefaultCodePage;
}

bool IsSupportedCodePage(int cp)
{
    if (cp <= 0)
        return false;
    // Both directions must open, since encoding and decoding each need their own descriptor.
    return Converter(iconvName(cp), "UTF-8").ok() && Converter("UTF-8", iconvName(cp)).ok();
}

int CurrentCodePage()
{
    return currentCodePage.load(std::memory_order_relaxed);
}

bool SetCurrentCodePage(int cp)
{
    if (!IsSupportedCodePage(cp))
        return false;
    currentCodePage.store(cp, std::memory_order_relaxed);
    return true;
}

QByteArray EncodeCodePage(const QString &text, int cp)
{
    return encode(text, cp, std::numeric_limits<qsizetype>::max());
}

QByteArray EncodeCodePageCut(const QString &text, int maxBytes, int cp)
{
    // A negative limit is taken as 0, giving empty output.
    return encode(text, cp, std::max(maxBytes, 0));
}

QString DecodeCodePage(const QByteArray &bytes, int cp)
{
    Converter converter("UTF-8", iconvName(cp));
    if (!converter.ok())
        unsupported(cp);
    QByteArray utf8;
    qsizetype pos = 0;
    // After each failure one replacement is added, one byte is skipped and conversion resumes.
    // Example: in code page 936 a final lead byte alone fails, gets U+FFFD, pos reaches the end
    // and the next call returns true.
    while (!converter.convert(bytes, pos, utf8)) {
        // A byte the code page does not define, or a lead byte without its
        // second byte: it stands for one replacement character.
        utf8 += "\xEF\xBF\xBD";
        ++pos;
    }
    return QString::fromUtf8(utf8);
}
