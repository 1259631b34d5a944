#pragma once
#include "ui/common/Captions.h"

#include <QWidget>

// One page of the workspace's page control. A page builds its controls,
// registers their caption keys, and applies its texts in ApplyLanguage.
class TWorkPage : public QWidget {
    Q_OBJECT
public:
    // captionKey may be null: the tab then keeps its design caption.
    TWorkPage(const char *objectName, const char *captionKey, const char *designCaption);

    virtual void ApplyLanguage();
    // The tab's caption in the current language.
    QString TabCaption() const;

protected:
    TCaptionKeys &Captions() { return m_captions; }

private:
    const char *m_captionKey;
    const char *m_designCaption;
    TCaptionKeys m_captions;
};
