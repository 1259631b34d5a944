#pragma once
// Test helpers: decode reply data the way a received frame is decoded.
#include "protocol/Frame.h"

#include <QByteArray>

#include <memory>

// The reply object the frame parser makes of a frame with this code and
// data; nothing when the frame yields no object or one of another class.
template <class T> std::unique_ptr<T> ParseReply(quint8 code, const QByteArray &data)
{
    std::unique_ptr<TBaseDeviceCmd> reply = ParseFrame(PackFrame(code, data));
    if (!dynamic_cast<T *>(reply.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T *>(reply.release()));
}

// Whether the frame parser makes any object of a frame with this code and data.
inline bool Decodes(quint8 code, const QByteArray &data)
{
    return ParseFrame(PackFrame(code, data)) != nullptr;
}

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
