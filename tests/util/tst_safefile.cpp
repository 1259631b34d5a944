// Writing and reading files named from outside: only regular files are
// replaced or opened; device nodes, FIFOs and folders are refused and left as
// they are; output streams are written directly when asked for.
#include "util/Errors.h"
#include "util/SafeFile.h"
#include "util/SafeRead.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// Each kind names a shape that make() builds. Its number goes into the name "target%1", so every
// kind has its own path inside the one folder. The data tables carry it as an int, and the tests
// cast it back.
enum Kind { NewName, Regular, LinkToRegular, DanglingLink, Fifo, Folder, DevNull, LinkToFifo };

// Returns an empty array when the file cannot be opened, so a target that is missing or refused
// compares unequal to "new" or "old".
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat does not follow links, so a symlink reports S_IFLNK rather than its target's type. A path
// that does not exist gives 0, which shows when a link or node was replaced or removed.
mode_t typeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Turns a TextError from the write into its text, and an empty string means the write went
// through. Exceptions of any other type are not caught here and fail the test.
QString writeError(const QString &name, const QByteArray &data, TWriteTarget target)
{
    try {
        WriteFileAtomically(name, data, target);
    } catch (const TextError &e) {
        return e.text();
    }
    return {};
}

// Points the process's standard output at fd while it lives.
class StdoutRedirect {
public:
    // The original descriptor is duplicated before dup2 so it can be restored. Flushing first
    // sends anything already buffered in stdio to the old destination, not to fd.
    explicit StdoutRedirect(int fd) : m_saved(::dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
    }
    // Flushes again so stdio output made during the redirect reaches fd before the original
    // standard output comes back.
    ~StdoutRedirect()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }

private:
    // Duplicate of the original standard output; restored and then closed by the destructor.
    int m_saved;
};
} // namespace

