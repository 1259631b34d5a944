#pragma once
#include "ui/workspace/WorkPage.h"

// The basic parameters of the door station. Its controls are not built yet.
class TParamPage : public TWorkPage {
    Q_OBJECT
public:
    TParamPage() : TWorkPage("Page_Param", "Label_PageParam", "Parameter") {}
};
