/*
 * Finds the level table that belongs to a test's settings and checks that it fits them. The
 * functions for each application build a rule set and a TableAccess over the caller's table, and
 * findLevelTable does the work for them all: it takes the table the settings name or searches a
 * folder for the single match, reads it, and collects the differences. The caller's table is the
 * shared working record, since each file read overwrites it; after a false result it may hold a
 * table that was not accepted. The settings can change too, even when the result is false.
 */
#include "model/tablesearch.h"

#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::model {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString withoutNuls(QString text) {
    text.remove(QChar(0));
    return text;
}

// A device field names a device unless it is blank or begins with a NUL.
bool holdsDevice(const QString& raw) { return !raw.isEmpty() && raw.at(0) != QChar(0) && !raw.trimmed().isEmpty(); }

// An empty folder stays empty; adding the slash would turn it into the root folder.
QString folderWithSlash(QString folder) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Decides between opening the named table and searching the folder. A name with "NONE" anywhere in
// it, in either case, or an empty one leads to the search. The first character must lie above "0"
// (code 48) and not above NamedCodeUpTo: with a limit of 91 and UpperFirst, "cal4" passes because
// "c" (99) is taken as "C" (67).
bool isNamedTable(const TableSearchRules& rules, const QString& rawName) {
    if (rawName.toUpper().contains(QLatin1String("NONE"))) return false;
    QChar first = rawName.isEmpty() ? QChar(0) : rawName.at(0);
    if (rules.UpperFirst) first = first.toUpper();
    const int code = first.unicode();
    return code > 48 && code <= rules.NamedCodeUpTo;
}

bool sameLimitName(const QString& a, const QString& b) { return withoutNuls(a).trimmed() == withoutNuls(b).trimmed(); }

// A listed table fits the settings: its start is the grid point of the
// settings' start, it reaches their stop, its step is their percent step, and
// its level (or limit name) and device agree.
bool headMatches(const TableSearchRules& rules, const TestSettings& s, const TableHead& h) {
    // The frequencies and the step are compared as exact values, without a tolerance. The table
    // may reach beyond the settings' stop but not end before it.
    if (h.Grid.Start != h.Grid.freqAt(s.StartFreq)) return false;
    if (h.Grid.Stop < s.StopFreq) return false;
    if (h.Grid.Step != s.StepPercent) return false;
    if (rules.MatchBy == TableSearchRules::Match::Level) {
        if (h.TestLevel != s.TestLevel) return false;
    } else if (!sameLimitName(h.LimitName, s.LimitFile.value())) {
        return false;
    }
    // A table that names no device is not ruled out here; the question about it comes later in
    // collectReasons. Case counts in this comparison, while collectReasons ignores it.
    if (rules.MatchDevice && holdsDevice(h.Device) && h.Device.trimmed() != s.DeviceName.value().trimmed())
        return false;
    return true;
}

