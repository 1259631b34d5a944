#pragma once
#include <QObject>

// While a long device operation runs, the interface thread only looks at the
// event queue inside StepProgress. These pieces make that safe:
//
// TInputDiscarder: while it exists, user input, window closing and timer ticks
// delivered to objects of the interface thread are swallowed; painting,
// layout and everything else pass. Input is dropped, never replayed.
class TInputDiscarder : public QObject {
    Q_OBJECT
public:
    TInputDiscarder();
    ~TInputDiscarder() override;
    TInputDiscarder(const TInputDiscarder &) = delete;
    TInputDiscarder &operator=(const TInputDiscarder &) = delete;

    // Whether an event of this type is dropped while a discarder is installed.
    static bool Discards(int eventType);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Lets pending paint and other non-input events run, with input discarded.
void PumpPaintOnly();

// One device operation: marks the program busy (so no second operation can
// start), shows the busy cursor, and on leaving drops the input that arrived
// since the last pump and restores the cursor. While an exception unwinds
// through it, it only restores: no event loop runs during unwinding.
class TOperationScope {
public:
    TOperationScope();
    ~TOperationScope();
    TOperationScope(const TOperationScope &) = delete;
    TOperationScope &operator=(const TOperationScope &) = delete;

    static bool Busy();

private:
    int m_uncaught;
};
