/*
 * Fills, checks, loads and saves the settings record of a test, and turns its table folder from an
 * absolute path into the fixed-width text the record stores and back. Defaults are laid in two
 * steps, common values first and then those of the application. A file is read into a scratch
 * record that replaces the caller's only after its length and values pass. A chosen folder or name
 * is tested by storing it in a field of the record's own type and reading it back; only when that
 * fails is a reason looked for.
 */
#include "model/testsettings.h"

#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarvo::model {

// The count is taken from the file unchecked, so -1 gives 0 and 12 gives 8. A loop up to the
// result stays inside the nine-slot arrays.
int TestSettings::msRowCountClamped() const { return std::clamp(int(MsRowCount), 0, MsSlots - 1); }

// The text is compared with case, so "none" in small letters counts as a table's name.
bool TestSettings::hasNoTable() const {
    const QString name = TableName.trimmed();
    return name.isEmpty() || name == QLatin1String("None") || name == QLatin1String("NONE");
}

namespace {

// Takes the base type of the fixed texts, so fields of different widths can share one list. "None"
// fits even the five-byte bus types.
void setNames(std::initializer_list<files::FixedText*> texts, const QString& value) {
    for (files::FixedText* t : texts) t->set(value);
}

void setCommonDefaults(TestSettings& s) {
    s.StepFreq = 1;
    s.StepPercent = 1;
    s.Dwell = 1000;
    s.ProbeInterval = 300;
    s.GenBusAddr = 9;
    s.MeterComPort = 2;
    s.CWFreq = 900;
    s.CWOn = 0;
    s.ModIndex = 0;
    s.Depth = 80;
    s.MultiScan = 0;
    s.Dwell2Step = 1000;
    s.GenMinLevel = -100;
    s.TableName.set(QStringLiteral("None"));
}

// Rows 2-8 (slots 1..7) of the multi-scan arrays become unset.
void clearMultiScanRows(TestSettings& s) {
    for (int i = 1; i <= 7; ++i) {
        s.MsStartFreq[i] = s.MsStopFreq[i] = s.MsStepFreq[i] = s.MsStepPercent[i] = -1;
        s.MsDwell[i] = s.MsDepth[i] = s.MsTestLevel[i] = s.MsCWFreq[i] = -1;
        s.MsModIndex[i] = -1;
        // Zero and not -1: applyMultiScanRow takes a non-zero value for a fixed-frequency row.
        s.MsCWOn[i] = 0;
        s.MsTableName[i].set(QString());
    }
}

void setRadiatedDefaults(TestSettings& s) {
    s.StartFreq = 80;
    s.StopFreq = 1000;
    s.TestLevel = 10;
    s.Toller = 1;
    s.GenMaxLevel = 10;
    s.GenComPort = 2;
    setNames({&s.GenName, &s.GenDriver, &s.MeterName, &s.MeterDriver, &s.GenBusType, &s.MeterBusType},
             QStringLiteral("None"));
    s.StandardMode = -1;
    s.Positions = 16;
    s.StepInPercent = -1;
    // First row: the single-scan defaults.
    s.MsStartFreq[0] = 80;
    s.MsStopFreq[0] = 1000;
    s.MsStepFreq[0] = 1;
    s.MsStepPercent[0] = 1;
    s.MsDwell[0] = 1000;
    s.MsTestLevel[0] = 10;
    s.MsModIndex[0] = 0;
    s.MsDepth[0] = 80;
    s.MsCWFreq[0] = 900;
    clearMultiScanRows(s);
    s.MeterKind = 1;
    s.SeptumDistance = 1;
    s.Unused1272 = -1;
    s.CalMethod = -1;
}

// Serves conducted and automotive, which differ in range, level and generator limit. The first
// multi-scan slot is left as it was; only the later ones are cleared.
void setCondAutoDefaults(App app, TestSettings& s) {
    const bool automotive = app == App::Automotive;
    s.StartFreq = 0.15f;
    s.StopFreq = automotive ? 400 : 230;
    s.TestLevel = automotive ? 30 : 10;
    s.Toller = 2.5f;
    s.GenMaxLevel = automotive ? 0 : 10;
    setNames({&s.GenName, &s.GenDriver, &s.CondPmName, &s.CondPmDriver, &s.DeviceName, &s.CurrentProbeName},
             QStringLiteral("None"));
    // For automotive the bus types keep what the record already held.
    if (!automotive) setNames({&s.GenBusType, &s.CondPmBusType}, QStringLiteral("None"));
    s.CondPmBusAddr = 10;
    s.Positions = 1;
    s.StandardMode = 1;
    s.CondStepInPercent = 1;
    clearMultiScanRows(s);
    s.Attenuation = 6;
    s.AttOn = 0;
    s.PmAttenuation = 0;
    s.PmAttOn = 0;
    s.EnvImpedance = automotive ? 0 : -1;
    if (automotive) {
        s.LimitFile.set(QStringLiteral("Default"));
        s.PowerLimitFactor = 4;
        s.PowerLimitInWatt = 0;
        s.PowerLimit = 25;
    }
}

// A check of one field: its name, value and inclusive bounds. Compared in
// single precision, as the fields are stored (0.01 stored is 0.01 accepted).
struct Bound {
    const char* name;
    double value, low, high;
};

// Comparing as doubles would refuse a stored 0.01, which is slightly below the double 0.01; both
// sides are cut to float first. NaN has its own test because it compares false with both bounds
// and would pass.
bool outside(const Bound& b) {
    const float v = float(b.value);
    if (std::isnan(v)) return true;
    return v < float(b.low) || v > float(b.high);
}

}  // namespace

