#pragma once
#include "ui/workspace/WorkPage.h"

// The advanced parameters of the door station. Its controls are not built yet.
class TAdvParamPage : public TWorkPage {
    Q_OBJECT
public:
    TAdvParamPage() : TWorkPage("Page_AdvParam", "Label_PageAdvParam", "Advance") {}
};