// The reasons a table does not fit; the start reason comes first, every other
// one after a line break. False when the operator cancelled the device question.
bool collectReasons(const TableSearchRules& rules, TestSettings& s, const TableHead& h, const TableAccess& table,
                    QString& text) {
    const float x = h.Grid.freqAt(s.StartFreq);
    if (s.StartFreq != x && x < h.Grid.Start) text = QStringLiteral("Start is lower than Table");
    // An empty text means that the table fits, so each check adds something only when it fails.
    auto add = [&text](const QString& reason) { text += kCrLf + reason; };
    if (h.Grid.Stop < s.StopFreq) add(rules.StopText);

    switch (rules.Step) {
        case TableSearchRules::StepCheck::None: break;
        case TableSearchRules::StepCheck::PercentOnly:
            if (h.Grid.Step != s.StepPercent) add(QStringLiteral("STEP is different"));
            break;
        case TableSearchRules::StepCheck::ByKind:
            // For a table of another kind only the percent step is compared; the break also passes
            // over the step type and the impedance.
            if (h.Kind != rules.OwnKind) {
                if (h.Grid.Step != s.StepPercent) add(QStringLiteral("STEP is different"));
                break;
            }
            // Step flags compare as flags: -1 and 1 both say "percent".
            if (h.PercentStep != (s.StepInPercent != 0) ||
                (rules.CheckSweepUnit && h.PercentStep != (s.CondStepInPercent != 0))) {
                // Only one of the two step reasons can appear: when one side steps in percent and
                // the other in MHz, comparing the two numbers would say nothing.
                add(QStringLiteral("STEP TYPE is different"));
            } else if (h.Grid.Step != (h.PercentStep ? s.StepPercent : s.StepFreq)) {
                add(QStringLiteral("STEP is different"));
            }
            if (rules.CheckImpedance && (h.EnvImpedance != 0) != (s.EnvImpedance != 0))
                add(QStringLiteral("Environment IMPEDANCE is different"));
            break;
    }

    if (rules.LevelBy == TableSearchRules::Match::Level) {
        if (h.TestLevel != s.TestLevel) add(QStringLiteral("LIMIT is different"));
    } else {
        // The check against the limit in use runs only when the names agree, and only when the
        // caller gave a LimitInUse record.
        if (!sameLimitName(h.LimitName, s.LimitFile.value()))
            add(QStringLiteral("LIMIT is different"));
        else if (rules.LimitInUse && limitNotSaved(h.LimitName, *rules.LimitInUse))
            add(QStringLiteral("LIMIT is different: ") + withoutNuls(h.LimitName).trimmed() +
                QStringLiteral(" in use is not saved"));
        // Both names lose their NULs whether or not they agreed, so the settings and, where
        // setLimitName is given, the table in memory change even if the table is then refused.
        s.LimitFile.set(withoutNuls(s.LimitFile.value()));
        if (table.setLimitName) table.setLimitName(withoutNuls(h.LimitName));
    }

    // A table without a device leaves the decision to the operator. A refusal ends the check at
    // once, and findLevelTable then returns without showing the mismatch box.
    if (rules.AskOrCompareDevice) {
        if (!holdsDevice(h.Device)) {
            if (!askTableWithoutDevice()) return false;
        } else if (h.Device.trimmed().toUpper() != s.DeviceName.value().trimmed().toUpper()) {
            add(QStringLiteral("DEVICE is different"));
        }
    }
    return true;
}

// The table's own values after the reasons, each line ended by a line break.
QString tableValues(const TableSearchRules& rules, const TableHead& h) {
    // The step is given in MHz only for a table of the application's own kind that steps in MHz;
    // otherwise it is shown as a percentage.
    const bool mhzStep = !rules.StepMhzFormat.isEmpty() && h.Kind == rules.OwnKind && !h.PercentStep;
    // The leading break sets the values off from the last reason, which has no break at its end.
    QString t = kCrLf;
    t += QStringLiteral("Start is ") + vb::FormatSingle(h.Grid.Start, rules.StartFormat) + kCrLf;
    t += QStringLiteral("Stop is ") + vb::FormatSingle(h.Grid.Stop, rules.StopFormat) + kCrLf;
    t += QStringLiteral("Step is ") +
         (mhzStep ? vb::FormatSingle(h.Grid.Step, rules.StepMhzFormat) + QStringLiteral("MHz")
                  : vb::FormatSingle(h.Grid.Step, rules.StepPercentFormat) + QStringLiteral("%")) +
         kCrLf;
    t += QStringLiteral("Limit is ") +
         (rules.LimitAsName ? withoutNuls(h.LimitName).trimmed()
                            : vb::FormatSingle(h.TestLevel, QStringLiteral("####0.0 ")) + rules.LimitUnit) +
         kCrLf;
    if (rules.ImpedanceLine) {
        // Only a table of the own kind with a zero impedance flag is shown as 50 ohm; every other
        // one is shown as 150.
        const bool ohm50 = h.Kind == rules.OwnKind && h.EnvImpedance == 0;
        t += QStringLiteral("Env. Imp. is ") + vb::Format(ohm50 ? 50 : 150, QStringLiteral("#00 ")) +
             QStringLiteral("ohm") + kCrLf;
    }
    return t;
}