void setDefaultSettings(App app, TestSettings& s, const QString& displayFile, const QString& tablePath) {
    // The common values come first so that the application's own can build on them. Fields neither
    // step names keep the caller's values.
    setCommonDefaults(s);
    if (app == App::Radiated)
        setRadiatedDefaults(s);
    else
        setCondAutoDefaults(app, s);
    // Cut to the 40 bytes of the field.
    s.DisplayFile.set(displayFile.left(40));
    setTableFolder(s, tablePath);
}

QString defaultSettingsFile(App app) {
    switch (app) {
        case App::Radiated: return QStringLiteral("\\Var\\RadDefault.tst");
        case App::Conducted: return QStringLiteral("\\Var\\CondDefault.TSC");
        // Automotive leaves the switch for the return below, which also gives the function a
        // result for a value outside the enum.
        case App::Automotive: break;
    }
    return QStringLiteral("\\Var\\AutoDefault.TSA");
}

namespace {
// The generator range a settings file holds, dBm.
constexpr float kGenMinLevelLowest = -120;
constexpr float kGenMaxLevelLowest = -90;
float genMaxLevelHighest(App app) { return app == App::Radiated ? 50.0f : 100.0f; }
}  // namespace

// Uses the same limits as countSettingsFaults, so the two must change together. A radiated
// instrument of -130 to 60 dBm gives -120 to 50.
void takeGeneratorRange(App app, TestSettings& s, float low, float high) {
    s.GenMinLevel = std::max(low, kGenMinLevelLowest);
    s.GenMaxLevel = std::min(high, genMaxLevelHighest(app));
}

int countSettingsFaults(App app, const TestSettings& s, QStringList* failed) {
    const bool rad = app == App::Radiated;
    // The list is built on each call because some bounds are other fields or depend on the
    // application. Start and stop bound each other, so a start of 500 with a stop of 100 counts as
    // two faults. A tolerance of 12 at a test level of 10 is one.
    std::vector<Bound> checks = {
        {"StartFreq", s.StartFreq, 1e-5, s.StopFreq},
        {"StopFreq", s.StopFreq, s.StartFreq, 1e10},
        {"Dwell", s.Dwell, 10, 1e6},
        {"TestLevel", s.TestLevel, rad ? 0.0 : -99.0, 500},
        {"Toller", s.Toller, 0, s.TestLevel},
        {"GenBusAddr", s.GenBusAddr, 0, rad ? 127.0 : 255.0},
        {"MeterComPort", double(s.MeterComPort), 0, 127},
        {"GenMinLevel", s.GenMinLevel, kGenMinLevelLowest, 0},
        {"GenMaxLevel", s.GenMaxLevel, kGenMaxLevelLowest, genMaxLevelHighest(app)},
        {"CWOn", double(s.CWOn), -1, 1},
        {"ModIndex", double(s.ModIndex), rad ? -1.0 : 0.0, 12},
        {"Depth", s.Depth, rad ? 0.0 : 1.0, 100},
        {"StepPercent", s.StepPercent, 0.01, 100},
    };
    // The automotive reader leaves the MHz step unchecked.
    if (app != App::Automotive) checks.push_back({"StepFreq", s.StepFreq, 9.999e-6, 100});
    // The fixed frequency and the standard mode are checked for radiated only, the power meter's
    // bus address for the other two.
    if (rad) {
        checks.push_back({"CWFreq", s.CWFreq, 0.01, 1e10});
        checks.push_back({"StandardMode", double(s.StandardMode), -10, 10});
    } else {
        checks.push_back({"CondPmBusAddr", s.CondPmBusAddr, 0, 127});
    }
    int faults = 0;
    for (const Bound& b : checks) {
        if (!outside(b)) continue;
        ++faults;
        if (failed) failed->append(QLatin1String(b.name));
    }
    return faults;
}

