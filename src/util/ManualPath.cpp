/*
 * Names the manual file and resolves its path through AppFilePath.
 */
#include "util/ManualPath.h"

#include "util/AppPath.h"

QString ManualFileName()
{
    return QStringLiteral("ZQConfig_KSV50.pdf");
}

QString ManualPath()
{
    return AppFilePath(ManualFileName());
}
