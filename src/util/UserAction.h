#pragma once
#include <functional>

// The boundary of one user action (a slot, a menu command). A SilentAbort ends
// it quietly, a TAppError shows one error box with its text(), any other
// exception shows the standard box captioned with the application title.
// Nothing escapes into the event loop. Returns true when the action completed.
bool RunUserAction(const std::function<void()> &action) noexcept;
