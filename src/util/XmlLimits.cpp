#include "util/XmlLimits.h"

namespace XmlLimits {

namespace {

// A scan of the markup. It sees what the parser sees of a well-formed
// document: comments, CDATA sections and processing instructions are
// skipped whole, attribute values are skipped inside their quotes (they
// cannot hold "<", so each start tag lies between one "<" and the next).
class TScanner {
public:
    explicit TScanner(QStringView text) : t(text) {}
    QString Run();

private:
    QStringView t;
    qsizetype i = 0;
    int depth = 0;

    bool At(QLatin1StringView s) const { return t.sliced(i).startsWith(s); }
    // Moves past the next occurrence of s; false when there is none.
    bool SkipPast(QLatin1StringView s)
    {
        const qsizetype j = t.indexOf(s, i);
        i = j < 0 ? t.size() : j + s.size();
        return j >= 0;
    }
    QString Refuse(qsizetype at, const QString &reason) const
    {
        const qsizetype line = t.first(at).count(QLatin1Char('\n')) + 1;
        return QStringLiteral("%1 (line %2)").arg(reason).arg(line);
    }
    QString StartTag();
    QString Declaration();
};

// A start tag from its "<": counts the "=" outside quoted values.
QString TScanner::StartTag()
{
    const qsizetype start = i++;
    int attributes = 0;
    QChar quote;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'=') {
            if (++attributes > MaxAttributes) {
                return Refuse(
                    start,
                    QStringLiteral("An element has more than %1 attributes").arg(MaxAttributes));
            }
        } else if (c == u'>' || c == u'<') {
            break;
        }
    }
    if (i < t.size() && t[i] == u'>') {
        if (t[i - 1] != u'/' && ++depth > MaxDepth) {
            return Refuse(start,
                          QStringLiteral("Elements are nested more than %1 deep").arg(MaxDepth));
        }
        ++i;
    }
    return {};
}

// A declaration from its "<!" (the document type): ends at a ">" outside
// quotes and outside its internal subset. Attribute defaults and entities
// (whose text may hold elements with attributes) can only be written with
// quotes, "#" keywords, "=" and "<", so each of these counts, inside quoted
// values too.
QString TScanner::Declaration()
{
    const qsizetype start = i;
    i += 2;
    int weight = 0;
    int brackets = 0;
    QChar quote;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'"' || c == u'\'' || c == u'#' || c == u'=' || c == u'<') {
            if (++weight > MaxAttributes) {
                return Refuse(start, QStringLiteral("The document type declaration holds more "
                                                    "than %1 declarations and values")
                                         .arg(MaxAttributes));
            }
        }
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'[') {
            ++brackets;
        } else if (c == u']') {
            --brackets;
        } else if (c == u'>' && brackets <= 0) {
            ++i;
            break;
        }
    }
    return {};
}

QString TScanner::Run()
{
    while (i < t.size()) {
        i = t.indexOf(u'<', i);
        if (i < 0)
            break;
        QString refused;
        if (At(QLatin1StringView("<!--"))) {
            SkipPast(QLatin1StringView("-->"));
        } else if (At(QLatin1StringView("<![CDATA["))) {
            SkipPast(QLatin1StringView("]]>"));
        } else if (At(QLatin1StringView("<?"))) {
            SkipPast(QLatin1StringView("?>"));
        } else if (At(QLatin1StringView("<!"))) {
            refused = Declaration();
        } else if (At(QLatin1StringView("</"))) {
            depth = depth > 0 ? depth - 1 : 0;
            ++i;
        } else {
            refused = StartTag();
        }
        if (!refused.isEmpty())
            return refused;
    }
    return {};
}

} // namespace

QString Check(QStringView text)
{
    return TScanner(text).Run();
}

} // namespace XmlLimits
