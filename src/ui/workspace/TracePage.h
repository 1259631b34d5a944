#pragma once
#include "ui/workspace/WorkPage.h"

// The bus trace. Its controls are not built yet.
class TTracePage : public TWorkPage {
    Q_OBJECT
public:
    TTracePage() : TWorkPage("Page_Trace", "Label_PageTrace", "Trace") {}
};
