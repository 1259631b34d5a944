/*
 * Runs one user action and turns any exception into an error box or silence, returning whether it
 * completed.
 */
#include "util/UserAction.h"

#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/TextLookup.h"

namespace {
void showStandard(const QString &text) noexcept
{
    try {
        MsgRequest r;
        r.caption = LookupText(QStringLiteral("ApplicationTitle"));
        r.text = text;
        r.icon = MsgIcon::Error;
        DialogPresenter().showMessage(r);
    } catch (...) {
        // A failing message box must not take the program down.
    }
}

void showKeyed(const QString &text) noexcept
{
    try {
        // The empty catch keeps RunUserAction's noexcept promise if ShowError throws, since an
        // escaping exception would end the program.
        ShowError(text);
    } catch (...) {
    }
}
} // namespace

bool RunUserAction(const std::function<void()> &action) noexcept
{
    try {
        action();
        return true;
    } catch (const SilentAbort &) {
    } catch (const TAppError &e) {
        showKeyed(e.text());
    } catch (const std::exception &e) {
        showStandard(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showStandard(QStringLiteral("Unknown error"));
    }
    // Every caught case, including SilentAbort, reports false.
    return false;
}
