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
//     CalibrationPace = prescribed   prescribed | instruments (written only when instruments)
//
// The file is read strictly: an unknown key, a key given twice or a value not listed makes the whole
// file the defaults, and the reader says which line of which file; a missing file is the defaults. The
// instruments' pace needs the computed levelling on the confirmed settling: a file asking for it without
// them is read as a bad file too.
#include "platform/files/fileio.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tarvo::model {

class RunResults;

// How a closed-loop point reaches its band: 0.1 dB steps, or computed from the measured response.
enum class LevellingMethod { Stepped, Computed };
// How long the run waits after a setting: the prescribed waits, or a setting its driver confirmed plus
// the settle time.
enum class SettlingMethod { Prescribed, Confirmed };
// How long a calibration point waits: the prescribed dwell, or the instruments' pace (the settle time
// after the last confirmed setting, and a point whose first computed level reads in the band accepted on
// that one reading).
enum class CalibrationPace { Prescribed, Instruments };

struct LevellingChoices {
    LevellingMethod levelling = LevellingMethod::Stepped;
    SettlingMethod settling = SettlingMethod::Prescribed;
    // The wait after a confirmed setting, ms; none: each wait keeps its prescribed length.
    std::optional<int> settleMs;
    // A closed loop levels the unmodulated carrier and switches the modulation on for the dwell.
    bool carrierLevelling = false;
    CalibrationPace pace = CalibrationPace::Prescribed;

    // The instruments' pace is taken only on the computed levelling with the confirmed settling.
    bool paceAllowed() const {
        return pace == CalibrationPace::Prescribed ||
               (levelling == LevellingMethod::Computed && settling == SettlingMethod::Confirmed);
    }
    bool instrumentsPace() const { return pace == CalibrationPace::Instruments && paceAllowed(); }
    bool computed() const { return levelling == LevellingMethod::Computed; }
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
// The choices as a report states them, the method a lab names: each choice's label and value,
// ("Levelling", "stepped"), ("Settling", "prescribed"), ("Settle time", "prescribed" or "200 ms"),
// ("Carrier levelling", "off"), and for a calibration ("Calibration pace", "prescribed" or "instruments")
// (a test keeps its dwell whatever the pace). `endedSettleMs`: the settle time the run ended with, when its
// instruments settled slower than set; the settle time is then that one, said lengthened ("6400 ms
// (lengthened from 100 ms: the instruments settled slower)").
using StatedChoice = std::pair<QString, QString>;
// How a run's settling ended: the settle time it ended with, and whether its instruments needed more than
// the longest settle time the program gives (found slower than it; the settle time could not be lengthened).
// The settle time is then stated with that said ("10000 ms (the instruments needed more: 10000 ms is the
// longest settle time the program gives)").
struct SettlingEnded {
    std::optional<int> settleMs;
    bool neededMore = false;
};
std::vector<StatedChoice> levellingStatement(const LevellingChoices& choices, bool calibration,
                                             const SettlingEnded& ended = {});
// The same on one line: "Levelling: stepped; Settling: prescribed; ...".
QString levellingStatementLine(const LevellingChoices& choices, bool calibration);
// The lines a calibration's report gives them after its own: an empty line, "Levelling choices:", then
// TAB "Levelling: stepped" ... a line each.
QStringList levellingReportLines(const LevellingChoices& choices, bool calibration, const SettlingEnded& ended = {});

// The events a run's results keep of its levelling: its choices first ("Levelling", the statement on one
// line), and each time its instruments were found settling slower than the settle time ("Settling",
// "settling slower than set: 100 ms -> 200 ms"; at the longest settle time, which cannot be lengthened,
// "settling slower than 10000 ms, the longest settle time the program gives: the instruments need more").
inline const QString kLevellingEvent = QStringLiteral("Levelling");
inline const QString kSettlingEvent = QStringLiteral("Settling");
QString slowerSettlingText(int fromMs, int toMs);
QString settlingBeyondLongestText(int ms);
// How the settling of the run of these results ended, as its "Settling" events say.
SettlingEnded settlingEndedOf(const RunResults& results);
// The deviations from the prescribed method a run's results show: each choice its levelling event states
// other than the prescribed one ("Levelling: computed", "Calibration pace: instruments" ...), the settle
// time as the run ended with it. None for a run with every choice prescribed, or whose results name none.
QStringList levellingDeviations(const RunResults& results);
// Written whole (a temporary file, then renamed).
bool writeLevellingChoices(const QString& path, const LevellingChoices& choices, files::FileError* err = nullptr);

}  // namespace tarvo::model
