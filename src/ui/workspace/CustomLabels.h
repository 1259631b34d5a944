#pragma once
#include <QString>
#include <QStringList>

// The optional NAME=VALUE table ("CusLabel.ini" beside the executable) that
// replaces device-reported model and version texts on screen.
class TCustomLabels {
public:
    // Loads the file's lines; a missing file leaves the table absent.
    bool Load(const QString &fileName);
    void SetLines(const QStringList &lines)
    {
        m_lines = lines;
        m_loaded = true;
    }
    bool Loaded() const { return m_loaded; }

    // The value of the first line whose name (text before its first '=')
    // equals `text` regardless of case; otherwise `text` itself.
    QString Lookup(const QString &text) const;

private:
    QStringList m_lines;
    bool m_loaded = false;
};
