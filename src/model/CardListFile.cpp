// The card file (*.acd): Root > AccessControl(MCard_Add, MCard_Del) >
// Access(CardNo, UserCode, CardOwner)*.
#include "model/DeviceData.h"
#include "model/XmlFile.h"
#include "util/Errors.h"

namespace {

// Returns the named attribute's value, or throws a TextError that names the file, the element's
// line and element name and the missing attribute.
QString RequiredText(const XmlFile::Element &element, const QString &name, const QString &fileName)
{
    QString value;
    if (!element.attribute(name, value)) {
        throw TextError(FileErrorText(
            fileName, QStringLiteral("Line %1: the element \"%2\" has no attribute \"%3\"")
                          .arg(element.line)
                          .arg(element.name.toString(), name)));
    }
    return value;
}

} // namespace

// Writes Root, then one AccessControl carrying both master cards, then one Access per card in list
// order. The attributes come from each card record, not from the number the entry is listed under.
void TDevice_KSV50::SaveCardList(const TCardList &CardList, const QString &ManagerCard_Add,
                                 const QString &ManagerCard_Del, const QString &FileName,
                                 TWriteTarget target)
{
    XmlFile::DocumentWriter doc;
    doc.startElement(QStringLiteral("Root"));
    doc.startElement(QStringLiteral("AccessControl"));
    doc.attribute(QStringLiteral("MCard_Add"), ManagerCard_Add);
    doc.attribute(QStringLiteral("MCard_Del"), ManagerCard_Del);
    for (const TCardList::Entry &entry : CardList) {
        doc.startElement(QStringLiteral("Access"));
        doc.attribute(QStringLiteral("CardNo"), entry.Item.CardNo());
        doc.attribute(QStringLiteral("UserCode"), entry.Item.UserCode());
        doc.attribute(QStringLiteral("CardOwner"), entry.Item.CardOwner());
        doc.endElement();
    }
    doc.endElement(); // AccessControl
    doc.endElement(); // Root
    WriteFileAtomically(FileName, doc.fileBytes(), target);
}

TCardList TDevice_KSV50::LoadCardList(const QString &FileName, QString &ManagerCard_Add,
                                      QString &ManagerCard_Del)
{
    const XmlFile::ReadResult file = XmlFile::ReadBounded(FileName, MaxFileSize);
    switch (file.status) {
    case XmlFile::ReadStatus::Missing:
        // A missing file yields an empty list and leaves both master-card outputs untouched.
        return {};
    case XmlFile::ReadStatus::Failed:
        throw TextError(FileErrorText(FileName, file.reason));
    case XmlFile::ReadStatus::TooLarge:
        // TooLarge falls out of the switch to the size error below. With MaxFileSize of 16 * 1024
        // * 1024, shifting by 20 gives 16, so the message reads "larger than 16 MiB".
        break;
    case XmlFile::ReadStatus::Ok:
        return LoadCardListFromBytes(file.data, FileName, ManagerCard_Add, ManagerCard_Del);
    }
    throw TextError(FileErrorText(
        FileName, QStringLiteral("The file is larger than %1 MiB").arg(MaxFileSize >> 20)));
}

TCardList TDevice_KSV50::LoadCardListFromBytes(const QByteArray &data, const QString &FileName,
                                               QString &ManagerCard_Add, QString &ManagerCard_Del)
{
    // Repeats the size limit for callers that pass bytes directly instead of going through
    // LoadCardList.
    if (data.size() > MaxFileSize) {
        throw TextError(FileErrorText(
            FileName, QStringLiteral("The file is larger than %1 MiB").arg(MaxFileSize >> 20)));
    }
    QString text;
    if (!XmlFile::DecodeText(data, text)) {
        throw TextError(
            FileErrorText(FileName, QStringLiteral("The file is not valid UTF-8 or UTF-16 text")));
    }

    TCardList list;
    QString addCard, delCard;
    // Ids of the top-level Root and of the AccessControl under it. 0 stands for "not seen yet",
    // just as parentId 0 marks a top-level element.
    qint64 rootId = 0, accessControlId = 0;
    const QString parseError = XmlFile::WalkElements(text, [&](const XmlFile::Element &e) {
        if (e.parentId == 0) {
            if (e.name == u"Root")
                rootId = e.id;
        } else if (e.parentId == rootId) {
            // Only the first AccessControl counts. Later ones are skipped, and so are their
            // children, because those do not have accessControlId as their parent.
            if (!accessControlId && e.name == u"AccessControl") {
                accessControlId = e.id;
                addCard = RequiredText(e, QStringLiteral("MCard_Add"), FileName);
                delCard = RequiredText(e, QStringLiteral("MCard_Del"), FileName);
            }
        } else if (accessControlId && e.parentId == accessControlId) {
            // Every child element is a card, whatever its name.
            const TCardItem item(RequiredText(e, QStringLiteral("CardNo"), FileName),
                                 RequiredText(e, QStringLiteral("UserCode"), FileName),
                                 RequiredText(e, QStringLiteral("CardOwner"), FileName));
            // Each card is listed under its own CardNo with no duplicate check, so repeated
            // numbers become separate entries.
            list.Add(item);
        }
    });
    // Cards gathered before a parse error are discarded together with the local list.
    if (!parseError.isEmpty())
        throw TextError(FileErrorText(FileName, parseError));
    // A well-formed file without Root or AccessControl gets the keyed APP_InvalidFile error
    // instead of a text error.
    if (!rootId || !accessControlId)
        throw KeyedError(QStringLiteral("APP_InvalidFile"));

    // The outputs are assigned only after every check has passed, so a failing file leaves the
    // caller's master cards unchanged.
    ManagerCard_Add = addCard;
    ManagerCard_Del = delCard;
    return list;
}
