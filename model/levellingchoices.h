#pragma once
// The levelling choices of an application, kept in a small text file beside its settings file (the
// settings record keeps every one of its bytes): "RadDefault.tst" has "RadDefault.tst.levelling". Each
// choice is off by default, and with all of them off every run levels and waits exactly as before.
//
//     ; Tarvo Fendra levelling choices
//     Levelling = stepped            stepped | computed
//     Settling = prescribed          prescribed | confirmed
//     SettleTime = prescribed        prescribed | 0..10000 (ms after a confirmed setting)
//     CarrierLevelling = off         off | on
//
// The file is read strictly: an unknown key, a key given twice or a value not listed makes the whole
// file the defaults, and the reader says which line of which file; a missing file is the defaults.
#include "platform/files/fileio.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::model {

// How a closed-loop point reaches its band: 0.1 dB steps, or computed from the measured response.
enum class LevellingMethod { Stepped, Computed };
// How long the run waits after a setting: the prescribed waits, or a setting its driver confirmed plus
// the settle time.
enum class SettlingMethod { Prescribed, Confirmed };

struct LevellingChoices {
    LevellingMethod levelling = LevellingMethod::Stepped;
    SettlingMethod settling = SettlingMethod::Prescribed;
    // The wait after a confirmed setting, ms; none: each wait keeps its prescribed length.
    std::optional<int> settleMs;
    // A closed loop levels the unmodulated carrier and switches the modulation on for the dwell.
    bool carrierLevelling = false;

    bool allOff() const { return *this == LevellingChoices{}; }
    bool operator==(const LevellingChoices&) const = default;

    static constexpr int MostSettleMs = 10000;
};

// The file of choices beside a settings file.
QString levellingChoicesPath(const QString& settingsPath);

struct ChoicesRead {
    LevellingChoices choices;
    QString problem;  // empty when the file was taken or is absent; else what is wrong, the defaults taken
};
ChoicesRead readLevellingChoices(const QString& path);
// The text of a file (Windows-1252 lines); `source` names it in a problem.
ChoicesRead parseLevellingChoices(const QStringList& lines, const QString& source);

QStringList levellingChoicesLines(const LevellingChoices& choices);
// Written whole (a temporary file, then renamed).
bool writeLevellingChoices(const QString& path, const LevellingChoices& choices, files::FileError* err = nullptr);

}  // namespace tarvo::model
