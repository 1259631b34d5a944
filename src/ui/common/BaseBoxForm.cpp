/*
 * Adds a row of OK and Cancel buttons below the client area of the base dialog and fixes the
 * window to its layout's size. OK runs the virtual Btn_OKClick inside RunUserAction, so an error
 * thrown by a dialog's handler goes there and the dialog stays open; Cancel calls reject.
 */
#include "ui/common/BaseBoxForm.h"

#include "i18n/StringTable.h"
#include "util/UserAction.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

TBaseBoxForm::TBaseBoxForm(QWidget *owner) : TBaseForm(owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch pushes both buttons to the right edge.
    row->addStretch(1);
    m_ok = new QPushButton(BKPanel());
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(BKPanel());
    m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setMinimumSize(80, 28);
        row->addWidget(b);
    }
    // TBaseForm gives the panel a QVBoxLayout, so the cast holds and the row lands below the
    // client area.
    static_cast<QBoxLayout *>(BKPanel()->layout())->addLayout(row);

    // The window keeps at least its design size and grows for longer texts.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_OKClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBaseBoxForm::RemoveDefaultButton()
{
    for (QPushButton *b : {m_ok, m_cancel}) {
        // A QDialog makes its push buttons auto-default, so clearing only the default flag would
        // still let Enter press the focused button.
        b->setDefault(false);
        b->setAutoDefault(false);
    }
}

void TBaseBoxForm::ApplyLanguage()
{
    TBaseForm::ApplyLanguage();
    m_ok->setText(LangText(QStringLiteral("Btn_OK")));
    m_cancel->setText(LangText(QStringLiteral("Btn_Cancel")));
}
