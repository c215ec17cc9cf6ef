/*
 * Fills the caller's settings from a file or from defaults, and builds the texts and colours that
 * show a radiated table and a multi-scan set-up. LoadDefaultSettings and LoadTestSettings call
 * each other: the defaults try the default file, and a file that fails leads back to the defaults.
 * The second pass asks for Rewrite or MemoryOnly, neither of which reads a file, so the exchange
 * ends there. The context is passed as const, yet the settings and display it refers to are
 * changed.
 */
#include "model/settingsload.h"

#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::model {

namespace {

const QString kCorrupt = QStringLiteral("File panel corrupt!");
const QString kDefaultWillBeSet = QStringLiteral("Default will be set");

// The corrupt-file text of each reader.
QString corruptDefaultsText(App app) {
    if (app == App::Radiated) return kCorrupt + QLatin1Char('\r') + kDefaultWillBeSet + QLatin1Char('\r');
    return kCorrupt + QStringLiteral("\r\n") + kDefaultWillBeSet;
}

QString defaultFilePath(App app) { return files::programPath(defaultSettingsFile(app)); }

// Names under the program folder are found without case, so two spellings of
// one path are the same file.
bool samePath(const QString& a, const QString& b) {
    // Both paths are made absolute and cleaned first, so a relative path or one with ".." still
    // matches its full form.
    const QString ca = QDir::cleanPath(QFileInfo(files::resolveNoCase(a)).absoluteFilePath());
    const QString cb = QDir::cleanPath(QFileInfo(files::resolveNoCase(b)).absoluteFilePath());
    return QString::compare(ca, cb, Qt::CaseInsensitive) == 0;
}

void setGridFlags(qint16* flags, int count, int onCount) {
    // The first onCount flags are set and the rest cleared: 5 and 2 give 1, 1, 0, 0, 0. The array
    // must hold at least count entries.
    for (int i = 0; i < count; ++i) flags[i] = i < onCount ? 1 : 0;
}

void setDisplayDefaults(App app, DisplaySetting& d) {
    switch (app) {
        case App::Radiated:
            // The eight component flags: the three radiated rows, then five more.
            setGridFlags(d.RadGridRows.data(), 3, 3);
            setGridFlags(d.CondGridRows.data(), 5, 2);
            break;
        case App::Conducted:
            d.EnvImpOption = -1;
            setGridFlags(d.CondGridRows.data(), 5, 2);
            break;
        case App::Automotive:
            d.EnvImpOption = 0;
            setGridFlags(d.AutoGridRows.data(), 5, 2);
            // Entry 0, the one AutoSettingsSummary shows, is not touched by this loop.
            for (int row = 1; row <= 7; ++row) d.MsLimitFile[row].set(QString());
            break;
    }
}

void writeDefaultFile(const QString& path, const TestSettings& s) {
    files::FileError err;
    // A failed write is shown but not returned: the defaults stay in force in memory.
    if (!writeSettingsFile(path, s, &err)) showFileFailure(err, path);
}

// The defaults that follow a file that could not be taken: the default file is
// only rewritten when it is that file.
SettingsLoad defaultsAfterFailure(const SettingsContext& c, const QString& failedPath) {
    // LoadIfPresent must not be passed here: it would read the failed default file again, and the
    // two loaders would call each other without end.
    return LoadDefaultSettings(
        c, samePath(failedPath, defaultFilePath(c.app)) ? DefaultsFile::Rewrite : DefaultsFile::MemoryOnly);
}

}  // namespace

SettingsLoad LoadDefaultSettings(const SettingsContext& c, DefaultsFile use) {
    // The defaults are set before any file is read, so they stand when the file is refused, and
    // the display defaults apply even when it is taken.
    setDefaultSettings(c.app, c.settings, c.displayFile, defaultTablePath());
    setDisplayDefaults(c.app, c.display);
    const QString path = defaultFilePath(c.app);
    const bool present = QFileInfo(path).isFile();

    SettingsLoad r;
    if (use == DefaultsFile::LoadIfPresent && present) {
        r = LoadTestSettings(c, path);
        // A radiated default file of the wrong length comes back not taken and is not rewritten;
        // the defaults set at the top are then the ones in use.
        r.DefaultsSet = !r.FileTaken;
    } else {
        r.DefaultsSet = true;
        // MemoryOnly leaves the disk as it is, so a failure of some other settings file cannot
        // overwrite the user's default file.
        if (use == DefaultsFile::Rewrite || (use == DefaultsFile::LoadIfPresent && !present))
            writeDefaultFile(path, c.settings);
    }
    r.SettingsFile = path;
    // This comes after the write, so a default file written above holds these two fields as
    // setDefaultSettings left them. A file that LoadTestSettings takes when called directly keeps
    // its own values.
    if (c.app != App::Radiated) {
        // Conducted and automotive tests always take their levels from a table
        // and step in percent after the defaults, whatever the file held.
        c.settings.StandardMode = 1;
        c.settings.CondStepInPercent = 1;
        r.SettingsExt = c.app == App::Conducted ? QStringLiteral("TSC") : QStringLiteral("TSA");
        r.TableExt = c.app == App::Conducted ? CondTableExt : QStringLiteral("FAT");
    }
    return r;
}

