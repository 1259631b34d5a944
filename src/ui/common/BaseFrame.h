#pragma once
#include <QWidget>

// Base of embedded frames (the workspace). Create with CreateForm (or call
// ApplyLanguage right after construction) so the most derived override runs
// once the design stands.
class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget *owner);

    virtual void ApplyLanguage() {}
};

// Builds a frame owned by its parent widget and applies the language once the
// design stands.
template <class T, class... Args> T *CreateFrame(QWidget *owner, Args &&...args)
{
    auto *frame = new T(owner, std::forward<Args>(args)...);
    frame->ApplyLanguage();
    return frame;
}
