#pragma once
#include "ui/common/TextFit.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

class TSplashScreen;

// Where a picture of `picture` size goes in a splash of `splash` size: centred,
// each offset rounded toward zero (negative when the picture is larger).
QPoint SplashPicturePos(const QSize &splash, const QSize &picture);

// The start-up splash. The form itself is never shown; only its splash picture
// window is, from creation until the main window first shows or 5 s pass.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();
    ~TSplashForm() override;

    // Sets the two texts, loads "Splash.bmp" when present and valid, shows the
    // splash window.
    void ApplyLanguage();
    void HideSplash();

    TSplashScreen *SplashScreen() const { return m_screen.get(); }

private:
    std::unique_ptr<TSplashScreen> m_screen;
};

// The 300 x 180 always-on-top splash picture window.
class TSplashScreen : public QWidget, public IPaintedTexts {
    Q_OBJECT
public:
    TSplashScreen();

    void setPicture(const QImage &picture, const QPoint &pos);
    void setTexts(const QString &appName, const QString &line);

    const QImage &picture() const { return m_picture; }
    QPoint picturePos() const { return m_picturePos; }
    QString appName() const { return m_appName; }
    QString textLine() const { return m_line; }
    // The two texts with the font and rectangle each is drawn in.
    QList<TPaintedText> PaintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_picture;
    QPoint m_picturePos;
    QString m_appName;
    QString m_line;
};