SettingsLoad LoadTestSettings(const SettingsContext& c, const QString& path) {
    const bool radiated = c.app == App::Radiated;
    SettingsLoad r;
    switch (readSettingsFile(c.app, path, c.settings)) {
        case SettingsRead::Ok:
            r.FileTaken = true;
            r.SettingsFile = files::resolveNoCase(path);
            return r;
        case SettingsRead::Missing:
            // A radiated load goes to the defaults without a message when the file is missing.
            if (!radiated) showSettingsCorrupt(path, corruptDefaultsText(c.app));
            return defaultsAfterFailure(c, path);
        case SettingsRead::WrongLength:
        case SettingsRead::Unreadable:
            if (radiated) {
                // Not one whole record: nothing is taken, nothing is replaced.
                showSettingsCorrupt(path, kCorrupt);
                r.Result = 1;
                return r;
            }
            // For the conducted and automotive programs these two results join the corrupt case:
            // the message, then the defaults.
            break;
        case SettingsRead::Corrupt: break;
    }
    showSettingsCorrupt(path, corruptDefaultsText(c.app));
    return defaultsAfterFailure(c, path);
}

// ---- radiated table name and header -------------------------------------------------------

TableNameShown RadTableNameShown(TestSettings& s, RadTable& table) {
    TableNameShown r;
    QString name = s.TableName.value();
    // The name is stored back without its null characters but untrimmed; the trimmed copy serves
    // the caption and the file lookup.
    name.remove(QChar(0));
    s.TableName.set(name);
    name = name.trimmed();
    if (name.isEmpty()) {
        s.TableName.set(QStringLiteral("None"));
        return r;
    }
    // a name an older version kept with its extension is the table's name without it, unless it names a table
    // of its own ("Run.FCT" for "Run.FCT.FCT")
    if (const QString kept = keptTableName(tableFolderOf(s), name, RadTableExt); kept != name && !kept.isEmpty()) {
        name = kept;
        s.TableName.set(name);
    }
    r.Shown = true;
    r.Caption = name;
    // The match is on part of the name and ignores case, so "None" and "nonesuch" both clear the
    // start frequency. It comes before the read, so a table file found under such a name is still
    // read into the table afterwards.
    if (name.toUpper().contains(QLatin1String("NONE"))) table.StartFreq = 0;
    const TableFile file = findTableFile(tableFolderOf(s), name, RadTableExt);
    // Without a file, TableRead keeps its initial value and the table keeps what it held, apart
    // from the start frequency cleared above.
    if (file.exists) r.TableRead = RadReadTableFile(file.path, table);
    return r;
}

namespace {

// Paints a box black or red by whether the two values differ; true when they do.
bool markIfDifferent(TableBox& box, float a, float b) {
    // An exact comparison with no tolerance: values that differ only in their last bit are marked.
    const bool differ = a != b;
    box.Color = differ ? BoxRed : BoxBlack;
    return differ;
}

}  // namespace

