#pragma once
// The global store of the test program: the one home of the process-wide state that the launcher,
// the shared dialogs, the chart, the driver links, the runs and the main windows share.
//
// Every variable is read and written in place by name:   tarvo::store().PauseRequest = kTrue;
// A record is assigned whole by copying it (store().RunSettings = store().RadSettings).
// Flags are 16-bit integers holding -1 (kTrue) or 0 (kFalse); code tests them for non-zero.
// Default member values below are the start values; the launcher's start sets the few that depend on
// the running program (FormWidthCorrection, DebugLogOn, the display records read from their files).
//
// Kept elsewhere and only referenced from here (processstate.h lists every such singleton):
//  - the five instrument collections and the chosen instruments (Generators ... SelCurrentProbe) and
//    DebugLogOn belong to the instrument model (model/), as do the reading texts of the last
//    formatted reading line (model::ReadingTexts()), the level window and the run trace
//    (model::theTrace());
//  - the level tables and calibration vectors are records of StoreRecords (storerecords.h).

#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <vector>

#include "model/app.h"
#include "model/instruments.h"
#include "model/reportruns.h"
#include "model/testmethod.h"
#include "store/storerecords.h"

namespace tarvo {

using Flag = qint16;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline constexpr Flag toFlag(bool b) { return b ? kTrue : kFalse; }
inline constexpr bool isSet(Flag f) { return f != 0; }

// One test frequency of an automotive bulk-current-injection test.
struct BciTestValue {
    float RefFreq = 0;            // MHz; 0 marks a step the sweep did not reach
    float RefCurrent = 0;         // mA
    float RefPower = 0;           // forward power, dBm
    float CwPowerLimit = 0;       // dBm
    float TransferImpedance = 0;  // ohm
    float ReversePower = 0;       // dBm
    float CurrentLimit = 0;       // mA
    float GenLevel = 0;           // dBm
};

// One test frequency of an automotive stripline test.
struct StripTestValue {
    float Freq = 0;      // MHz; 0 marks an empty row
    float GenLevel = 0;  // dBm
    float FwdPower = 0;  // dBm
    float RevPower = 0;  // dBm
    float NetPower = 0;  // dBm
};

// The records (RadSettings, RadDisplay, ...) come from StoreRecords, so they read store().RadSettings.
struct GlobalStore : StoreRecords {
    // ---- the instrument of the grid row last clicked in a main window (the collections and the
    //      chosen instruments Sel* live in the instrument model)
    model::InstrumentPtr GridInstrument;
    qint32 GridInstrKind = 0;

    // ---- files and paths (relative to the program folder in backslash form unless a dialog gave an
    //      absolute one)
    QString RadSettingsFile;
    QString CondSettingsFile;
    QString AutoSettingsFile;
    QString RadDisplayFile = QStringLiteral("\\Var\\RadDisplaySetting.rid");
    QString CondDisplayFile = QStringLiteral("\\Var\\CondDisplaySetting.cid");
    QString AutoDisplayFile = QStringLiteral("\\Var\\AutoDisplaySetting.aid");
    QString SettingsExt;
    QString TableExt;
    QString TestLogFile;  // absolute path of the running test's report in Reports
    // the running test's own results, facts and journal: beside its report, or a run's appended to it
    model::RunFileNames TestRunFiles;
    QString SweepFilePath;
    QString SweepFileTitle;

    // ---- window and display state
    qint16 ActiveModule = 0;  // 0 radiated, 1 conducted, 2 automotive
    Flag MainFormActive = kFalse;
    Flag LoadingSettings = kFalse;
    Flag FillingTableGrid = kFalse;
    Flag ControlsEnabled = kTrue;  // true while the run-control lock is off
    QStringList KeepEnabledNames;
    std::array<QString, 13> ModulationNames{};
    QStringList FoundTables;
    std::array<QString, 10> TraceLabels{};
    qint16 FormWidthCorrection = 0;  // 140 once the launcher has started
    qint32 ChartWidth = 0;
    qint32 ChartHeight = 0;
    qint32 ChartUnitKind = 0;
    float AutoUnitFactor = 0;
    Flag TraceHasLevel = kFalse;
    Flag TraceHasForward = kFalse;
    Flag TraceHasReverse = kFalse;
    Flag TraceHasMonitor = kFalse;
    std::array<bool, 2> CheckToBool{false, true};
    double Ln10 = std::log(10.0);
    Flag ExitAccepted = kFalse;
    // the instrument grids' column-width memories, shared by the three windows: the longest name, bus
    // type and probe-file name written into each kind's grid since the program started (characters)
    std::array<qint16, 5> GridNameLen{};
    std::array<qint16, 3> GridBusTypeLen{};
    qint16 GridCalFileLen = 0;
    // per grid kind, the instrument last chosen by a double click in a main window during this program
    // run (the radiated and automotive windows); "Check Device" acts only on that instrument
    std::array<QString, 5> SelInstrNames{};

