#pragma once
// The device link the window tests give a page: linked or not, and the fake
// door station its commands go to.
#include "ui/common/DeviceAction.h"

struct FakeLink : IDeviceLink {
    ICmdExecutor *executor = nullptr;
    bool linked = true;
    bool DeviceLinked() const override { return linked; }
    ICmdExecutor *CmdExecutor() override { return executor; }
};
