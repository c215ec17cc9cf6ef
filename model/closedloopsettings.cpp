/*
 * Composes the settings and display records of the closed-loop radiated test from the radiated
 * defaults, and writes them as a pair of files under the program folder.
 */
#include "model/closedloopsettings.h"

#include "model/recordio.h"

#include <QDir>

namespace tarvo::model {

TestSettings closedLoopSettings() {
    TestSettings s;
    // the table folder is settled to the program folder's Calibrations when the file is opened
    setDefaultSettings(App::Radiated, s, QStringLiteral("\\Var\\801-3-84.rid"), QString());
    // These assignments follow setDefaultSettings so that they replace its values.
    s.StandardName.set(QStringLiteral("801-03-84"));
    s.StandardMode = 0;  // closed loop on the probe, no table
    s.Positions = 1;
    s.StartFreq = 80;
    s.StopFreq = 200;
    s.StepInPercent = -1;
    s.StepPercent = 5;
    s.Dwell = 100;
    s.TestLevel = 10;
    s.Toller = 1;
    s.ModIndex = 1;  // "Int AM 1kHz"
    s.Depth = 80;
    s.MeterKind = 0;  // the field probe
    return s;
}

DisplaySetting closedLoopDisplay(const QStringList& instrumentNames) {
    DisplaySetting d = defaultDisplaySetting(App::Radiated);
    d.MethodOption = 3;  // 801-3-84
    d.PresetOption = 4;  // one point
    d.VmUnitSelected = -1;
    for (std::size_t kind = 0; kind < d.RadGridNames.size(); ++kind) {
        d.RadGridRows[kind] = 1;
        // value() gives an empty string past the end of the list, so a short or empty list of
        // names is accepted.
        d.RadGridNames[kind].set(instrumentNames.value(qsizetype(kind)));
    }
    return d;
}

bool writeClosedLoopSettings(const QString& programFolder, const QStringList& instrumentNames, QString* error) {
    const QDir folder(programFolder);
    const QString settings = folder.filePath(ClosedLoopSettingsFile);
    files::FileError err;
    // The chain stops at the first failure: the folder must exist before either file, and the
    // settings file is written only once the display file it names is in place.
    if (!files::makeFolder(folder.filePath(QStringLiteral("Var")), &err) ||
        !writeRecordFile(folder.filePath(ClosedLoopDisplayFile), closedLoopDisplay(instrumentNames), &err) ||
        !writeSettingsFile(settings, closedLoopSettings(), &err)) {
        if (error) *error = settings + QStringLiteral(": ") + err.text();
        return false;
    }
    return true;
}

}  // namespace tarvo::model