    // ---- run state (one test runs at a time)
    qint32 TestMethod = 0;  // a model::TestMethod; decide on testMethod()
    model::TestMethod testMethod() const { return model::TestMethod(TestMethod); }
    void setTestMethod(model::TestMethod m) { TestMethod = qint32(m); }
    Flag AbortRequest = kFalse;
    Flag PauseRequest = kFalse;
    Flag TestPaused = kFalse;
    Flag MeasureActive = kFalse;
    Flag ManualMeasure = kFalse;
    Flag SweepActive = kFalse;
    Flag MakingTable = kFalse;
    Flag MakeTableStart = kFalse;
    Flag MultiScanRunning = kFalse;
    qint16 MultiScanRow = 0;
    Flag SecondSweep = kFalse;
    Flag NewScanRow = kFalse;
    Flag CursorOnTracePoint = kFalse;
    float AutoForwardReading = 0;  // last forward power of the automotive run, dBm
    float AutoReverseReading = 0;  // last reverse power of the automotive run, dBm
    std::vector<BciTestValue> BciTestValues;
    std::vector<StripTestValue> StripTestValues;
    Flag FirstSweepDone = kFalse;
    Flag CurrentProbeRun = kFalse;
    Flag AutoCalSweep = kFalse;  // the automotive table-making sweep is prepared
    qint16 CondCalibrating = 0;
    Flag SatTestRunning = kFalse;
    Flag FwdRevTooLow = kFalse;
    Flag TableChartDrawn = kFalse;
    qint16 CalMeterKind = 0;
    float CurFreq = 0;
    float NextFreq = 0;
    float CurLevel = 0;
    float TableLevel = 0;
    float MeasuredValue = 0;
    float TargetLevel = 0;
    float LastCalLevel = 0;
    qint16 CoarseStep = 0;
    qint16 OvershootCount = 0;
    qint16 PointIndex = 0;
    qint16 TableIndex = 0;
    qint16 LastPointIndex = -1;    // last point a calibration stored (-1: none yet)
    Flag TableCorrected = kFalse;  // a closed-loop sweep changed a level of the table in use
    Flag MeterUnitFault = kFalse;  // a meter reply carried no expected unit
    float PmAttFactor = 0;
    float TestStartTime = 0;       // the test clock's seconds as the test began; elapsed seconds after the end
    float TestStartTimeSaved = 0;  // the start time a run's end kept (a second sweep counts on from it)
    float DwellEndTime = 0;
    qint16 DwellTicks = 0;
    qint16 DwellTicksLeft = 0;
    qint16 LogEventCount = 0;
    QString LogFreqText;
    QString LogLevelText;
    QString RunMsgTitle;
    // "ISO 11452_4" or "ISO 11452_5": the automotive run's message title and the automotive window's exit
    // question, set by the automotive scan-parameter panel (empty before its first refresh)
    QString AutoStandardTitle;

    // ---- driver-link state
    qint16 DdeLinkMode = 0;
    Flag GenDriverOk = kFalse;
    Flag MeterDriverOk = kFalse;
    Flag PmDriverOk = kFalse;
    Flag Pm2DriverOk = kFalse;
    QString MeterReplyText;
    Flag RadInterlockTripped = kFalse;
    Flag CondInterlockTripped = kFalse;
    Flag AutoInterlockTripped = kFalse;
    Flag RadRfState = kFalse;
    Flag CondRfState = kFalse;
    Flag AutoRfState = kFalse;
};

// The one store of the process.
GlobalStore& store();

// Puts every variable back to its start value (a fresh process). resetProcessState() (processstate.h)
// calls it with the resets of every other application-wide singleton.
void resetStore();

// The settings file an application works with: the one opened or saved last, else its default file
// ("\Var\RadDefault.tst"), as an absolute path (the side files beside it hang on it).
QString settingsFileInUse(model::App app);

// What a calibration of the application holds of the lab's settings while it runs (model/labsettings.h):
// the settings files keep the lab's settings, never the calibration's own.
model::LabSettingsHeld& labSettingsHeld(model::App app);

// The modulation names by modulation index that every main window's load puts into ModulationNames.
const std::array<QString, 13>& modulationNameList();

}  // namespace tarvo
