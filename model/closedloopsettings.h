#pragma once
// The radiated closed-loop test (801-3-84: the field levelled on the probe at every frequency, one
// position, no level table), which the radiated window's Setups tab does not offer: a settings file and
// the display file it names, opened with File > Open setting. Every program folder gets the pair: the
// build writes it into its program folder (apps/programfiles), scripts/lay-out-lab.sh lays it out in a
// lab's folder, the simulated bench's lay-out in the demo's.
#include "model/displaysetting.h"
#include "model/testsettings.h"

#include <QString>
#include <QStringList>

namespace tarvo::model {

// The two files, relative to the program folder.
inline const QString ClosedLoopSettingsFile = QStringLiteral("Var/801-3-84.TST");
inline const QString ClosedLoopDisplayFile = QStringLiteral("Var/801-3-84.rid");

// The settings: 80-200 MHz in 5 % steps, 100 ms, 10 V/m within 1 V/m, 80 % AM at 1 kHz, levelled on
// the field probe.
TestSettings closedLoopSettings();
// The display settings: the standard and its one position, the read-outs in V/m, and the instruments by
// name (generator, power meter, field meter; a name left empty takes the first row of its grid).
DisplaySetting closedLoopDisplay(const QStringList& instrumentNames = {});

// Writes both files into the program folder, each whole; false with what failed in `error`.
bool writeClosedLoopSettings(const QString& programFolder, const QStringList& instrumentNames, QString* error);

}  // namespace tarvo::model
