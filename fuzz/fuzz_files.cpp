// Feeds arbitrary bytes to the device-file and card-file readers. Each must
// either read the bytes or refuse them with one of the program's errors.
#include "model/DeviceData.h"
#include "util/Errors.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    TDevice_KSV50 device;
    try {
        device.LoadFromBytes(bytes, QStringLiteral("fuzz.ddx"));
        if (device.DeviceFile() != QLatin1String("fuzz.ddx"))
            __builtin_trap(); // a read file names the record
    } catch (const KeyedError &) {
        if (!device.DeviceFile().isEmpty())
            __builtin_trap(); // a refused file leaves the record alone
    } catch (const TextError &) {
    }

    QString addCard = QStringLiteral("a");
    QString delCard = QStringLiteral("d");
    try {
        const TCardList cards = TDevice_KSV50::LoadCardListFromBytes(
            bytes, QStringLiteral("fuzz.acd"), addCard, delCard);
        for (const TCardList::Entry &entry : cards) {
            if (entry.CardNo != entry.Item.CardNo())
                __builtin_trap(); // every card is listed under its own number
        }
    } catch (const KeyedError &) {
    } catch (const TextError &) {
    }
    return 0;
}