// The search of the folder: the one listed table that matches, or empty after
// the message that says why there is none.
QString searchFolder(const TableSearchRules& rules, const TestSettings& s, const TableAccess& table) {
    const QStringList files = listTableFiles(rules.SearchFolder, rules.Extension, TableSearchMaxFiles);
    // listTableFiles returns at most one name more than the limit, so a longer list means too many
    // files and nothing is read.
    if (files.size() > TableSearchMaxFiles) {
        showTooManyTables();
        return QString();
    }
    int matches = 0;
    QString found;
    for (const QString& name : files) {
        // Each candidate is read into the caller's table, replacing the one before. A file that
        // cannot be read is passed over and does not end the search.
        if (!table.read(rules.SearchFolder, name)) continue;
        if (!headMatches(rules, s, table.head())) continue;
        // The loop goes on after the first match, since a second one makes the choice ambiguous
        // and the message gives the full count.
        ++matches;
        found = name;
    }
    if (matches == 0) {
        showTableSearchFailure(rules.NoMatchText);
        return QString();
    }
    if (matches > 1) {
        showTableSearchFailure(QStringLiteral("More than 1 table(") + vb::Str(matches) +
                               QStringLiteral(") with matching ") + rules.SeveralWord + QStringLiteral(" were found") +
                               rules.SeveralBreak + QStringLiteral("You must load the one you want first"));
        return QString();
    }
    return found;
}

// A multi-scan run takes its rows' tables from the folder the multi-scan dialog lists them in.
TableSearchRules withRowFolder(TableSearchRules r, const TestSettings& s) {
    // This replaces both folders, so the rule functions call it last, after setting their own.
    if (s.MultiScan) r.NamedFolder = r.SearchFolder = multiScanTableFolder();
    return r;
}

}  // namespace

QString multiScanTableFolder() { return defaultTablePath(); }

// Device, LimitName and EnvImpedance are not filled from a radiated table and stay at the defaults
// of TableHead.
TableHead headOf(const RadTable& t) {
    TableHead h;
    h.Grid = gridOf(t);
    h.TestLevel = t.Level;
    h.Kind = t.Kind.value();
    h.PercentStep = t.StepInPercent != 0;
    return h;
}

TableHead headOf(const CondTable& t) {
    TableHead h;
    h.Grid = gridOf(t);
    h.TestLevel = t.TestLevel;
    h.Kind = t.Kind.value();
    h.PercentStep = t.StepType != 0;
    h.EnvImpedance = t.EnvImpedance;
    h.Device = t.Device.value();
    return h;
}

// Kind and PercentStep are not filled. The step checks autoTableRules chooses, None and
// PercentOnly, do not look at them.
TableHead headOf(const AutoTable& t) {
    TableHead h;
    h.Grid = gridOf(t);
    h.TestLevel = t.TestLevel;
    h.Device = t.Device.value();
    h.LimitName = t.LimitName.value();
    return h;
}

QStringList listTableFiles(const QString& folder, const QString& extension, int limit) {
    QDir dir(files::resolveNoCase(folder));
    // Name filters ignore case unless QDir::CaseSensitive is set, so "*.FAC" also lists
    // "cal4.fac".
    dir.setNameFilters({QStringLiteral("*.") + extension});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names = dir.entryList();
    // The one name beyond the limit is kept on purpose: with a limit of 10, a folder of 50 tables
    // returns 11 names, and the caller sees that there were too many.
    if (names.size() > limit + 1) names = names.mid(0, limit + 1);
    return names;
}

bool findLevelTable(const TableSearchRules& rules, TestSettings& s, const TableAccess& table) {
    const QString rawName = s.TableName.value();
    // The decision uses the name before trimming: one with a leading blank (code 32) counts as
    // unnamed and starts the search, although its trimmed form might pass.
    const bool named = isNamedTable(rules, rawName);
    if (rules.TrimStoredName) s.TableName.set(s.TableName.trimmed());

    QString folder, name;
    if (named) {
        folder = folderWithSlash(rules.NamedFolder);
        if (!tableFolderThere(folder)) return false;
        // The name may still carry NULs or outer blanks; takeTableFile drops them when it forms
        // the readings.
        name = s.TableName.value();
    } else {
        folder = folderWithSlash(rules.SearchFolder);
        if (!tableFolderThere(folder)) return false;
        name = searchFolder(rules, s, table);
        if (name.isEmpty()) return false;
    }
    // the table's file by its name, as the settings keep it: a name matching two files takes neither
    const TableFile file = takeTableFile(folder, name, rules.Extension);
    // An empty path means that the name matched two or more files, which the operator has already
    // been told.
    if (file.path.isEmpty()) return false;
    const QString fileName = file.fileName();

    const QString path = folder + fileName;
    const QString shown = rules.TitleWithPath ? path : fileName;
    // takeTableFile also returns a path for a file that is not there, so its presence is tested
    // separately.
    if (!QFileInfo(files::resolveNoCase(path)).isFile()) {
        showTableNotFound(shown);
        return false;
    }
    // This read is needed after a search as well: the table then holds the last candidate read,
    // which need not be the match.
    if (!table.read(folder, fileName)) return false;

    // The head is a copy, so cleaning the limit name in collectReasons does not alter the values
    // shown below.
    const TableHead h = table.head();
    QString reasons;
    if (!collectReasons(rules, s, h, table, reasons)) return false;
    if (reasons.isEmpty()) {
        // The name is stored without its extension, "CAL4.FCT" as "CAL4". After a search the
        // settings thus name the table that was found.
        if (rules.StoreName) s.TableName.set(tableNameOf(fileName, rules.Extension));
        return true;
    }
    showTableMismatch(shown, reasons + tableValues(rules, h));
    return false;
}

