/*
 * Holds one process-wide lookup function that maps text keys to current texts, with the key itself
 * as the fallback.
 */
#include "util/TextLookup.h"

#include "util/Errors.h"

namespace {
TextLookupFn &lookupFn()
{
    static TextLookupFn fn;
    return fn;
}
} // namespace

void SetTextLookup(TextLookupFn fn)
{
    lookupFn() = std::move(fn);
}

QString LookupText(const QString &key)
{
    const TextLookupFn &fn = lookupFn();
    return fn ? fn(key) : key;
}

QString KeyedError::text() const
{
    return LookupText(m_key) + m_suffix;
}
