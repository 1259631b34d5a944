#pragma once
// Runs one of the built programs to its end and keeps what it said.
#include <QProcess>
#include <QString>
#include <QStringList>

struct Run {
    int exit = -1; // -1: crashed, or killed after hanging
    QString out;
    QString err;
};

// A hang is ended after a minute (a guard, not a time limit).
inline Run RunProgram(const QString &program, const QStringList &args, const QString &workDir = {},
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
               QString::fromLocal8Bit(p.readAllStandardOutput()),
               QString::fromLocal8Bit(p.readAllStandardError())};
}
