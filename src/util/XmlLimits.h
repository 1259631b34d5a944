#pragma once
// Bounds on the shape of the XML documents the program reads (settings,
// device and card files). The XML parsers take time that grows with the
// square of the nesting depth and of the attributes of one element; with
// these bounds every document of an accepted size parses in linear time.
#include <QString>
#include <QStringView>

namespace XmlLimits {

// Far above any file of the program (four levels, at most 26 attributes).
constexpr int MaxDepth = 64;
constexpr int MaxAttributes = 256;

// Checks the text of a document before it is parsed, in one pass: elements
// nested deeper than MaxDepth, a start tag with more than MaxAttributes
// attributes, or a document type declaration whose quotes, "#", "=" and "<"
// (what attribute defaults and entities are written with) number more than
// MaxAttributes. Returns an empty string when the text keeps within the
// bounds, otherwise the reason with its line. Text that is not well-formed is
// left to the parser, which refuses it.
QString Check(QStringView text);

} // namespace XmlLimits
