#pragma once
#include <QString>

#include <functional>

// The string table lives above this library; it registers itself here so that
// message captions and keyed errors read the current texts.
using TextLookupFn = std::function<QString(const QString &key)>;
void SetTextLookup(TextLookupFn fn);
// The current text of a key, or the key itself when no table is registered.
QString LookupText(const QString &key);
