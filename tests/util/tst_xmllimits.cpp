/*
 * Tests XmlLimits::Check. It returns an empty string when the XML stays within the bounds on
 * nesting depth, attributes per element and the size of the document type declaration, and
 * otherwise a reason followed by the line number. The helpers build deep nesting, elements with
 * many attributes and DOCTYPEs with many attribute defaults. check compares only the start of the
 * reason, while reasonGivesTheLine checks the whole text.
 */
#include "util/XmlLimits.h"

#include <QtTest>

namespace {

QString Nested(int depth, const QString &inner = {})
{
    // Nested(2, "i") gives "<a><a>i</a></a>", with inner at the deepest level.
    return QString("<a>").repeated(depth) + inner + QString("</a>").repeated(depth);
}

// One start tag with n distinct attributes.
QString WithAttributes(int n, const QString &name = "a")
{
    QString s = "<" + name;
    for (int i = 0; i < n; ++i)
        s += QString(" x%1=\"%1\"").arg(i);
    return s + "/>";
}

QString AttributeDefaults(int n)
{
    // AttributeDefaults(2) declares x0 and x1 on element a, each with the default "v". These
    // defaults count toward the DOCTYPE bound.
    QString s = "<!DOCTYPE r [<!ATTLIST a";
    for (int i = 0; i < n; ++i)
        s += QString(" x%1 CDATA \"v\"").arg(i);
    return s + ">]>\n<r><a/></r>";
}

} // namespace

// The shape bounds checked before any XML document is parsed.
class TestXmlLimits : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        using namespace XmlLimits;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // start of the reason; empty: within bounds

        // The rows at MaxDepth and MaxAttributes pass and one more is refused with these texts, so
        // the bounds are 64 and 256.
        const QString nested = "Elements are nested more than 64 deep";
        const QString attributes = "An element has more than 256 attributes";
        const QString doctype = "The document type declaration holds more than 256";
        QTest::newRow("a file of the program")
            << "<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n<Root>\r\n\t<AccessControl "
               "MCard_Add=\"\" MCard_Del=\"\">\r\n\t\t<Access CardNo=\"00000001\" "
               "UserCode=\"01\" CardOwner=\"\"/>\r\n\t</AccessControl>\r\n</Root>\r\n"
            << "";
        QTest::newRow("nested to the bound") << Nested(MaxDepth) << "";
        QTest::newRow("one deeper") << Nested(MaxDepth + 1) << nested;
        // Self-closing elements at the deepest level add no depth, and a "/" inside a quoted value
        // does not end the tag.
        QTest::newRow("an empty element at the bound does not nest")
            << Nested(MaxDepth, "<b/><c x=\"/\"/>") << "";
        // Never closed, so the depth only grows and crosses the bound.
        QTest::newRow("80000 unclosed") << QString("<a>").repeated(80000) << nested;
        // Each sibling closes again, so the depth goes back to 1 each time and never accumulates
        // past 2.
        QTest::newRow("many siblings, closed") << "<r>" + Nested(1).repeated(10000) + "</r>"
                                               << "";
        QTest::newRow("attributes to the bound") << WithAttributes(MaxAttributes) << "";
        QTest::newRow("one attribute more") << WithAttributes(MaxAttributes + 1) << attributes;
        QTest::newRow("80000 attributes") << WithAttributes(80000) << attributes;
        QTest::newRow("quoted values hold = and >")
            << "<a x=\"" + QString("=>").repeated(1000) + "\" y='\"='/>"
            << "";
        // Nesting and attributes inside comments, CDATA and processing instructions are ignored.
        QTest::newRow("comments, CDATA and instructions are skipped")
            << "<r><!--" + Nested(100) + "--><![CDATA[" + QString("<a x=1>").repeated(100) +
                   "]]><?pi " + WithAttributes(300) + "?></r>"
            << "";
        QTest::newRow("a plain DOCTYPE") << "<!DOCTYPE Root SYSTEM \"root.dtd\">\n<Root/>"
                                         << "";
        QTest::newRow("a few attribute defaults") << AttributeDefaults(20) << "";
        QTest::newRow("many attribute defaults") << AttributeDefaults(300) << doctype;
        // An entity value is counted against the DOCTYPE bound, not the attribute bound.
        QTest::newRow("an entity holding an element of many attributes")
            << "<!DOCTYPE r [<!ENTITY e '" + WithAttributes(300) + "'>]><r>&e;</r>" << doctype;
        // The DOCTYPE is never closed, so the comment and everything after it count as part of it.
        QTest::newRow("a DOCTYPE that never ends swallows the document")
            << "<!DOCTYPE r [ <!-- it's -->\n" + Nested(200) << doctype;
        // Malformed but within bounds: the reason stays empty and the XML parser reports the
        // error.
        QTest::newRow("not well-formed is left to the parser") << "<a x=\"1\" <b></a"
                                                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void check()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const QString reason = XmlLimits::Check(text);
        if (refusal.isEmpty())
            QCOMPARE(reason, QString());
        else
            QVERIFY2(reason.startsWith(refusal), qPrintable(reason));
    }

    void reasonGivesTheLine()
    {
        const QString text = "<r>\n<b/>\n\n" + WithAttributes(300, "c") + "\n</r>";
        QCOMPARE(XmlLimits::Check(text),
                 QString("An element has more than 256 attributes (line 4)"));
        QCOMPARE(XmlLimits::Check("<r>\n" + QString("<a>\n").repeated(70)),
                 QString("Elements are nested more than 64 deep (line 65)"));
    }
};

QTEST_GUILESS_MAIN(TestXmlLimits)
#include "tst_xmllimits.moc"
