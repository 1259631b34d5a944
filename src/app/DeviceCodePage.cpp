/*
 * Keeps the code page read from Config.xml in an atomic, with 0 meaning none, and applies it or
 * the current language's code page.
 */
#include "app/DeviceCodePage.h"

#include "i18n/LanguageList.h"
#include "util/CodePage.h"

#include <atomic>

namespace {
std::atomic<int> configured{0};
} // namespace

int ConfiguredCodePage()
{
    return configured.load();
}

void SetConfiguredCodePage(int codePage)
{
    // Zero or negative input is stored as 0, so the language's code page is used.
    configured.store(codePage > 0 ? codePage : 0);
}

void ApplyDeviceCodePage()
{
    if (ConfiguredCodePage() > 0 && SetCurrentCodePage(ConfiguredCodePage()))
        return;
    SetCurrentCodePage(CodePageForLanguage(CurrentLanguageAbbr()));
}
