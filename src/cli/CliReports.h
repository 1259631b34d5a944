#pragma once
// The printed reports of ksv50ctl, written as PDF files without a window:
// the online check or diagnosis of a check command, and the configuration
// sheet of a device file. Failures throw (TextError naming the file).
#include "operations/TextExport.h"

#include <QList>
#include <QString>

void WriteCheckPdf(const QList<TDebugRow> &rows, bool diagnose, const QString &pdfFile);
void WriteConfigurationPdf(const QString &deviceFile, const QString &pdfFile);