// ---- the three applications ---------------------------------------------------------------

TableSearchRules radTableRules(const TestSettings& s) {
    TableSearchRules r;
    r.Extension = RadTableExt;
    // A named table comes from the settings' own table folder, but the search runs in the default
    // one; the conducted and automotive rules use one folder for both.
    r.NamedFolder = tableFolderOf(s);
    r.SearchFolder = defaultTablePath();
    r.MatchBy = TableSearchRules::Match::Level;
    r.Step = TableSearchRules::StepCheck::ByKind;
    r.OwnKind = QStringLiteral("RAD");
    r.StopText = QStringLiteral("Stop is higher than Table");
    r.NoMatchText = QStringLiteral("NO tables with matching paras found");
    r.SeveralWord = QStringLiteral("ChkParas");
    r.SeveralBreak = QStringLiteral("\r");
    r.TitleWithPath = true;
    r.StartFormat = r.StopFormat = QStringLiteral("####0.000 MHz");
    r.StepMhzFormat = QStringLiteral("####0.000 ");
    r.StepPercentFormat = QStringLiteral("####0.0 ");
    r.LimitUnit = QStringLiteral("V/m");
    return withRowFolder(r, s);
}

TableSearchRules condTableRules(const TestSettings& s) {
    TableSearchRules r;
    r.Extension = CondTableExt;
    r.NamedCodeUpTo = 91;
    r.UpperFirst = true;
    r.TrimStoredName = true;
    r.NamedFolder = r.SearchFolder = tableFolderOf(s);
    // MatchDevice filters the candidates of a folder search, while AskOrCompareDevice below acts
    // on the table finally chosen.
    r.MatchDevice = true;
    r.Step = TableSearchRules::StepCheck::ByKind;
    r.OwnKind = QStringLiteral("CND");
    r.CheckImpedance = true;
    r.CheckSweepUnit = true;
    r.AskOrCompareDevice = true;
    r.StopText = QStringLiteral("STOP is higher than TABLECOND");
    r.NoMatchText = QStringLiteral("NO tables with matching PARAs found");
    r.SeveralWord = QStringLiteral("PARAs");
    r.SeveralBreak = kCrLf;
    r.StartFormat = r.StopFormat = QStringLiteral("####0.000 MHz");
    r.StepMhzFormat = QStringLiteral("####0.000 ");
    r.StepPercentFormat = QStringLiteral("####0.0 ");
    r.LimitUnit = QStringLiteral("V");
    r.ImpedanceLine = true;
    r.StoreName = true;
    return withRowFolder(r, s);
}

TableSearchRules autoTableRules(const TestSettings& autoSettings, const QString& tableExt, qint32 testMethod,
                                qint16 striplineMode, bool rowCheck) {
    TableSearchRules r;
    r.Extension = tableExt;
    r.NamedCodeUpTo = 91;
    r.UpperFirst = !rowCheck;
    r.NamedFolder = r.SearchFolder = tableFolderOf(autoSettings);
    // MatchBy decides which tables a folder search accepts and depends on testMethod; LevelBy
    // below governs the final check and depends on rowCheck and striplineMode.
    r.MatchBy = testMethod == 5 ? TableSearchRules::Match::Level : TableSearchRules::Match::LimitName;
    r.MatchDevice = true;
    // A row check compares the percent step and the level, and looks at the device only when
    // striplineMode is 0. The other use leaves the step out and compares the level or the limit
    // name according to striplineMode.
    if (rowCheck) {
        r.Step = TableSearchRules::StepCheck::PercentOnly;
        r.LevelBy = TableSearchRules::Match::Level;
        r.AskOrCompareDevice = striplineMode == 0;
    } else {
        r.Step = TableSearchRules::StepCheck::None;
        r.LevelBy = striplineMode != 0 ? TableSearchRules::Match::Level : TableSearchRules::Match::LimitName;
        r.AskOrCompareDevice = true;
        // The mismatch box then shows the limit by name, the same value that LevelBy compared.
        r.LimitAsName = striplineMode == 0;
    }
    r.StopText = QStringLiteral("STOP is higher than TABLEAuto");
    r.NoMatchText = QStringLiteral("NO tables with matching PARAs found");
    r.SeveralWord = QStringLiteral("PARAs");
    r.SeveralBreak = kCrLf;
    r.StartFormat = QStringLiteral("#####.0000 MHz");
    r.StopFormat = QStringLiteral("#####.00 MHz");
    r.StepPercentFormat = QStringLiteral("#####.00 ");
    r.LimitUnit = QStringLiteral("V");
    r.StoreName = true;
    return withRowFolder(r, autoSettings);
}

