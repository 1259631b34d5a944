/*
 * Exercises TDevice_KSV50::LoadCardList and SaveCardList on card list files. Most inputs start
 * from ValidLines: Variant swaps text fragments and encodes the result in the Windows form (UTF-16
 * LE with a mark and CR LF). Other rows cover other encodings, malformed or oversized XML, and
 * paths that are folders, FIFOs or unwritable. init gives each test the same cards.acd path and
 * removes any file left there. The failure tests preset the master card strings and check that
 * they are unchanged.
 */
#include "FileFixtures.h"

#include "model/DeviceData.h"
#include "util/Errors.h"

#include <QtTest>

using Replacements = QList<QPair<QString, QString>>;

namespace {

// The three cards are out of number order; ValidCards gives the same cards in the same order for
// comparison.
const QStringList ValidLines = {
    "<Root>",
    "\t<AccessControl MCard_Add=\"00000100\" MCard_Del=\"00000200\">",
    "\t\t<Access CardNo=\"00000003\" UserCode=\"01\" CardOwner=\"\"/>",
    "\t\t<Access CardNo=\"16777214\" UserCode=\"32\" CardOwner=\"Smith\"/>",
    "\t\t<Access CardNo=\"00000001\" UserCode=\"00\" CardOwner=\"\"/>",
    "\t</AccessControl>",
    "</Root>",
};

TCardList ValidCards()
{
    TCardList list;
    list.Add(TCardItem("00000003", "01"));
    list.Add(TCardItem("16777214", "32", "Smith"));
    list.Add(TCardItem("00000001", "00"));
    return list;
}

// n attributes the reader does not use.
QString ExtraAttributes(int n)
{
    // Each attribute gets its own name, e.g. n = 2 gives Extra0="0" Extra1="1", so the XML stays
    // well-formed at any count.
    QString s;
    for (int i = 0; i < n; ++i)
        s += QString(" Extra%1=\"%1\"").arg(i);
    return s;
}

QByteArray Variant(const Replacements &replacements)
{
    QString text = ValidLines.join('\n');
    for (const auto &[from, to] : replacements) {
        // A fragment that matches nothing aborts the whole run, so no row can quietly test the
        // unchanged file.
        if (!text.contains(from))
            qFatal("fixture text not found: %s", qPrintable(from));
        // replace changes every occurrence. Rows such as "no Root" rely on this to rename both the
        // opening and the closing tag.
        text.replace(from, to);
    }
    // Splitting again keeps any new lines that a replacement added as separate CR LF lines.
    return fixtures::WindowsForm(text.split('\n'));
}

// The comparison goes by index, so the loaded order must match as well as the content.
void CompareLists(const TCardList &actual, const TCardList &expected)
{
    QCOMPARE(actual.Count(), expected.Count());
    for (qsizetype i = 0; i < expected.Count(); ++i) {
        QCOMPARE(actual.Strings(i), expected.Strings(i));
        QCOMPARE(actual.Objects(i).CardNo(), expected.Objects(i).CardNo());
        QCOMPARE(actual.Objects(i).UserCode(), expected.Objects(i).UserCode());
        QCOMPARE(actual.Objects(i).CardOwner(), expected.Objects(i).CardOwner());
    }
}

} // namespace

