/*
 * Keeps device operations from overlapping and from reacting to the user. TOperationScope raises a
 * file-wide depth and sets a wait cursor. PumpPaintOnly runs the queue once under a
 * TInputDiscarder, so painting goes on while input, close requests and timer ticks are dropped. On
 * a normal exit a scope pumps once more, then restores the cursor and lowers the depth, so Busy
 * stays true until the outermost scope ends.
 */
#include "ui/common/OperationGuard.h"

#include <QApplication>
#include <QEvent>
#include <QThread>

#include <exception>

namespace {
int g_busyDepth = 0;
} // namespace

TInputDiscarder::TInputDiscarder()
{
    qApp->installEventFilter(this);
}

TInputDiscarder::~TInputDiscarder()
{
    qApp->removeEventFilter(this);
}

bool TInputDiscarder::Discards(int eventType)
{
    switch (QEvent::Type(eventType)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

bool TInputDiscarder::eventFilter(QObject *watched, QEvent *event)
{
    // Only events for objects living in the calling thread are swallowed; events for objects of
    // the bus helper thread pass untouched.
    if (Discards(event->type()) && watched->thread() == QThread::currentThread()) {
        event->accept();
        return true;
    }
    return false;
}

void PumpPaintOnly()
{
    TInputDiscarder discarder;
    QApplication::processEvents(QEventLoop::AllEvents);
}

// Counting exceptions in flight, rather than testing for any, lets the destructor tell a normal
// exit from unwinding even when the scope is created inside another destructor during an unwind.
TOperationScope::TOperationScope() : m_uncaught(std::uncaught_exceptions())
{
    ++g_busyDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TOperationScope::~TOperationScope()
{
    // Input that arrived after the last progress step belongs to the operation
    // and is dropped as well; not while an error unwinds, when no handler may run.
    if (std::uncaught_exceptions() == m_uncaught)
        PumpPaintOnly();
    QApplication::restoreOverrideCursor();
    --g_busyDepth;
}

bool TOperationScope::Busy()
{
    return g_busyDepth > 0;
}
