#pragma once
// The lab's settings while a calibration runs. A calibration changes some of its application's settings
// for its own sweep only: the name of the table it is to make (from its start, before that table exists),
// no modulation, no CW and no multi-scan. Those changes are the calibration's own, never the lab's: while it
// runs, the lab's values are held here, every settings file written meanwhile keeps them (lab(): the default
// pair its START writes, a Save), so a program killed mid-calibration starts again on the lab's settings;
// and whatever ends the calibration gives them back, with the table it made in place of the one named
// before once that table is written.
//
//   held.hold(settings);                      // the calibration's start, before it changes any of them
//   writeSettingsFile(path, held.lab(settings));
//   held.tableIs(settings, "Cal 3");          // its table written (or "None": none in use)
//   held.giveBack(settings);                  // whatever ended it
//
// A calibration that makes its table after its run has ended (its sweep finished; an abort whose RF off
// may meet a fault, whose end then comes first) keeps the table it is making named meanwhile:
//
//   held.keepTableForItsMaking();  ... the run's end: held.giveBack(settings) ... the table ...
//   held.endTableMaking(settings);
//
// runcore/labsettings.h is the runs' way in.
#include "model/testsettings.h"

#include <QString>

#include <optional>

namespace tarvo::model {

class LabSettingsHeld {
public:
    // The lab's values of what a calibration changes for its sweep, taken from `s` before it changes any.
    void hold(const TestSettings& s);
    // Something is held: a calibration runs (or makes its table).
    bool holds() const { return tableName_.has_value() || sweep_.has_value(); }
    // `live` as a settings file keeps it: the lab's values held in place of the calibration's own.
    TestSettings lab(const TestSettings& live) const;
    // The table the calibration made is the lab's from now on (`name`; "None": no table in use): `s` names
    // it, and so do the settings held.
    void tableIs(TestSettings& s, const QString& name);
    // The calibration's table is made after its run may have ended: the run's end gives back the
    // modulation, CW and multi-scan, and the table being made stays named until endTableMaking.
    void keepTableForItsMaking() { tableMaking_ = true; }
    // Whatever ended the calibration: `s` takes the lab's values back (the table named, unless its table is
    // being made) and they are no longer held. False when nothing was given back.
    bool giveBack(TestSettings& s);
    // The table making is over (the table made or not): what is still held comes back.
    void endTableMaking(TestSettings& s);

private:
    // The modulation, CW and multi-scan of the lab's settings.
    struct Sweep {
        qint16 modIndex = 0;
        qint16 cwOn = 0;
        qint16 multiScan = 0;
    };
    std::optional<Text<50>> tableName_;  // the table the lab's settings name
    std::optional<Sweep> sweep_;
    bool tableMaking_ = false;
};

}  // namespace tarvo::model
