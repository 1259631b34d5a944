#pragma once
#include "util/SafeFile.h"
#include "util/XmlLimits.h"
#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <memory>

// Reading and writing of the program's XML files (device and card files).
//
// Written form: UTF-16 little-endian with a byte-order mark, the declaration
// <?xml version="1.0" encoding="Unicode"?>, one element per line indented by
// tabs, CRLF line ends. Read form: that, or UTF-16 without a mark, or UTF-8
// with or without a mark and declaration.
namespace XmlFile {

enum class ReadStatus { Ok, Missing, TooLarge, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QByteArray data;
    QString reason; // the system's reason when status is Failed
};

// Reads a whole file of at most maxSize bytes.
ReadResult ReadBounded(const QString &fileName, qint64 maxSize);

// Decodes a file's bytes. Returns false when they are not valid text in the
// encoding found (byte-order mark, else the shape of the first character).
bool DecodeText(const QByteArray &data, QString &text);

// One element met while walking a document.
struct Element {
    qint64 id = 0;       // 1 for the document element, then in document order
    qint64 parentId = 0; // 0 for the document element
    QStringView name;    // qualified name, case-sensitive
    const QXmlStreamAttributes *attributes = nullptr;
    qint64 line = 0;

    // The attribute's value; false when the element lacks it.
    bool attribute(const QString &attrName, QString &value) const;
    QString attributeOrEmpty(const QString &attrName) const;
};

// Elements nested deeper than this make a document invalid.
constexpr int MaxDepth = XmlLimits::MaxDepth;

// Walks every element of the document in document order. Returns an empty
// string for a well-formed document, otherwise the reason with its position.
// Documents with entity declarations or beyond the bounds of XmlLimits
// (nesting, attributes per element) are refused before any element is
// visited; external entities are never resolved.
QString WalkElements(const QString &text, const std::function<void(const Element &)> &visit);

// Builds a document in the written form.
class DocumentWriter {
public:
    DocumentWriter();
    ~DocumentWriter();
    void startElement(const QString &name);
    // Characters XML cannot carry are written as U+FFFD, so every written
    // file can be read again.
    void attribute(const QString &name, const QString &value);
    void endElement();
    // The file bytes: byte-order mark and UTF-16 LE text.
    QByteArray fileBytes();

private:
    QString m_text;
    struct Writer;
    std::unique_ptr<Writer> m_writer;
};

} // namespace XmlFile
