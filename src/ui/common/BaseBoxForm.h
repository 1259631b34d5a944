#pragma once
#include "ui/common/BaseForm.h"

class QPushButton;

// Base of the OK/Cancel dialogs. Cancel closes with the Cancel result; OK has
// no result of its own: each dialog's Btn_OKClick decides whether it closes.
// The window has a dialog border: no resizing, no minimise or maximise.
class TBaseBoxForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBaseBoxForm(QWidget *owner);

    void ApplyLanguage() override;

    QPushButton *Btn_OK() const { return m_ok; }
    QPushButton *Btn_Cancel() const { return m_cancel; }

    // Neither OK nor Cancel is the default (or auto-default) button, so Enter
    // presses nothing; OK is the default otherwise.
    void RemoveDefaultButton();

protected:
    virtual void Btn_OKClick() {}

private:
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
