#include "ui/workspace/CustomLabels.h"

#include <QFile>
#include <QTextStream>

bool TCustomLabels::Load(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_lines.clear();
        m_loaded = false;
        return false;
    }
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    SetLines(lines);
    return true;
}

QString TCustomLabels::Lookup(const QString &text) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).compare(text, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return text;
}
