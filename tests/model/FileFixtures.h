#pragma once
// Helpers that make device and card files in the byte forms found in the
// field: the form the Windows tool writes (UTF-16 LE with a byte-order mark,
// CRLF, tab indentation, the "Unicode" declaration) and UTF-8 files that
// other XML tools re-saved.
#include "util/Errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

inline const QString UnicodeDeclaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>");

// Lines are given with tabs already in place.
inline QByteArray WindowsForm(const QStringList &lines)
{
    const QString text = UnicodeDeclaration + "\r\n" + lines.join("\r\n") + "\r\n";
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// UTF-8 without a byte-order mark, LF line ends, two-space indentation and an
// optional declaration of its own.
inline QByteArray Utf8Form(const QStringList &lines, const QString &declaration = {})
{
    QStringList out;
    if (!declaration.isEmpty())
        out << declaration;
    for (QString line : lines)
        out << line.replace("\t", "  ");
    return (out.join("\n") + "\n").toUtf8();
}

inline QByteArray Encode(QStringConverter::Encoding encoding, const QString &text, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The text of a file written in the program's form, checked to carry the
// byte-order mark of UTF-16 LE.
inline QString WrittenText(const QString &path)
{
    const QByteArray bytes = ReadFile(path);
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no UTF-16 LE byte-order mark>");
    QStringDecoder decoder(QStringConverter::Utf16LE);
    return decoder.decode(QByteArrayView(bytes).sliced(2));
}

inline bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Paths no file can be written to, whoever runs the tests: a FIFO, like a
// device node, is never replaced by a file.
inline QStringList UnwritablePaths(const QString &dir)
{
    WriteFile(dir + "/plainfile", "x");
    QDir(dir).mkpath("adir");
    ::mkfifo(QFile::encodeName(dir + "/afifo").constData(), 0600);
    return {dir + "/missing-folder/out.xml", dir + "/plainfile/out.xml", dir + "/adir",
            dir + "/afifo"};
}

// Names that are not regular files: reading them must neither block nor
// succeed.
inline QStringList SpecialFilePaths(const QString &dir)
{
    QDir(dir).mkpath("folder.xml");
    ::mkfifo(QFile::encodeName(dir + "/fifo.xml").constData(), 0600);
    return {dir + "/folder.xml", dir + "/fifo.xml", QStringLiteral("/dev/null")};
}

} // namespace fixtures
