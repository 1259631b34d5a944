#pragma once
#include "ui/workspace/WorkPage.h"

// Access cards on the device and in card files. Its controls are not built yet.
class TAccessPage : public TWorkPage {
    Q_OBJECT
public:
    TAccessPage() : TWorkPage("Page_Access", "Label_PageAccess", "Access Control") {}
};
