/*
 * Keeps a page's object name and where its tab caption comes from: a key looked up in the current
 * language, or, without a key, the fixed design caption.
 */
#include "ui/workspace/WorkPage.h"

#include "i18n/StringTable.h"

TWorkPage::TWorkPage(const char *objectName, const char *captionKey, const char *designCaption)
    : m_captionKey(captionKey), m_designCaption(designCaption)
{
    setObjectName(QString::fromLatin1(objectName));
}

void TWorkPage::ApplyLanguage()
{
    m_captions.Apply();
}

QString TWorkPage::TabCaption() const
{
    return m_captionKey ? LangText(QString::fromLatin1(m_captionKey))
                        : QString::fromLatin1(m_designCaption);
}
