#pragma once
#include <QDialog>

#include <memory>

// Base of every dialog: a background panel filling the window and a virtual
// ApplyLanguage that copies the current texts onto the controls. Create
// dialogs with CreateForm so that ApplyLanguage runs once the whole design
// (including the most derived class's controls) has been built.
class TBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *owner);

    virtual void ApplyLanguage() {}

    QWidget *BKPanel() const { return m_bkPanel; }

protected:
    // The space the subclass fills; laid out above anything a base adds below.
    QWidget *clientArea() const { return m_client; }
    // The design's client size; the window may grow beyond it for long texts.
    void setDesignClientSize(const QSize &size);

private:
    QWidget *m_bkPanel;
    QWidget *m_client;
};

// Builds a form (dialog or frame) and applies the language once the design
// stands, so that the most derived ApplyLanguage runs.
template <class T, class... Args> std::unique_ptr<T> CreateForm(Args &&...args)
{
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->ApplyLanguage();
    return form;
}
