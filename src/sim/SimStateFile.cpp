/*
 * Converts a SimState to and from a JSON object and stores it in a file. ToJson writes every
 * field; FromJson starts from SimState::Defaults and overwrites only keys it finds. Integer and
 * text fields go through shared key tables, so both directions use the same names. Byte strings
 * pass through Latin-1 so each byte becomes one character, and mapText is hex-encoded. Save and
 * Load wrap the conversion with the file helpers and report failures through the optional error
 * string.
 */
#include "sim/SimStateFile.h"

#include "util/Errors.h"
#include "util/SafeFile.h"
#include "util/SafeRead.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace {

// A state file is a few kilobytes.
constexpr qint64 MaxStateFileSize = 16 * 1024 * 1024;

// Latin-1 maps each byte to one character, so toLatin1 in FromJson restores the same bytes.
QString Text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// Integer fields by key, shared by both directions.
template <typename State> auto IntFields(State &s)
{
    // Every listed field must have the type of monTime. With a const State the pointers point to
    // const, so ToJson reads through the same table that FromJson writes through, and the keys
    // cannot drift apart.
    return std::vector<std::pair<const char *, decltype(&s.monTime)>>{
        {"standbyRaw", &s.standbyRaw},
        {"workRaw", &s.workRaw},
        {"monTime", &s.monTime},
        {"cameraSwitchTime", &s.cameraSwitchTime},
        {"waitTime", &s.waitTime},
        {"talkTime", &s.talkTime},
        {"unlockTime", &s.unlockTime},
        {"monSpeak", &s.monSpeak},
        {"monUnlock", &s.monUnlock},
        {"unlockRelay", &s.unlockRelay},
        {"ringNum", &s.ringNum},
        {"cardMemory", &s.cardMemory},
        {"doorplateMode", &s.doorplateMode},
        {"dsimTalking", &s.dsimTalking},
        {"dsntTalking", &s.dsntTalking},
        {"toneSelect", &s.toneSelect},
        {"toneVolume", &s.toneVolume},
        {"dateMode", &s.dateMode},
        {"timeMode", &s.timeMode},
        {"nameListDisplayMode", &s.nameListDisplayMode},
        {"workingMode", &s.workingMode},
        {"displayMode", &s.displayMode},
        {"mrAddr", &s.mrAddr},
        {"language", &s.language},
        {"roomTableMode", &s.roomTableMode},
        {"totalCallCount", &s.totalCallCount},
        {"succCallCount", &s.succCallCount},
        {"unlockCount", &s.unlockCount},
        {"traceIntervalMs", &s.traceIntervalMs}};
}

template <typename State> auto TextFields(State &s)
{
    // Same scheme for the byte-string fields, all of the type of model.
    return std::vector<std::pair<const char *, decltype(&s.model)>>{{"model", &s.model},
                                                                    {"hdVersion", &s.hdVersion},
                                                                    {"softVersion", &s.softVersion},
                                                                    {"serial", &s.serial},
                                                                    {"unlockCode1", &s.unlockCode1},
                                                                    {"unlockCode2", &s.unlockCode2},
                                                                    {"inputMode", &s.inputMode},
                                                                    {"projectName", &s.projectName},
                                                                    {"deviceName", &s.deviceName},
                                                                    {"mapType", &s.mapType}};
}

QString CardText(uint32_t card)
{
    // Zero-padded to 8 digits: 42 becomes "00000042". Longer numbers keep all their digits.
    return QString::number(card).rightJustified(8, '0');
}

QJsonObject ClockJson(const SimClock &c)
{
    return {{"set", c.set},   {"year", c.year},     {"month", c.month},        {"day", c.day},
            {"hour", c.hour}, {"minute", c.minute}, {"dayOfWeek", c.dayOfWeek}};
}

SimClock ClockFrom(const QJsonObject &o)
{
    // Missing keys read as false or 0, not as the default clock.
    return SimClock{o["set"].toBool(), o["year"].toInt(),   o["month"].toInt(),    o["day"].toInt(),
                    o["hour"].toInt(), o["minute"].toInt(), o["dayOfWeek"].toInt()};
}

QJsonArray CardsJson(const SimState &s)
{
    QJsonArray cards;
    for (int i = 0; i < s.cardSlots.size(); ++i) {
        const SimCardSlot &slot = s.cardSlots[i];
        // Only used and deleted slots are written, keyed by index. Empty slots are left out and
        // come back empty because CardsFrom clears every slot first.
        if (slot.use == SimCardSlot::Used)
            cards.append(QJsonObject{{"slot", i},
                                     {"card", CardText(slot.card)},
                                     {"userCode", QString::number(slot.userCode)}});
        else if (slot.use == SimCardSlot::Deleted)
            cards.append(QJsonObject{{"slot", i}, {"deleted", true}});
    }
    return cards;
}

void CardsFrom(SimState &s, const QJsonArray &cards)
{
    // Reset first so slots absent from the array end up empty. A later entry for the same slot
    // overwrites an earlier one.
    s.cardSlots.fill(SimCardSlot{});
    for (const QJsonValue &v : cards) {
        const QJsonObject o = v.toObject();
        // A missing or non-numeric slot reads as -1 and is skipped like an out-of-range index.
        const int slot = o["slot"].toInt(-1);
        if (slot < 0 || slot >= s.cardSlots.size())
            continue;
        if (o["deleted"].toBool()) {
            s.cardSlots[slot] = SimCardSlot{SimCardSlot::Deleted, 0, 0};
            continue;
        }
        bool cardOk = false, codeOk = false;
        const uint card = o["card"].toString().toUInt(&cardOk);
        const int code = o["userCode"].toString().toInt(&codeOk);
        // Card and user code are stored as strings. A slot whose card does not parse or reaches
        // 16777215, or whose code lies outside 0..32, stays empty.
        if (cardOk && codeOk && card < 16777215 && code >= 0 && code <= 32)
            s.cardSlots[slot] = SimCardSlot{SimCardSlot::Used, card, code};
    }
}