class TestCardListFile : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("cards.acd");
        // Removing the file means no test sees a previous test's output.
        QFile::remove(m_path);
    }

    void thousandCardsKeepOrderAndUserCodes()
    {
        TCardList cards;
        // Descending numbers so that a sorted list would show.
        for (int i = 0; i < 1000; ++i) {
            // Numbers step down by 9973. From i = 680 they fall below 10000000 and gain a leading
            // zero, e.g. i = 999 gives 06814241. User codes cycle through 00 to 32.
            cards.Add(TCardItem(QString::number(16777214 - i * 9973).rightJustified(8, '0'),
                                QString::number(i % 33).rightJustified(2, '0')));
        }
        TDevice_KSV50::SaveCardList(cards, "00000100", "00000200", m_path);
        QString add, del;
        const TCardList loaded = TDevice_KSV50::LoadCardList(m_path, add, del);
        CompareLists(loaded, cards);
        QCOMPARE(add, QString("00000100"));
        QCOMPARE(del, QString("00000200"));
    }

    void writtenForm_data()
    {
        QTest::addColumn<QString>("addCard");
        QTest::addColumn<QString>("delCard");
        QTest::addColumn<QString>("accessControlLine");
        QTest::newRow("backup of a device without master cards")
            << "00000000"
            << "00000000"
            << "\t<AccessControl MCard_Add=\"00000000\" MCard_Del=\"00000000\">";
        // Empty master card strings are written as empty attributes, not left out.
        QTest::newRow("saved from the card list editor")
            << ""
            << ""
            << "\t<AccessControl MCard_Add=\"\" MCard_Del=\"\">";
        QTest::newRow("backup with master cards")
            << "00000100"
            << "00000200"
            << "\t<AccessControl MCard_Add=\"00000100\" MCard_Del=\"00000200\">";
    }
    void writtenForm()
    {
        QFETCH(QString, addCard);
        QFETCH(QString, delCard);
        QFETCH(QString, accessControlLine);
        TCardList cards;
        cards.Add(TCardItem("00000003", "01"));
        cards.Add(TCardItem("16777214", "32", "Smith"));
        TDevice_KSV50::SaveCardList(cards, addCard, delCard, m_path);
        const QStringList expected = {
            fixtures::UnicodeDeclaration,
            "<Root>",
            accessControlLine,
            "\t\t<Access CardNo=\"00000003\" UserCode=\"01\" CardOwner=\"\"/>",
            "\t\t<Access CardNo=\"16777214\" UserCode=\"32\" CardOwner=\"Smith\"/>",
            "\t</AccessControl>",
            "</Root>",
            "",
        };
        // The whole text must match line for line, following the UTF-16 LE mark that WrittenText
        // checks. The empty last element makes the file end in CR LF.
        QCOMPARE(fixtures::WrittenText(m_path), expected.join("\r\n"));
    }

    void emptyListWritesEmptyAccessControl()
    {
        TDevice_KSV50::SaveCardList({}, "", "", m_path);
        // With no cards, AccessControl is written self-closed as the third line, after the
        // declaration and Root.
        QCOMPARE(fixtures::WrittenText(m_path).split("\r\n").value(2),
                 QString("\t<AccessControl MCard_Add=\"\" MCard_Del=\"\"/>"));
        // The empty attributes still count as present, so loading overwrites the preset "x" and
        // "y" with empty strings.
        QString add = "x", del = "y";
        QVERIFY(TDevice_KSV50::LoadCardList(m_path, add, del).IsEmpty());
        QCOMPARE(add, QString());
        QCOMPARE(del, QString());
    }

    void acceptedForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expectedAdd");
        // text has no declaration; the UTF-16 BE row adds one itself.
        const QString text = ValidLines.join("\r\n");
        QTest::newRow("Windows tool: UTF-16 LE, mark, CRLF, tabs")
            << fixtures::WindowsForm(ValidLines) << "00000100";
        QTest::newRow("UTF-8 re-saved, no declaration")
            << fixtures::Utf8Form(ValidLines) << "00000100";
        QTest::newRow("UTF-8 with declaration and mark")
            << "\xEF\xBB\xBF" +
                   fixtures::Utf8Form(ValidLines, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
            << "00000100";
        QTest::newRow("UTF-16 BE with mark")
            << fixtures::Encode(QStringConverter::Utf16BE,
                                fixtures::UnicodeDeclaration + "\r\n" + text, true)
            << "00000100";
        // A Card element inside AccessControl is read like Access.
        QTest::newRow("card element with another name")
            << Variant({{"<Access CardNo=\"16777214\"", "<Card CardNo=\"16777214\""}})
            << "00000100";
        // Comments, a Root attribute, unknown elements and unknown attributes are skipped. The
        // second AccessControl added after the first is ignored, since three cards load and add
        // stays 00000100.
        QTest::newRow("extra attributes and elements")
            << Variant({{"<Root>", "<!-- copy -->\n<Root Version=\"2\">\n\t<Info Who=\"x\"/>"},
                        {"MCard_Del=\"00000200\"", "MCard_Del=\"00000200\" Extra=\"1\""},
                        {"CardOwner=\"Smith\"", "CardOwner=\"Smith\" Photo=\"none\""},
                        {"\t</AccessControl>", "\t\t<!-- note -->\n\t</AccessControl>\n"
                                               "\t<Access CardNo=\"99999999\" UserCode=\"1\" "
                                               "CardOwner=\"\"/>\n\t<AccessControl MCard_Add=\"1\" "
                                               "MCard_Del=\"2\"/>"}})
            << "00000100";
        // 200 extra attributes plus the card's three stay within the limit that the 80000 and 255
        // rows below exceed.
        QTest::newRow("200 attributes more on a card")
            << Variant({{"CardOwner=\"Smith\"", "CardOwner=\"Smith\"" + ExtraAttributes(200)}})
            << "00000100";
        // An empty MCard_Add is valid and loads as an empty string.
        QTest::newRow("master cards empty")
            << Variant({{"MCard_Add=\"00000100\"", "MCard_Add=\"\""}}) << "";
    }
    void acceptedForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expectedAdd);
        fixtures::WriteFile(m_path, bytes);
        QString add, del;
        const TCardList loaded = TDevice_KSV50::LoadCardList(m_path, add, del);
        CompareLists(loaded, ValidCards());
        QCOMPARE(add, expectedAdd);
        // No accepted row changes MCard_Del, so it always loads as 00000200.
        QCOMPARE(del, QString("00000200"));
    }

    void loaderDoesNotJudgeCardNumbers()
    {
        // The first card becomes 12ab with user code 99, and the third gets the same 12ab. Neither
        // bad digits nor a duplicate is refused.
        fixtures::WriteFile(m_path, Variant({{"CardNo=\"00000003\" UserCode=\"01\"",
                                              "CardNo=\"12ab\" UserCode=\"99\""},
                                             {"CardNo=\"00000001\"", "CardNo=\"12ab\""}}));
        QString add, del;
        const TCardList loaded = TDevice_KSV50::LoadCardList(m_path, add, del);
        QCOMPARE(loaded.Count(), 3);
        QCOMPARE(loaded.Strings(0), QString("12ab"));
        QCOMPARE(loaded.Objects(0).UserCode(), QString("99"));
        QCOMPARE(loaded.Strings(2), QString("12ab"));
    }

    void missingFileGivesEmptyListAndKeepsMasterCards()
    {
        QString add = "00000005", del = "00000006";
        // A missing file is not an error: the list is empty and the master card strings keep the
        // caller's values.
        QVERIFY(TDevice_KSV50::LoadCardList(m_dir.filePath("none.acd"), add, del).IsEmpty());
        QCOMPARE(add, QString("00000005"));
        QCOMPARE(del, QString("00000006"));
    }

    void invalidFilesEndTheAction_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("invalidFileKey"); // else a message naming the file
        // keyed true expects KeyedError APP_InvalidFile for a well-formed file of the wrong shape.
        // false expects TextError with the path and a reason.
        auto row = [](const char *name, const Replacements &r, bool keyed) {
            QTest::newRow(name) << Variant(r) << keyed;
        };
        // "Root>" matches both tags, so the file stays well-formed but has the wrong root.
        row("no Root", {{"Root>", "Base>"}}, true);
        row("Root not at the top", {{"<Root>", "<Top><Root>"}, {"</Root>", "</Root></Top>"}}, true);
        row("no AccessControl", {{"AccessControl", "Access_Control"}}, true);
        // Element names are matched with case, so lower case counts as missing.
        row("AccessControl in lower case", {{"AccessControl", "accesscontrol"}}, true);
        row("not well-formed", {{"</AccessControl>", "</Access>"}}, false);
        row("unclosed element", {{"UserCode=\"01\" CardOwner=\"\"/>", "UserCode=\"01\">"}}, false);
        row("MCard_Add missing", {{"MCard_Add=\"00000100\" ", ""}}, false);
        row("MCard_Del missing", {{" MCard_Del=\"00000200\"", ""}}, false);
        row("CardNo missing", {{"CardNo=\"00000001\" ", ""}}, false);
        row("UserCode missing", {{"UserCode=\"32\" ", ""}}, false);
        row("CardOwner missing", {{" CardOwner=\"Smith\"", ""}}, false);
        // a is 10 characters, b expands to 100, and CardOwner to 1000. A document with such
        // declarations is refused.
        row("entity declarations",
            {{"<Root>", "<!DOCTYPE Root [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<Root>"},
             {"CardOwner=\"Smith\"", "CardOwner=\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\""}},
            false);
        // A reference to an external entity also ends in a TextError.
        row("external entity",
            {{"<Root>", "<!DOCTYPE Root [<!ENTITY e SYSTEM \"/etc/passwd\">]>\n<Root>"},
             {"CardOwner=\"Smith\"", "CardOwner=\"&e;\""}},
            false);
        // 5000 nested levels are refused even though every element is closed.
        row("deep nesting",
            {{"\t</AccessControl>", "\t</AccessControl>\n" + QString("<x>").repeated(5000) +
                                        QString("</x>").repeated(5000)}},
            false);
        // Refused before the parser runs, which would take time growing
        // with the square of these.
        row("80000 attributes on a card",
            {{"CardOwner=\"Smith\"", "CardOwner=\"Smith\"" + ExtraAttributes(80000)}}, false);
        // 255 extra attributes plus MCard_Add and MCard_Del make 257, one past the bound the row
        // name gives.
        row("one attribute more than the bound on AccessControl",
            {{"MCard_Add=", ExtraAttributes(255) + " MCard_Add="}}, false);
        // 80000 open elements are refused by the same early check.
        row("80000 unclosed elements",
            {{"\t</AccessControl>", "\t</AccessControl>\n" + QString("<x>").repeated(80000)}},
            false);
        // 300 declared defaults would each be added to every Access element.
        row("attribute defaults declared for every card",
            {{"<Root>", "<!DOCTYPE Root [<!ATTLIST Access" +
                            QString(" A CDATA \"v\"").repeated(300) + ">]>\n<Root>"}},
            false);
        // An empty file, a stray 0xFF byte in UTF-8, and UTF-16 with an odd byte count each fail
        // without a partial load.
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("invalid UTF-8")
            << fixtures::Utf8Form(ValidLines).replace("Smith", "Sm\xFFth") << false;
        QTest::newRow("UTF-16 with an odd byte")
            << fixtures::WindowsForm(ValidLines) + 'x' << false;
    }
    void invalidFilesEndTheAction()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, invalidFileKey);
        fixtures::WriteFile(m_path, bytes);
        QString add = "00000005", del = "00000006";
        try {
            TDevice_KSV50::LoadCardList(m_path, add, del);
            // QFAIL returns from the function, so an accepted file never reaches the master card
            // checks.
            QFAIL("the file was accepted");
        } catch (const KeyedError &e) {
            QVERIFY2(invalidFileKey, qPrintable(e.key()));
            QCOMPARE(e.key(), QString("APP_InvalidFile"));
        } catch (const TextError &e) {
            QVERIFY2(!invalidFileKey, qPrintable(e.text()));
            const QStringList parts = e.text().split('\n');
            // The message starts with the path in native separators, followed by a newline and the
            // reason.
            QCOMPARE(parts.value(0), QDir::toNativeSeparators(m_path));
            QVERIFY2(!parts.value(1).isEmpty(), "a reason is given");
        }
        // Whichever error is thrown, the caller's master card strings are untouched.
        QCOMPARE(add, QString("00000005"));
        QCOMPARE(del, QString("00000006"));
    }

    void oversizedFileIsRefused()
    {
        QStringList lines = ValidLines;
        // MaxFileSize/2 characters become MaxFileSize bytes in UTF-16, and the mark and other
        // lines push the file past the limit.
        lines.insert(1, "<!--" + QString(TDevice_KSV50::MaxFileSize / 2, 'x') + "-->");
        fixtures::WriteFile(m_path, fixtures::WindowsForm(lines));
        QString add, del;
        QVERIFY_THROWS_EXCEPTION(TextError, TDevice_KSV50::LoadCardList(m_path, add, del));
    }

    // A folder, FIFO or device is refused at once (a FIFO is never opened).
    void specialFileIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &p : fixtures::SpecialFilePaths(m_dir.path()))
            QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
    }
    void specialFileIsRefused()
    {
        QFETCH(QString, name);
        QString add = "a", del = "d";
        try {
            TDevice_KSV50::LoadCardList(name, add, del);
            QFAIL("a folder, FIFO or device was read as a card file");
        } catch (const TextError &e) {
            QVERIFY2(e.text().startsWith(QDir::toNativeSeparators(name)), qPrintable(e.text()));
        }
        // "ad" shows that neither string was changed.
        QCOMPARE(add + del, QString("ad"));
    }

    void failedSaveReportsFileAndReason_data()
    {
        QTest::addColumn<QString>("target");
        for (const QString &p : fixtures::UnwritablePaths(m_dir.path()))
            QTest::newRow(
                qPrintable(QFileInfo(p).fileName() + " in " + QFileInfo(p).dir().dirName()))
                << p;
    }
    void failedSaveReportsFileAndReason()
    {
        QFETCH(QString, target);
        try {
            // SaveCardList must report failure by throwing; a normal return fails the row.
            TDevice_KSV50::SaveCardList(ValidCards(), "", "", target);
            QFAIL("the save reported success");
        } catch (const TextError &e) {
            const QStringList parts = e.text().split('\n');
            QCOMPARE(parts.value(0), QDir::toNativeSeparators(target));
            // The second line must carry a reason after the native path.
            QVERIFY2(!parts.value(1).isEmpty(), "the system's reason is shown");
        }
    }

    void readOnlyFileIsNotReplaced()
    {
        // The superuser ignores permission bits, so the save would succeed and the check would
        // prove nothing.
        if (fixtures::RunningAsRoot())
            QSKIP("file permissions do not bind the superuser");
        TDevice_KSV50::SaveCardList(ValidCards(), "", "", m_path);
        const QByteArray before = fixtures::ReadFile(m_path);
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
        QVERIFY_THROWS_EXCEPTION(TextError, TDevice_KSV50::SaveCardList({}, "", "", m_path));
        // Write permission is restored before the comparison so the temporary directory can still
        // be removed if the check fails.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The failed save must leave the earlier bytes in place, neither truncated nor replaced.
        QCOMPARE(fixtures::ReadFile(m_path), before);
    }

private:
    // One directory serves all tests. The data functions' folders and FIFOs stay in it, and init
    // clears only cards.acd.
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestCardListFile)
#include "tst_cardlistfile.moc"
