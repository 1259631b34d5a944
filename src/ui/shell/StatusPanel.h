#pragma once
#include "ui/common/TextFit.h"

#include <QWidget>

// One panel of the status bar: an optional picture (index -1 shows none) and a word.
class TStatusPanel : public QWidget, public IPaintedTexts {
    Q_OBJECT
public:
    TStatusPanel(QWidget *parent, int width);

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    QString Text() const { return m_text; }
    void SetText(const QString &text);

    QSize sizeHint() const override;
    // The word with the rectangle it is drawn in.
    QList<TPaintedText> PaintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_width;
    int m_imageIndex = -1;
    QString m_text;
};