uint32_t CardFrom(const QJsonValue &v, uint32_t fallback)
{
    bool ok = false;
    const uint card = v.toString().toUInt(&ok);
    // A missing or non-string value gives an empty string, which fails to parse, so the field
    // keeps fallback.
    return ok && card <= 16777215 ? card : fallback;
}

} // namespace

namespace SimStateFile {

QJsonObject ToJson(const SimState &s)
{
    QJsonObject o;
    for (const auto &[key, field] : IntFields(s))
        o[key] = *field;
    for (const auto &[key, field] : TextFields(s))
        o[key] = Text(*field);
    // Stored as a one-character string; FromJson accepts it only at exactly that length.
    o["paramVer31"] = QString(QChar(s.paramVer31));
    // Hex keeps arbitrary bytes intact in JSON text.
    o["mapText"] = QString::fromLatin1(s.mapText.toHex());
    o["clock"] = ClockJson(s.clock);
    QJsonArray names;
    // Array position is the entry index, which FromJson relies on.
    for (const QByteArray &n : s.names)
        names.append(Text(n));
    o["names"] = names;
    QJsonArray calls;
    for (const SimCallEntry &e : s.callTable)
        calls.append(QJsonObject{{"userCode", Text(e.userCode)}, {"roomAddr", e.roomAddr}});
    o["callTable"] = calls;
    QJsonArray monitors;
    for (const SimMonitor &m : s.monitors)
        monitors.append(QJsonObject{
            {"online", m.online}, {"standbyRaw", m.standbyRaw}, {"workRaw", m.workRaw}});
    o["monitors"] = monitors;
    o["accessSupport"] = s.accessSupport;
    o["cards"] = CardsJson(s);
    // Master cards and the last scan use the same 8-digit text as slot cards.
    o["masterAdd"] = CardText(s.masterAdd);
    o["masterDel"] = CardText(s.masterDel);
    o["lastScanned"] = CardText(s.lastScanned);
    return o;
}

SimState FromJson(const QJsonObject &o)
{
    SimState s = SimState::Defaults();
    for (const auto &[key, field] : IntFields(s)) {
        if (o.contains(key))
            *field = o[key].toInt();
    }
    for (const auto &[key, field] : TextFields(s)) {
        if (o.contains(key))
            *field = o[key].toString().toLatin1();
    }
    if (o["paramVer31"].toString().size() == 1)
        s.paramVer31 = o["paramVer31"].toString()[0].toLatin1();
    if (o.contains("mapText"))
        s.mapText = QByteArray::fromHex(o["mapText"].toString().toLatin1());
    if (o.contains("clock"))
        s.clock = ClockFrom(o["clock"].toObject());
    if (o.contains("names")) {
        const QJsonArray names = o["names"].toArray();
        // A shorter array clears the remaining entries; entries beyond NameEntries are ignored.
        for (int i = 0; i < SimState::NameEntries; ++i)
            s.names[i] = i < names.size() ? names[i].toString().toLatin1() : QByteArray();
    }
    if (o.contains("callTable")) {
        // The stored table replaces the default one entirely, with as many entries as the array
        // holds.
        s.callTable.clear();
        for (const QJsonValue &v : o["callTable"].toArray())
            s.callTable.append(
                SimCallEntry{v["userCode"].toString().toLatin1(), v["roomAddr"].toInt()});
    }
    if (o.contains("monitors")) {
        const QJsonArray monitors = o["monitors"].toArray();
        // Every monitor slot is rewritten: one missing from the array becomes offline with zero
        // readings, not its default.
        for (int i = 0; i < SimState::Monitors; ++i) {
            const QJsonObject m = i < monitors.size() ? monitors[i].toObject() : QJsonObject{};
            s.monitors[i] =
                SimMonitor{m["online"].toBool(), m["standbyRaw"].toInt(), m["workRaw"].toInt()};
        }
    }
    if (o.contains("accessSupport"))
        s.accessSupport = o["accessSupport"].toBool();
    if (o.contains("cards"))
        CardsFrom(s, o["cards"].toArray());
    s.masterAdd = CardFrom(o["masterAdd"], s.masterAdd);
    s.masterDel = CardFrom(o["masterDel"], s.masterDel);
    s.lastScanned = CardFrom(o["lastScanned"], s.lastScanned);
    return s;
}

bool Save(const SimState &state, const QString &path, QString *error)
{
    // Replaces only a regular file or a new name, never a device node.
    try {
        // A failure arrives as a thrown TextError and is turned here into false plus its message.
        WriteFileAtomically(path, QJsonDocument(ToJson(state)).toJson());
    } catch (const TextError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}

std::optional<SimState> Load(const QString &path, QString *error)
{
    // Only a regular file is read: a FIFO under the name would block the start.
    const TReadResult file = ReadRegularFile(path, MaxStateFileSize);
    // Missing and too-large files get fixed messages; other failures pass on the reader's reason.
    if (file.Status != TReadStatus::Ok) {
        if (error)
            *error = file.Status == TReadStatus::Missing    ? QStringLiteral("No such file")
                     : file.Status == TReadStatus::TooLarge ? QStringLiteral("File too large")
                                                            : file.Reason;
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.Data, &parse);
    if (!doc.isObject()) {
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return FromJson(doc.object());
}

} // namespace SimStateFile
