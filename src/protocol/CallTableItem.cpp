#include "protocol/CallTableItem.h"

#include "util/Errors.h"

#include <QString>

#include <algorithm>

namespace {

// Trims spaces and control characters at both ends, as the device pads with them.
QByteArray TrimText(const QByteArray &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && quint8(s.at(b)) <= 0x20)
        ++b;
    while (e > b && quint8(s.at(e - 1)) <= 0x20)
        --e;
    return s.mid(b, e - b);
}

} // namespace

QByteArray TCallTableItem::GetPack() const
{
    bool ok = false;
    const int addr = FRoomAddr.toInt(&ok);
    // Only plain digits: toInt would also take a sign or surrounding spaces.
    const bool digitsOnly =
        !FRoomAddr.isEmpty() && std::all_of(FRoomAddr.begin(), FRoomAddr.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
    if (!ok || !digitsOnly || addr < 1 || addr > 32)
        throw TextError(QStringLiteral("Room address is not a flat address from 1 to 32: \"%1\"")
                            .arg(QString::fromLatin1(FRoomAddr)));
    // Longer codes would push the address out of its place in the 11 bytes.
    if (FUserCode.isEmpty() || FUserCode.size() > 8)
        throw TextError(QStringLiteral("User code of %1 bytes, 1 to 8 fit").arg(FUserCode.size()));

    QByteArray pack = FUserCode.rightJustified(8, ' ', false);
    pack.append('0');
    pack.append(char(0x30 + addr));
    pack.append(char(0xFF));
    return pack;
}

bool TCallTableItem::SetPack(const QByteArray &pack)
{
    if (pack.size() < 10)
        return false;
    FUserCode = TrimText(pack.left(8));
    const int addr = quint8(pack.at(9)) - 0x30;
    FRoomAddr = QByteArray::number(addr).rightJustified(2, '0');
    return true;
}

std::unique_ptr<TCallTableItem> TCallTableItem::Clone() const
{
    return std::make_unique<TCallTableItem>(FUserCode, FRoomAddr);
}
