#pragma once
// Every command class the device sequences send or receive.
#include "protocol/CallTableCmds.h"
#include "protocol/CardCmds.h"
#include "protocol/DiagCmds.h"
#include "protocol/InfoCmds.h"
#include "protocol/NameListCmds.h"
