#pragma once
#include "ui/workspace/WorkPage.h"

// Names, room numbers and user codes per flat. Its controls are not built yet; the
// tab keeps its design caption in every language.
class TRoomTablePage : public TWorkPage {
    Q_OBJECT
public:
    TRoomTablePage() : TWorkPage("Page_RoomTable", nullptr, "Room Table") {}
};
