#include "model/XmlFile.h"

#include "util/Errors.h"
#include "util/SafeRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace XmlFile {

namespace {

// Entity references in a document of ours never expand to much.
constexpr int EntityExpansionLimit = 1024;

QString WithPosition(const QXmlStreamReader &reader, const QString &reason)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(reason)
        .arg(reader.lineNumber())
        .arg(reader.columnNumber());
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Replaces what XML 1.0 cannot carry (control characters, lone surrogates,
// U+FFFE/U+FFFF) by U+FFFD.
QString XmlSafe(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += c;
            out += value.at(++i);
        } else if (!c.isSurrogate() && IsXmlChar(c.unicode())) {
            out += c;
        } else {
            out += QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

bool Decode(QStringConverter::Encoding encoding, QByteArrayView bytes, QString &text)
{
    if (encoding != QStringConverter::Utf8 && bytes.size() % 2 != 0)
        return false;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

ReadResult ReadBounded(const QString &fileName, qint64 maxSize)
{
    // Only a regular file is opened: a FIFO or device under the name would
    // block or misbehave.
    TReadResult file = ReadRegularFile(fileName, maxSize);
    ReadResult result;
    result.reason = file.Reason;
    switch (file.Status) {
    case TReadStatus::Ok:
        result.status = ReadStatus::Ok;
        result.data = std::move(file.Data);
        break;
    case TReadStatus::Missing:
        result.status = ReadStatus::Missing;
        break;
    case TReadStatus::TooLarge:
        result.status = ReadStatus::TooLarge;
        break;
    case TReadStatus::NotAFile:
    case TReadStatus::Failed:
        result.status = ReadStatus::Failed;
        break;
    }
    return result;
}

bool DecodeText(const QByteArray &data, QString &text)
{
    const QByteArrayView bytes(data);
    if (bytes.startsWith("\xFF\xFE"))
        return Decode(QStringConverter::Utf16LE, bytes.sliced(2), text);
    if (bytes.startsWith("\xFE\xFF"))
        return Decode(QStringConverter::Utf16BE, bytes.sliced(2), text);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Decode(QStringConverter::Utf8, bytes.sliced(3), text);
    // Without a mark, a document starts with "<" (or blanks): a zero byte
    // beside it tells UTF-16 and its byte order.
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)
        return Decode(QStringConverter::Utf16LE, bytes, text);
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0)
        return Decode(QStringConverter::Utf16BE, bytes, text);
    return Decode(QStringConverter::Utf8, bytes, text);
}

bool Element::attribute(const QString &attrName, QString &value) const
{
    for (const QXmlStreamAttribute &a : *attributes) {
        if (a.qualifiedName() == attrName) {
            value = a.value().toString();
            return true;
        }
    }
    return false;
}

QString Element::attributeOrEmpty(const QString &attrName) const
{
    QString value;
    attribute(attrName, value);
    return value;
}

QString WalkElements(const QString &text, const std::function<void(const Element &)> &visit)
{
    // Bounded first: the reader's time grows with the square of the depth
    // and of the attributes of one element.
    const QString beyondLimits = XmlLimits::Check(text);
    if (!beyondLimits.isEmpty())
        return beyondLimits;
    // The reader works on the decoded text, so the encoding the declaration
    // names plays no part (the written form names "Unicode").
    QXmlStreamReader reader(text);
    reader.setEntityExpansionLimit(EntityExpansionLimit);
    QList<qint64> open;
    qint64 nextId = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty())
                return WithPosition(reader, QStringLiteral("Entity declarations are not allowed"));
            break;
        case QXmlStreamReader::StartElement: {
            if (open.size() >= MaxDepth)
                return WithPosition(reader, QStringLiteral("Elements are nested too deeply"));
            Element element;
            element.id = ++nextId;
            element.parentId = open.isEmpty() ? 0 : open.last();
            element.name = reader.qualifiedName();
            const QXmlStreamAttributes attributes = reader.attributes();
            element.attributes = &attributes;
            element.line = reader.lineNumber();
            visit(element);
            open.append(element.id);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return WithPosition(reader, reader.errorString());
    return {};
}

struct DocumentWriter::Writer {
    explicit Writer(QString *text) : xml(text)
    {
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(-1); // one tab per level
    }
    QXmlStreamWriter xml;
};

DocumentWriter::DocumentWriter()
    : m_text(QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>")),
      m_writer(std::make_unique<Writer>(&m_text))
{
}

DocumentWriter::~DocumentWriter() = default;

void DocumentWriter::startElement(const QString &name)
{
    m_writer->xml.writeStartElement(name);
}

void DocumentWriter::attribute(const QString &name, const QString &value)
{
    m_writer->xml.writeAttribute(name, XmlSafe(value));
}

void DocumentWriter::endElement()
{
    m_writer->xml.writeEndElement();
}

QByteArray DocumentWriter::fileBytes()
{
    m_writer->xml.writeEndDocument();
    // Line breaks inside attribute values are written as character
    // references, so every "\n" here ends a line of the layout.
    QString text = m_text;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace XmlFile