TableDataView RadTableDataView(const RadTable& t, const TestSettings& s, const QString& text) {
    TableDataView v;
    auto& box = v.Boxes;
    int& n = v.Differences;
    box[5].Text = text;

    box[0].Text = vb::FormatSingle(t.StartFreq, QStringLiteral("####0.000")) + QStringLiteral(" MHz");
    if (markIfDifferent(box[0], t.StartFreq, s.StartFreq)) ++n;
    // Differences counts marks, not boxes. A table from 80 with a set-up from 100 is counted twice
    // and ends blue; a table from 100 with a set-up from 80 is counted once and stays red.
    if (s.StartFreq > t.StartFreq) {
        box[0].Color = BoxBlue;
        ++n;
    }
    box[1].Text = vb::FormatSingle(t.StopFreq, QStringLiteral("####0.000")) + QStringLiteral(" MHz");
    if (markIfDifferent(box[1], t.StopFreq, s.StopFreq)) ++n;
    // The mirror of the start: a set-up that stops below the table's stop turns blue and counts
    // again.
    if (s.StopFreq < t.StopFreq) {
        box[1].Color = BoxBlue;
        ++n;
    }

    const bool radKind = t.Kind.value() == QLatin1String("RAD");
    const bool mhzStep = radKind && !t.StepInPercent;
    if (radKind) {
        // Step flags compare as flags: -1 and 1 both say "percent".
        if (markIfDifferent(box[2], t.StepInPercent ? 1.0f : 0.0f, s.StepInPercent ? 1.0f : 0.0f)) ++n;
        // The step values are compared only while nothing has differed so far. The test of n must
        // come first: markIfDifferent repaints the box, and would turn the red of a differing step
        // kind black when the numbers happen to match.
        if (n == 0 && markIfDifferent(box[2], t.Step, mhzStep ? s.StepFreq : s.StepPercent)) n = 1;
    } else if (markIfDifferent(box[2], t.Step, s.StepPercent)) {
        ++n;
    }
    box[2].Text = mhzStep ? vb::FormatSingle(t.Step, QStringLiteral("###0.000")) + QStringLiteral(" MHz")
                          : vb::FormatSingle(t.Step, QStringLiteral("##0.0##")) + QStringLiteral(" %");

    box[3].Text = vb::FormatSingle(t.Level, QStringLiteral("##.0")) + QStringLiteral(" V/m");
    if (markIfDifferent(box[3], t.Level, s.TestLevel)) ++n;
    box[4].Text = t.Comment.value();
    return v;
}

// ---- multi-scan summary ------------------------------------------------------------------

MultiScanSummary CondSettingsSummary(const TestSettings& s) {
    // A value is shown only when all the rows it applies to agree on it, and is left empty
    // otherwise; start and stop are instead the outer limits of the sweep rows.
    const int rows = s.msRowCountClamped();
    // The seeds lie the wrong way round so that the first sweep row replaces them; with sweep rows
    // absent they are never shown, as the test of cwRows below skips them.
    float lowest = 1e7f, highest = 0;
    int cwRows = 0, lastCw = -1, lastSweep = -1;
    bool cwDiffer = false, stepDiffer = false, dwellDiffer = false, levelDiffer = false;
    // Comparing each row with the next of its kind is enough, as equality carries along the chain.
    // In sweep, CW, sweep, row 0 is compared with row 2, and the CW row between does not count as
    // a difference.
    auto nextOfKind = [&](int i, bool cw) {
        for (int j = i + 1; j < rows; ++j)
            if ((s.MsCWOn[j] != 0) == cw) return j;
        return -1;
    };
    for (int i = 0; i < rows; ++i) {
        if (s.MsCWOn[i]) {
            ++cwRows;
            continue;
        }
        if (s.MsStartFreq[i] < lowest) lowest = s.MsStartFreq[i];
        if (s.MsStopFreq[i] > highest) highest = s.MsStopFreq[i];
    }
    for (int i = 0; i < rows; ++i) {
        const bool cw = s.MsCWOn[i] != 0;
        const int j = nextOfKind(i, cw);
        if (cw) {
            lastCw = i;
            if (j >= 0 && s.MsCWFreq[i] != s.MsCWFreq[j]) cwDiffer = true;
        } else {
            lastSweep = i;
            if (j >= 0 && s.MsStepFreq[i] != s.MsStepFreq[j]) stepDiffer = true;
            if (j >= 0 && s.MsDwell[i] != s.MsDwell[j]) dwellDiffer = true;
        }
        // The level applies to both kinds, so direct neighbours are compared here.
        if (i < rows - 1 && s.MsTestLevel[i] != s.MsTestLevel[i + 1]) levelDiffer = true;
    }

    MultiScanSummary m;
    // Also false with no rows, 0 being equal to 0, so start and stop stay empty.
    if (cwRows != rows) {
        m.FreqStart = CStrSystem(lowest);
        m.FreqStop = CStrSystem(highest);
    }
    if (lastSweep >= 0 && !stepDiffer) m.FreqStep = CStrSystem(s.MsStepFreq[lastSweep]);
    if (lastSweep >= 0 && !dwellDiffer) m.Dwell = CStrSystem(s.MsDwell[lastSweep]);
    if (lastCw >= 0 && !cwDiffer) m.CW = CStrSystem(s.MsCWFreq[lastCw]);
    if (!levelDiffer) m.Level = CStrSystem(s.MsTestLevel[0]);
    return m;
}

MultiScanSummary AutoSettingsSummary(const TestSettings& s, const DisplaySetting& d) {
    MultiScanSummary m = CondSettingsSummary(s);
    // An empty level means the rows differ in it, and then no single limit name is given;
    // otherwise the first row's name stands for all.
    if (!m.Level.isEmpty()) m.LimitName = d.MsLimitFile[0].trimmed();
    return m;
}

}  // namespace tarvo::model
