#pragma once
// Finding the level table a test takes its levels from: a named table is read
// and checked against the settings; with no name, the table folder is searched
// for the one table whose head matches, which is then checked and read in the
// folder searched. One procedure serves the three applications; their
// differences are the data of TableSearchRules.
//
// The caller shows the wait cursor around a search.
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/testsettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo::model {

// A folder may hold at most this many table files for a search.
constexpr int TableSearchMaxFiles = 98;

// The head of a level table as the search compares it.
struct TableHead {
    TableGrid Grid;
    float TestLevel = 0;
    QString Kind;             // "RAD", "CND"; empty for automotive tables
    bool PercentStep = true;  // StepInPercent / StepType set
    qint16 EnvImpedance = 0;
    QString Device;     // raw field
    QString LimitName;  // raw field (automotive)
};

TableHead headOf(const RadTable& table);
TableHead headOf(const CondTable& table);
TableHead headOf(const AutoTable& table);

struct TableSearchRules {
    QString Extension;  // "FAC", "FCT", "A4T", "A5T"

    // A name is taken as a file when it holds no "NONE" and the code of its
    // first character (upper-cased when UpperFirst) is above 48 and at most
    // NamedCodeUpTo.
    int NamedCodeUpTo = 0xFFFF;
    bool UpperFirst = false;
    bool TrimStoredName = false;  // the settings' table name is trimmed first

    QString NamedFolder;   // where a named table is read
    QString SearchFolder;  // listed by a search, and where a found table is read

    // Matching a listed table (start on its grid, stop, step in percent always).
    enum class Match { Level, LimitName } MatchBy = Match::Level;
    bool MatchDevice = false;  // a table holding a device must name the set-up's

    // Checks of the table to take, in this order: start, stop, step, level, device.
    enum class StepCheck { None, PercentOnly, ByKind } Step = StepCheck::ByKind;
    QString OwnKind;              // the application's kind ("RAD", "CND") for ByKind
    bool CheckImpedance = false;  // ByKind, own kind: the environment impedance
    // ByKind, own kind: the table must also step in the unit the sweep steps in (the conducted percent
    // flag), since the sweep takes one table point per step.
    bool CheckSweepUnit = false;
    Match LevelBy = Match::Level;  // LimitName: the limit names (NULs dropped, trimmed)
    // LimitName: the automotive current limit in use; a table that names it is also refused when the limit
    // in use is not the one its name stands for (applied and not saved: another current than the table's).
    const LimitRecord* LimitInUse = nullptr;
    bool AskOrCompareDevice = false;

    // Texts.
    QString StopText;            // "Stop is higher than Table" ...
    QString NoMatchText;         // "NO tables with matching paras found" ...
    QString SeveralWord;         // "ChkParas", "PARAs"
    QString SeveralBreak;        // between the two lines of the several-matches text
    bool TitleWithPath = false;  // box titles name the path, else the file name

    // The table's values after the reasons.
    QString StartFormat, StopFormat;  // "####0.000 MHz" ...
    QString StepMhzFormat;            // own kind stepping in MHz; empty: never
    QString StepPercentFormat;        // "####0.0 "
    QString LimitUnit;                // "V/m", "V"
    bool LimitAsName = false;         // "Limit is " + the table's limit name
    bool ImpedanceLine = false;       // "Env. Imp. is ..."

    bool StoreName = false;  // success: TableName = the file name without extension
};

// The record the search reads each table into (the application's table in
// use) and the reading of one file into it.
struct TableAccess {
    // Reads folder + file name into the record; false (after the reader's
    // message) when it cannot be read whole.
    std::function<bool(const QString& folder, const QString& fileName)> read;
    std::function<TableHead()> head;
    // Stores the limit name (NULs dropped) back into the record; may be empty.
    std::function<void(const QString&)> setLimitName;
};

// The shared procedure: true when a fitting table is in the record. The
// settings' TableName is trimmed (TrimStoredName) and, after success with
// StoreName, holds the table's file name without extension; with LevelBy
// LimitName the NUL-free limit names are stored back into both records.
bool findLevelTable(const TableSearchRules& rules, TestSettings& settings, const TableAccess& table);

// The folder of the multi-scan rows' level tables: the multi-scan dialogs list it for a row's choice and
// every run reads a row's table there, named or searched, whatever table folder the settings name (the
// program's Calibrations folder, where the rows' names have always been chosen). A row whose table is not
// there is not found; no table of its name is taken from another folder.
QString multiScanTableFolder();

// The rules of each application; a multi-scan run's rules read from multiScanTableFolder().
TableSearchRules radTableRules(const TestSettings& radSettings);
TableSearchRules condTableRules(const TestSettings& condSettings);
// `tableExt` "A4T" or "A5T"; `rowCheck`: the multi-scan row form.
TableSearchRules autoTableRules(const TestSettings& autoSettings, const QString& tableExt, qint32 testMethod,
                                qint16 striplineMode, bool rowCheck);

// The radiated table of a settings record (RadSettings, or a multi-scan row
// built from it) into `table` (RadTableData).
bool FindCalTable(TestSettings& settings, RadTable& table);
// The table of a CW multi-scan row (its own name, level and CW frequency): as FindCalTable for a
// scan over the CW frequency alone, without the step check.
bool FindCwCalTable(const TestSettings& row, RadTable& table);
// The conducted table of CondSettings into CondTableData.
bool CondFindMatchingTable(TestSettings& condSettings, CondTable& table);
// The table of a conducted CW multi-scan row (its own name, level and CW frequency; its start and stop
// are unset): as CondFindMatchingTable for a scan over the CW frequency alone, without the step checks.
bool CondFindCwTable(const TestSettings& row, CondTable& table);
// The automotive table of AutoSettings into AutoTableData. `testMethod` 5 is
// the stripline test; `striplineMode` is the display record's method option. `limitInUse`: the current
// limit the test runs with (LimitData), held against the limit the table names.
bool AutoFindMatchingTable(TestSettings& autoSettings, AutoTable& table, const QString& tableExt, qint32 testMethod,
                           qint16 striplineMode, const LimitRecord* limitInUse = nullptr);
// The table of one automotive multi-scan row (a settings record of its own),
// searched in AutoSettings' table folder.
bool CheckTableParams(TestSettings& row, const TestSettings& autoSettings, AutoTable& table, const QString& tableExt,
                      qint32 testMethod, qint16 striplineMode);

// The table files of a folder matching "*." + extension (without case), in
// name order; at most `limit` + 1 names are gathered.
QStringList listTableFiles(const QString& folder, const QString& extension, int limit);

}  // namespace tarvo::model
