#pragma once
#include "ui/common/BaseBoxForm.h"

class QPlainTextEdit;

// Shows the lines of the communication log; OK closes it.
class TViewLogForm : public TBaseBoxForm {
    Q_OBJECT
public:
    explicit TViewLogForm(QWidget *owner);

    void SetLines(const QStringList &lines);
    QPlainTextEdit *LogList() const { return m_logList; }

protected:
    void Btn_OKClick() override;

private:
    QPlainTextEdit *m_logList;
};
