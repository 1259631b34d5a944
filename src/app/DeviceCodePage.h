#pragma once
// Which code page the door station's texts use: the one Config.xml names in
// the optional attribute Language/@CodePage, otherwise that of the program's
// language (util/CodePage.h).

// The code page Config.xml names; 0 when it names none.
int ConfiguredCodePage();
void SetConfiguredCodePage(int codePage);

// Makes the configured code page, or the current language's when none is
// configured or this system cannot convert it, the current code page of device
// texts. Run after Config.xml has been read and after every change of language.
void ApplyDeviceCodePage();
