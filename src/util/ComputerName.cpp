/*
 * Returns the host name cut to at most 30 characters.
 */
#include "util/ComputerName.h"

#include <QSysInfo>

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName().left(30);
}