// Runs each test function in a folder of its own, created by init() before every case.
class TestSafeFile : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Valid only after init() has created m_dir.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Makes `name` the kind of thing asked for; returns the name to write.
    QString make(Kind kind)
    {
        // For example, Fifo (value 4) is made at "target4" and LinkToRegular at "target2" with its
        // data in "target2.real".
        const QString name = path(QStringLiteral("target%1").arg(int(kind)));
        const QByteArray n = QFile::encodeName(name);
        switch (kind) {
        case NewName:
            break;
        case Regular:
            writeFile(name, "old");
            break;
        case LinkToRegular:
            writeFile(name + ".real", "old");
            // The link text is only "target2.real", resolved against the link's own folder, so the
            // write must follow a relative link.
            QFile::link(QFileInfo(name + ".real").fileName(), name); // relative link
            break;
        case DanglingLink:
            // The ".nowhere" name is never created, so the link has nothing behind it.
            QFile::link(name + ".nowhere", name);
            break;
        case Fifo:
            ::mkfifo(n.constData(), 0600);
            break;
        // Unlike LinkToRegular, this link holds the FIFO's absolute path.
        case LinkToFifo:
            ::mkfifo(QFile::encodeName(name + ".fifo").constData(), 0600);
            QFile::link(name + ".fifo", name);
            break;
        case Folder:
            QDir().mkpath(name);
            break;
        // Nothing is created here; a system path is returned, so the temporary folder plays no
        // part.
        case DevNull:
            return QStringLiteral("/dev/null");
        }
        return name;
    }
    static void writeFile(const QString &name, const QByteArray &data)
    {
        // WriteOnly truncates any earlier content of the file.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private slots:
    // Every case starts in an empty folder.
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder with
        // whatever the last case left in it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Each kind gets two rows, first with FileOnly and then with FileOrStream, the second named
    // with " (stream allowed)". Only /dev/null differs between the two: it is written when a
    // stream is allowed and refused as not a regular file otherwise.
    void writeTargets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("refusal"); // empty: written
        // These are fragments; writeTargets only checks that the error contains them.
        const QString special = "Not a regular file";
        const QString folder = "folder";
        const QString dangling = "does not exist";
        for (const bool stream : {false, true}) {
            const char *s = stream ? " (stream allowed)" : "";
            auto row = [&](const char *name, Kind kind, const QString &refusal) {
                QTest::newRow(qPrintable(QString(name) + s)) << int(kind) << stream << refusal;
            };
            row("new name", NewName, {});
            row("regular file", Regular, {});
            row("link to a regular file", LinkToRegular, {});
            row("dangling link", DanglingLink, dangling);
            row("fifo", Fifo, special);
            row("link to a fifo", LinkToFifo, special);
            row("folder", Folder, folder);
            row("/dev/null", DevNull, stream ? QString() : special);
        }
    }
    // WriteTargetProblem must predict WriteFileAtomically: both empty when the write is accepted,
    // the same text when it is refused. The problem is asked before writing, so it sees the target
    // as make() left it.
    void writeTargets()
    {
        QFETCH(int, kind);
        QFETCH(bool, stream);
        QFETCH(QString, refusal);
        const QString name = make(Kind(kind));
        // Taken before the write, so that for LinkToRegular an unchanged S_IFLNK shows the data
        // went through the link instead of replacing it.
        const mode_t before = typeOf(name);
        const TWriteTarget target = stream ? TWriteTarget::FileOrStream : TWriteTarget::FileOnly;
        const QString problem = WriteTargetProblem(name, target);
        const QString error = writeError(name, "new", target);
        if (refusal.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(problem.isEmpty());
        } else {
            // The message has to begin with the target's path.
            QVERIFY2(error.contains(refusal) && error.startsWith(name), qPrintable(error));
            QCOMPARE(problem, error);
        }
        // What was there keeps its kind: a link stays a link, a node a node.
        if (kind != NewName)
            QCOMPARE(typeOf(name), before);
        // Only these kinds hold data afterwards. A FIFO is never read here, because opening it for
        // reading blocks until a writer appears.
        if (kind == NewName || kind == Regular || kind == LinkToRegular)
            QCOMPARE(readAll(name), QByteArray("new"));
        if (kind == LinkToRegular)
            QCOMPARE(readAll(name + ".real"), QByteArray("new"));
        // No temporary file is left beside the target.
        const QStringList leftovers =
            QDir(m_dir->path()).entryList({"*.tmp*", "*~*", "*.new*"}, QDir::Files | QDir::System);
        // QDir::System adds special entries such as FIFOs to the listing, so a leftover of any
        // kind is caught.
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
    }

    // A character device made with mknod (here the "full" device) is refused
    // and stays a device node.
    void deviceNodeIsNotReplaced()
    {
        const QString name = path("node");
        if (::mknod(QFile::encodeName(name).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            QSKIP("creating device nodes needs privileges");
        // Allowing streams does not admit a device node: both modes refuse it.
        for (const TWriteTarget target : {TWriteTarget::FileOnly, TWriteTarget::FileOrStream}) {
            QVERIFY(writeError(name, "x", target).contains("Not a regular file"));
            QCOMPARE(typeOf(name), mode_t(S_IFCHR));
        }
        // Reading refuses the node too, before any data is read.
        QCOMPARE(ReadRegularFile(name, 100).Status, TReadStatus::NotAFile);
    }

    // "/dev/stdout" as output: written through the program's own standard
    // output, a pipe here, after what was printed before.
    void standardOutputIsWrittenDirectly()
    {
        // fds[0] is the read end and fds[1] the write end, which becomes standard output.
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        {
            StdoutRedirect redirect(fds[1]);
            // The raw write goes straight to the descriptor. The expected order at the end only
            // holds if the export is written after it, into the same pipe.
            QCOMPARE(::write(STDOUT_FILENO, "printed\n", 8), 8);
            WriteFileAtomically("/dev/stdout", "exported\n", TWriteTarget::FileOrStream);
            // With FileOnly, /dev/stdout pointing at a pipe is refused, and the reason names the
            // pipe.
            QVERIFY(WriteTargetProblem("/dev/stdout", TWriteTarget::FileOnly).contains("pipe"));
        }
        ::close(fds[1]);
        // The expected output is 17 bytes (8 + 9), well inside 64.
        char buffer[64] = {};
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        ::close(fds[0]);
        QCOMPARE(QByteArray(buffer, int(n)), QByteArray("printed\nexported\n"));
    }

    // Standard output redirected into a regular file: appended through the
    // descriptor, not replaced behind the shell's back.
    void standardOutputFileIsAppended()
    {
        // O_TRUNC starts the file empty. If the export replaced the file under this name, readAll
        // would find no "printed\n" in front of it.
        const QString name = path("stdout.txt");
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        {
            StdoutRedirect redirect(fd);
            QCOMPARE(::write(STDOUT_FILENO, "printed\n", 8), 8);
            WriteFileAtomically("/dev/stdout", "exported\n", TWriteTarget::FileOrStream);
        }
        ::close(fd);
        QCOMPARE(readAll(name), QByteArray("printed\nexported\n"));
    }

    // A missing name and a dangling link both count as Missing. Anything that is not a regular
    // file, /dev/null included, gives NotAFile.
    void readTargets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("regular") << int(Regular) << int(TReadStatus::Ok);
        QTest::newRow("link to a regular file") << int(LinkToRegular) << int(TReadStatus::Ok);
        QTest::newRow("missing") << int(NewName) << int(TReadStatus::Missing);
        QTest::newRow("dangling link") << int(DanglingLink) << int(TReadStatus::Missing);
        QTest::newRow("fifo") << int(Fifo) << int(TReadStatus::NotAFile);
        QTest::newRow("link to a fifo") << int(LinkToFifo) << int(TReadStatus::NotAFile);
        QTest::newRow("folder") << int(Folder) << int(TReadStatus::NotAFile);
        QTest::newRow("/dev/null") << int(DevNull) << int(TReadStatus::NotAFile);
    }
    // A FIFO is refused without being opened: the read returns at once
    // although no writer exists.
    void readTargets()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        const QString name = make(Kind(kind));
        // The limit of 100 is far above the 3 bytes of "old".
        const TReadResult r = ReadRegularFile(name, 100);
        QCOMPARE(int(r.Status), status);
        // Every status other than Ok comes with empty data.
        QCOMPARE(r.Data, status == int(TReadStatus::Ok) ? QByteArray("old") : QByteArray());
        if (status == int(TReadStatus::NotAFile))
            QVERIFY(!r.Reason.isEmpty());
        // IsRegularFile follows links: true for a link to a regular file, false for a dangling
        // link.
        QCOMPARE(IsRegularFile(name), status == int(TReadStatus::Ok));
    }

    // The limit is inclusive: 100 bytes read fine, 101 are TooLarge, and an empty file is Ok.
    void readSizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << 0 << int(TReadStatus::Ok);
        QTest::newRow("at the limit") << 100 << int(TReadStatus::Ok);
        QTest::newRow("one byte over") << 101 << int(TReadStatus::TooLarge);
    }
    void readSizeLimit()
    {
        QFETCH(int, size);
        QFETCH(int, status);
        const QString name = path(QStringLiteral("sized%1").arg(size));
        writeFile(name, QByteArray(size, 'a'));
        const TReadResult r = ReadRegularFile(name, 100);
        QCOMPARE(int(r.Status), status);
        // TooLarge returns no data at all, not the first 100 bytes.
        QCOMPARE(r.Data.size(), status == int(TReadStatus::Ok) ? size : 0);
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
