/*
 * Puts texts on widgets by their kind and reapplies every registered key's current translation in
 * the order it was registered.
 */
#include "ui/common/Captions.h"

#include "i18n/StringTable.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

void SetCaption(QWidget *widget, const QString &text)
{
    // A widget of any other kind is left unchanged.
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(text);
}

void TCaptionKeys::AddByName(QWidget *widget)
{
    Add(widget, widget->objectName());
}

void TCaptionKeys::Apply() const
{
    for (const auto &[widget, key] : m_keys)
        SetCaption(widget, LangText(key));
}
