#pragma once
#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>

// Everything the simulated door station remembers. Texts are 8-bit strings as
// they travel on the bus. Voltages are the 10-bit raw readings the device sends.

struct SimMonitor {
    bool online = false;
    int standbyRaw = 0; // 10-bit raw readings reported by 0x97
    int workRaw = 0;
    bool operator==(const SimMonitor &) const = default;
};

struct SimCallEntry {
    QByteArray userCode;
    int roomAddr = 0;
    bool operator==(const SimCallEntry &) const = default;
};

// One slot of the card memory. The device reuses slots, so deleted cards
// leave holes that the PC must skip when it reads the memory page by page.
struct SimCardSlot {
    enum Use { Unused, Used, Deleted };
    Use use = Unused;
    uint32_t card = 0;
    int userCode = 0;
    bool operator==(const SimCardSlot &) const = default;
};

// Clock as last set by the PC with 0x40 (seconds are not sent).
struct SimClock {
    bool set = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, dayOfWeek = 0;
    bool operator==(const SimClock &) const = default;
};

struct SimState {
    static constexpr int CardSlots = 1000;
    static constexpr int CardsPerPage = 15;
    static constexpr int NameEntries = 32;
    static constexpr int Monitors = 32;

    // Identity and supply voltages (0x31, 0x37)
    QByteArray model = "KSV50";
    QByteArray hdVersion = "KSV50-HW-1.2";
    QByteArray softVersion = "V2.05";
    QByteArray serial = "1203000123"; // 10 digits
    char paramVer31 = '1';            // '1': the reply carries voltages and ring count
    int standbyRaw = 384;             // 15.09 V
    int workRaw = 320;                // 14.21 V

    // Basic parameters (0x30, 0x31)
    int monTime = 30, cameraSwitchTime = 30, waitTime = 30, talkTime = 60;
    int unlockTime = 3, monSpeak = 0, monUnlock = 0, unlockRelay = 0, ringNum = 1;

    // Advanced parameters and counters (0x39, 0x40)
    int cardMemory = 0, doorplateMode = 0, dsimTalking = 0, dsntTalking = 0;
    int toneSelect = 1, toneVolume = 8, dateMode = 0, timeMode = 0;
    int nameListDisplayMode = 0, workingMode = 0, displayMode = 0;
    int mrAddr = 0, language = 0, roomTableMode = 0;
    QByteArray unlockCode1 = "1234", unlockCode2 = "5678", inputMode = "00000000";
    int totalCallCount = 0, succCallCount = 0, unlockCount = 0;
    SimClock clock;

    // Tags, map record and name list (0x33 .. 0x36). Entry n belongs to
    // address n, entry 0 to address 32; an empty text means no entry.
    QByteArray projectName = "Project";
    QByteArray deviceName = "Door 1";
    QByteArray mapType = "0000000000";
    QByteArray mapText = QByteArray(34, char(0xFF));
    std::array<QByteArray, NameEntries> names;

    // Call table (0x82 .. 0x85)
    QList<SimCallEntry> callTable;

    // Indoor monitors by address - 1 (0x95 .. 0x97)
    std::array<SimMonitor, Monitors> monitors;

    // Access control (0xC0 .. 0xC9)
    bool accessSupport = true;
    QList<SimCardSlot> cardSlots = QList<SimCardSlot>(CardSlots);
    uint32_t masterAdd = 16777215;
    uint32_t masterDel = 16777215;
    uint32_t lastScanned = 16777215; // empty: no card held to the reader

    // Bus trace: one record every traceIntervalMs while the trace runs; 0 sends
    // them back to back, each as soon as the one before has left the line
    int traceIntervalMs = 200;

    // A door station as it leaves the factory, with a few monitors online.
    static SimState Defaults();

    int cardCount() const;
    // Slot of a card in use, or -1.
    int findCard(uint32_t card) const;

    bool operator==(const SimState &) const = default;
};