namespace {

// The table is captured by reference, so it must outlive the returned TableAccess. head() reports
// whatever the latest read() left in it.
template <class T, class Read>
TableAccess accessTo(T& table, Read read) {
    TableAccess a;
    a.read = [&table, read](const QString& folder, const QString& name) { return read(folder, name, table); };
    a.head = [&table] { return headOf(table); };
    return a;
}

TableAccess autoAccess(AutoTable& table) {
    TableAccess a = accessTo(table, AutoReadTableFile);
    // This changes the table in memory only; the file keeps its name field as it is.
    a.setLimitName = [&table](const QString& name) { table.LimitName.set(name); };
    return a;
}

// Gives the radiated reader, which takes one path, the folder-and-name form accessTo expects. The
// slash is added here because searchFolder passes the rules' folder as it stands.
bool readRadTable(const QString& folder, const QString& name, RadTable& t) {
    return RadReadTableFile(folderWithSlash(folder) + name, t);
}

}  // namespace

bool FindCalTable(TestSettings& s, RadTable& table) {
    return findLevelTable(radTableRules(s), s, accessTo(table, readRadTable));
}

bool FindCwCalTable(const TestSettings& row, RadTable& table) {
    // The search works on a copy, so the names findLevelTable may store or clean do not reach the
    // row. Start and stop both become the CW frequency: for 100 MHz the table has to cover just
    // that point.
    TestSettings rec = row;
    rec.StartFreq = rec.StopFreq = row.CWFreq;
    TableSearchRules rules = radTableRules(rec);
    rules.Step = TableSearchRules::StepCheck::None;  // a CW row has no step
    return findLevelTable(rules, rec, accessTo(table, readRadTable));
}

bool CondFindMatchingTable(TestSettings& s, CondTable& table) {
    return findLevelTable(condTableRules(s), s, accessTo(table, CondReadTableFile));
}

bool CondFindCwTable(const TestSettings& row, CondTable& table) {
    TestSettings rec = row;
    rec.StartFreq = rec.StopFreq = row.CWFreq;
    TableSearchRules rules = condTableRules(rec);
    // Without the ByKind check the impedance is not compared for a CW row either.
    rules.Step = TableSearchRules::StepCheck::None;  // a CW row has no step
    rules.CheckSweepUnit = false;
    return findLevelTable(rules, rec, accessTo(table, CondReadTableFile));
}

bool AutoFindMatchingTable(TestSettings& s, AutoTable& table, const QString& tableExt, qint32 testMethod,
                           qint16 striplineMode, const LimitRecord* limitInUse) {
    TableSearchRules rules = autoTableRules(s, tableExt, testMethod, striplineMode, false);
    // The record is consulted only when limits are compared by name, that is with striplineMode 0;
    // a null pointer leaves that check out.
    rules.LimitInUse = limitInUse;
    return findLevelTable(rules, s, autoAccess(table));
}

bool CheckTableParams(TestSettings& row, const TestSettings& autoSettings, AutoTable& table, const QString& tableExt,
                      qint32 testMethod, qint16 striplineMode) {
    // The folder and the multi-scan switch come from autoSettings, while the values compared, and
    // the table name stored on success, are those of the row.
    return findLevelTable(autoTableRules(autoSettings, tableExt, testMethod, striplineMode, true), row,
                          autoAccess(table));
}

}  // namespace tarvo::model
