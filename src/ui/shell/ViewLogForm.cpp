/*
 * Builds a log viewer dialog on the box form: one read-only, non-wrapping, fixed-pitch text area
 * fills the client area, and Cancel is hidden so OK remains. SetLines replaces the whole content,
 * and OK accepts the dialog.
 */
#include "ui/shell/ViewLogForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TViewLogForm::TViewLogForm(QWidget *owner) : TBaseBoxForm(owner)
{
    // The caption stays English in every language.
    setWindowTitle(QStringLiteral("View Log"));
    auto *layout = new QVBoxLayout(clientArea());
    // Zero margins let the list fill the client area completely.
    layout->setContentsMargins(0, 0, 0, 0);
    m_logList = new QPlainTextEdit(clientArea());
    m_logList->setObjectName(QStringLiteral("LogList"));
    // No wrapping together with permanent scroll bars keeps each log line on one row, so columns
    // in the fixed font stay aligned.
    m_logList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_logList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Nothing typed here is kept, so the viewer does not offer editing.
    m_logList->setReadOnly(true);
    m_logList->setMinimumSize(378, 179);
    layout->addWidget(m_logList);
    Btn_Cancel()->hide();
    // The 396 x 225 client area leaves room below the list's 378 x 179 minimum.
    setDesignClientSize(QSize(396, 225));
}

void TViewLogForm::SetLines(const QStringList &lines)
{
    // Each entry becomes one line and earlier content is replaced; an empty list clears the view.
    m_logList->setPlainText(lines.join(QLatin1Char('\n')));
}

void TViewLogForm::Btn_OKClick()
{
    // Closes the dialog with the Accepted result.
    accept();
}
