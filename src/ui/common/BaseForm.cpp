/*
 * Lays out every dialog as a margin-free outer layout holding a background panel, whose own layout
 * gives the client area stretch 1 so that rows added later stay below it.
 */
#include "ui/common/BaseForm.h"

#include <QVBoxLayout>

TBaseForm::TBaseForm(QWidget *owner) : QDialog(owner)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_bkPanel = new QWidget(this);
    m_bkPanel->setObjectName(QStringLiteral("BKPanel"));
    outer->addWidget(m_bkPanel);

    auto *panelLayout = new QVBoxLayout(m_bkPanel);
    panelLayout->setContentsMargins(14, 14, 14, 12);
    panelLayout->setSpacing(12);
    m_client = new QWidget(m_bkPanel);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    panelLayout->addWidget(m_client, 1);

    setDesignClientSize(QSize(396, 225));
}

void TBaseForm::setDesignClientSize(const QSize &size)
{
    // The minimum is set on the panel rather than on the window, so the outer layout can still
    // grow the window.
    m_bkPanel->setMinimumSize(size);
    resize(size);
}
