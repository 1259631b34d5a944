/*
 * Builds a dialog that asks for a first card number and a count, and lets the opener read both
 * back after OK. Btn_OKClick commits any typed count, runs ValidateInput and accepts. A thrown
 * KeyedError leaves the dialog open. ValidateInput checks, in order, an empty number, the
 * card-number rules, and whether the count plus the records already in the attached table exceeds
 * MaxCardCount.
 */
#include "ui/cards/BatchCardInputForm.h"

#include "i18n/StringTable.h"
#include "operations/CardRules.h"
#include "util/DataSet.h"
#include "util/Errors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TBatchCardInputForm::TBatchCardInputForm(QWidget *owner) : TBaseBoxForm(owner)
{
    setObjectName(QStringLiteral("BatchCardInputForm"));
    RemoveDefaultButton();
    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    m_labelCardNo = new QLabel(clientArea());
    m_labelCardNo->setObjectName(QStringLiteral("Label_CardNoStart"));
    m_cardNo = new QLineEdit(clientArea());
    m_cardNo->setObjectName(QStringLiteral("Edit_CardNo"));
    m_cardNo->setMinimumWidth(160);
    m_labelCardNo->setBuddy(m_cardNo);
    m_labelCount = new QLabel(clientArea());
    m_labelCount->setObjectName(QStringLiteral("Label_CardCount"));
    m_cardCount = new QSpinBox(clientArea());
    m_cardCount->setObjectName(QStringLiteral("Edit_CardCount"));
    // The lower bound of 1 means a count of 0 can never be submitted.
    m_cardCount->setRange(1, MaxCardCount);
    m_cardCount->setValue(1);
    m_labelCount->setBuddy(m_cardCount);

    grid->addWidget(m_labelCardNo, 0, 0);
    grid->addWidget(m_cardNo, 0, 1);
    grid->addWidget(m_labelCount, 1, 0);
    grid->addWidget(m_cardCount, 1, 1, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    setTabOrder(m_cardNo, m_cardCount);
    setTabOrder(m_cardCount, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());
    m_cardNo->setFocus(); // the first field, not OK, has the focus when shown
    setDesignClientSize(QSize(300, 110));
}

void TBatchCardInputForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    m_labelCardNo->setText(LangText(QStringLiteral("Label_CardNoStart")));
    m_labelCount->setText(LangText(QStringLiteral("Label_CardCount")));
    // Screen readers announce each field by its caption.
    for (QLabel *label : {m_labelCardNo, m_labelCount})
        label->buddy()->setAccessibleName(label->text());
    setWindowTitle(LangText(QStringLiteral("Title_BatchInputCard")));
}

QString TBatchCardInputForm::CardNoStart() const
{
    return m_cardNo->text().trimmed();
}

int TBatchCardInputForm::CardCount() const
{
    return m_cardCount->value();
}

void TBatchCardInputForm::ValidateInput() const
{
    const QString cardNo = CardNoStart();
    // Checked before CardNoErrorKey, so an empty field gets its own message rather than a rule's.
    if (cardNo.isEmpty())
        throw KeyedError(QStringLiteral("APP_InputCardNoPreFix"));
    if (const QString key = CardNoErrorKey(cardNo); !key.isEmpty())
        throw KeyedError(key);
    const int held = FMastData ? FMastData->RecordCount() : 0;
    // Example, with MaxCardCount as M: a table holding M - 5 records accepts counts up to 5, and 6
    // raises APP_CardCountError.
    if (CardCount() + held > MaxCardCount)
        throw KeyedError(QStringLiteral("APP_CardCountError"));
}

void TBatchCardInputForm::Btn_OKClick()
{
    // Without this, value() still returns the last committed number, and the check and CardCount
    // would use the old count.
    m_cardCount->interpretText(); // a count typed but not yet taken
    ValidateInput();
    accept();
}
