#pragma once
#include <QList>
#include <QString>

class QWidget;

// Puts a text on a label, button or group box.
void SetCaption(QWidget *widget, const QString &text);

// The string-table keys whose texts a window's ApplyLanguage puts on its
// controls: registered once while the design is built, applied on every
// language change.
class TCaptionKeys {
public:
    void Add(QWidget *widget, const QString &key) { m_keys.append({widget, key}); }
    // Registers the control under its own objectName as key.
    void AddByName(QWidget *widget);
    // Puts the current text of every key on its control.
    void Apply() const;

private:
    QList<std::pair<QWidget *, QString>> m_keys;
};
