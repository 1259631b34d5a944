#pragma once
// A lower layer reaching up into the window code.
#include "ui/common/DeviceAction.h"
