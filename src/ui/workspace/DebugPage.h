#pragma once
#include "ui/workspace/WorkPage.h"

// Online check and diagnosis of the indoor monitors. Its controls are not built yet.
class TDebugPage : public TWorkPage {
    Q_OBJECT
public:
    TDebugPage() : TWorkPage("Page_Debug", "Label_PageDebug", "Debug") {}
};
