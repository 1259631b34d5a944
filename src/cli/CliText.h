#pragma once
#include <QString>

// Texts from the door station (model, versions, names, trace data) may carry
// any byte; printed raw, an escape sequence in them would drive the terminal.
// Control characters (C0, DEL, C1) are printed as \xNN and a backslash as \\,
// so the printed text stays unambiguous.
QString PrintableText(const QString &text);

// The same for a message of the program, which may quote device texts: line
// feeds stay line feeds and backslashes (Windows paths) stay as they are.
QString PrintableMessage(const QString &text);