SettingsRead readSettingsFile(App app, const QString& path, TestSettings& s, files::FileError* err) {
    // Everything is read and checked in this copy, so a file refused halfway cannot leave the
    // caller with mixed settings.
    TestSettings read;
    switch (readRecordFile(path, read, err)) {
        case ReadStatus::Missing: return SettingsRead::Missing;
        case ReadStatus::Short: return app == App::Radiated ? SettingsRead::WrongLength : SettingsRead::Corrupt;
        case ReadStatus::Unreadable: return SettingsRead::Unreadable;
        // For conducted and automotive a long file goes on to the value checks like one of the
        // right length.
        case ReadStatus::Long:
            if (app == App::Radiated) return SettingsRead::WrongLength;
            break;
        case ReadStatus::Ok: break;
    }
    if (countSettingsFaults(app, read) > 0) return SettingsRead::Corrupt;
    s = read;
    return SettingsRead::Ok;
}

bool writeSettingsFile(const QString& path, const TestSettings& s, files::FileError* err) {
    return writeRecordFile(path, s, err);
}

QString defaultTablePath() {
    QString folder = files::programPath(QStringLiteral("\\Calibrations"));
    // The closing slash is added only when missing, so callers can rely on exactly this form.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// With the program in /opt/app, "/opt/app/Tables/Mine" becomes "Tables\Mine\", "/mnt/cal" becomes
// "/mnt/cal/", and "Calibrations\" stays as it is.
QString storedTableFolder(const QString& folder) {
    QString absolute = folder.trimmed();
    if (!absolute.startsWith(QLatin1Char('/'))) return absolute;  // the record's own form already, or none
    absolute.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Both paths are cleaned before the relative one is taken, so doubled slashes or dot steps do
    // not end up in the record.
    const QString program = QDir::cleanPath(files::programFolder());
    if (!files::isInsideFolder(absolute, program))
        return absolute.endsWith(QLatin1Char('/')) ? absolute : absolute + QLatin1Char('/');
    QString relative = QDir(program).relativeFilePath(QDir::cleanPath(absolute));
    if (relative.isEmpty()) relative = QStringLiteral(".");  // the program folder itself
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return relative + QLatin1Char('\\');
}

void setTableFolder(TestSettings& s, const QString& folder) { s.TablePath.set(storedTableFolder(folder)); }

namespace {

// The folder a TablePath text names, absolute and ending in "/", found without case: the record's own form of
// a folder in the program folder ("Calibrations\", or "\Calibrations\") under it, "\" a separator; empty
// for none.
QString folderNamedBy(const QString& stored) {
    if (stored.isEmpty()) return {};
    // The leading slash is tested before backslashes are turned round: "\Calibrations\" belongs
    // under the program folder and would look absolute afterwards.
    QString folder = stored.startsWith(QLatin1Char('/')) ? stored : files::programPath(stored);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder = files::resolveNoCase(folder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The first letter of `text` the record's code page has no letter for ("Ł"); empty when it has all.
QString letterNotHeld(const QString& text) {
    // The code page conversion answers '?' for a letter it lacks, so a real question mark is
    // passed over first. A letter made of a surrogate pair is returned with both halves, so that
    // the message can show it.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) != QLatin1Char('?') && files::charToCp1252(text.at(i)) == '?')
            return text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
    return {};
}

// Where a folder is: its canonical path when it is there (a link on the way followed), else its path cleaned.
// "\" is a letter here, as in a path the file dialog gives.
QString placeOf(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// Why a field cannot keep `text`'s letters: the first one outside Windows-1252; empty when it holds all.
QString lettersProblem(const QString& text) {
    const QString letter = letterNotHeld(text);
    if (letter.isEmpty()) return {};
    return QStringLiteral("the settings file holds its letters in Windows-1252, which has no \"%1\"").arg(letter);
}

// Why a field of `width` bytes cannot keep a text of `stored` bytes; empty when it fits.
QString lengthProblem(qsizetype stored, int width) {
    if (stored <= width) return {};
    return QStringLiteral("it is %1 characters long in the settings file, which holds %2").arg(stored).arg(width);
}

const QString kOuterBlank = QStringLiteral("begins or ends with a blank, which the settings file drops");

bool nameWithOuterBlank(const QString& folder) {
    // Empty parts are skipped, so the leading and closing slashes make no names. In "/data/ cal/"
    // the name " cal" is found.
    const QStringList names = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString& n) { return n != n.trimmed(); });
}

}  // namespace

QString tableFolderOf(const TestSettings& s) {
    const QString folder = folderNamedBy(s.TablePath.trimmed());
    // The lookup gives an empty text only when none was stored. A named folder that is missing
    // therefore never turns into the default one.
    return folder.isEmpty() ? defaultTablePath() : folder;
}

QString tableFolderProblem(const QString& folder) {
    const QString chosen = QDir::cleanPath(folder) + QLatin1Char('/');
    // Taking the type from the record keeps the trial field as wide as the real one if that width
    // changes.
    decltype(TestSettings::TablePath) field;
    field.set(storedTableFolder(chosen));
    const QString readBack = folderNamedBy(field.trimmed());
    // The places are compared, not the texts, so another case or a link leading to the same folder
    // is no problem. The reasons below are tried only once this comparison has failed.
    if (placeOf(readBack) == placeOf(chosen)) return {};
    if (QString why = lettersProblem(chosen); !why.isEmpty()) return why;
    // the closing separator is the one the reader puts back
    if (QString why = lengthProblem(files::toCp1252(storedTableFolder(chosen)).size() - 1, field.width());
        !why.isEmpty())
        return why;
    if (chosen.contains(QLatin1Char('\\')))
        return QStringLiteral("a name in it holds \"\\\", which the settings file reads as a separator");
    if (nameWithOuterBlank(chosen)) return QStringLiteral("a name in it ") + kOuterBlank;
    // Reached when none of the known reasons fits; the message then shows what would be read.
    return QStringLiteral("the settings file would read it back as \"%1\"").arg(readBack);
}

QString tableNameProblem(const QString& name) {
    decltype(TestSettings::TableName) field;
    field.set(name);
    // as the table is looked for by its stored name: NULs and outer blanks dropped
    const QString readBack = field.value().remove(QChar(0)).trimmed();
    // Unlike the folder, the name is compared letter by letter, without looking on the disk, so a
    // difference in case counts.
    if (readBack == name) return {};
    if (QString why = lettersProblem(name); !why.isEmpty()) return why;
    // The whole length counts here, since no closing separator is put back: a name of 51 letters
    // is too long for the 50 bytes.
    if (QString why = lengthProblem(files::toCp1252(name).size(), field.width()); !why.isEmpty()) return why;
    if (name != name.trimmed()) return QStringLiteral("it ") + kOuterBlank;
    return QStringLiteral("the settings file would read it back as \"%1\"").arg(readBack);
}

// An attenuation of 0 dB gives 1, 6 dB about 3.98 and 10 dB gives 10.
double powerReadingFactor(const TestSettings& s) { return std::pow(10.0, double(s.Attenuation) / 10.0); }

void applyMultiScanRow(TestSettings& s, int row) {
    // A row outside the slots changes nothing, so the single-scan fields keep the values of the
    // row before.
    if (row < 0 || row >= TestSettings::MsSlots) return;
    if (s.MsCWOn[row]) {
        // A fixed-frequency row has no sweep, so its range and steps are marked unset with -1. The
        // dwell is not taken from the row and keeps its former value.
        s.StartFreq = s.StopFreq = s.StepFreq = s.StepPercent = -1;
        s.CWFreq = s.MsCWFreq[row];
    } else {
        // A sweeping row leaves CWFreq as it was.
        s.StartFreq = s.MsStartFreq[row];
        s.StopFreq = s.MsStopFreq[row];
        s.StepFreq = s.MsStepFreq[row];
        s.StepPercent = s.MsStepPercent[row];
        s.Dwell = s.MsDwell[row];
    }
    // The remaining fields apply to both kinds of row. They overwrite the single-scan settings, so
    // a caller that needs those again has to keep a copy first.
    s.CWOn = s.MsCWOn[row];
    s.ModIndex = s.MsModIndex[row];
    s.Depth = s.MsDepth[row];
    s.TestLevel = s.MsTestLevel[row];
    s.TableName = s.MsTableName[row];
}

}  // namespace tarvo::model
