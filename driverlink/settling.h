#pragma once
// Instrument-confirmed settling: a choice beside the prescribed waits ("Settling: prescribed |
// confirmed", off by default). The link waits after a setting so the instrument can settle: 1 s before
// the first levelling tick of a new frequency, 200-300 ms around RF on, 200 ms around the modulation,
// 100 ms before an automotive level, 100 ms before a radiated field reading's reply is taken. A driver
// that confirms each setting once its instrument took it (the maker's generator driver answers after the
// generator's acknowledgement, the SCPI drivers after `*OPC?`) makes most of that time idle. With the
// choice on, and a settle time chosen, a wait after a setting such a driver confirmed lasts only what is
// left of the settle time since that confirmation; any other wait keeps its prescribed length. The
// interlock query keeps its wait whatever the choice, unless a calibration at the instruments' pace
// overlaps it with the settling (DriverLink::setInterlockOverlap).
#include "model/levellingchoices.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarvo::driverlink {

struct Settling {
    model::SettlingMethod method = model::SettlingMethod::Prescribed;
    std::optional<int> settleMs;  // none: every wait keeps its prescribed length

    // The waits follow the confirmations.
    bool onConfirmation() const { return method == model::SettlingMethod::Confirmed && settleMs.has_value(); }
    static Settling of(const model::LevellingChoices& c) { return {c.settling, c.settleMs}; }
};

// A driver that confirms each setting once its instrument has taken it: this program's own drivers
// (the maker's generator driver, the SCPI drivers), whose names carry "Tarvo".
bool driverConfirmsSettings(const QString& driverName);

// When the link's last setting was confirmed, and how long a wait after it lasts.
class SettleClock {
public:
    void setSettling(const Settling& settling);
    const Settling& settling() const { return settling_; }
    bool onConfirmation() const { return settling_.onConfirmation(); }

    // A setting went out, confirmed at `nowMs` by a driver that confirms, or not.
    void noteSetting(bool confirmed, qint64 nowMs);
    // The settle time becomes `ms` (the instruments settle slower than chosen); the last confirmation
    // stands.
    void lengthen(int ms) {
        if (settling_.onConfirmation()) settling_.settleMs = ms;
    }
    // A wait of `prescribedMs` at `nowMs`: the prescribed length, unless the settling is on confirmation
    // and the last setting was confirmed: then what is left of the settle time since (0 once it passed).
    int waitMs(int prescribedMs, qint64 nowMs) const;
    // A timer's interval that stands for such a wait: at least 1 ms (an interval of 0 stops a timer).
    int intervalMs(int prescribedMs, qint64 nowMs) const;
    // The wait before a reply is taken: none when the settling is on confirmation and the driver that
    // answered confirms (its reply is in hand), else the prescribed length.
    int replyWaitMs(int prescribedMs, bool confirmingDriver) const;

private:
    Settling settling_;
    std::optional<qint64> confirmedAtMs_;
};

}  // namespace tarvo::driverlink
