/*
 * Works on an application's two records and two file names through one bundle of references into
 * the store, so a load or a Save As changes the store itself. Saving goes through a separate pair
 * that holds a copy of the lab's settings, which lets the display file be renamed for writing
 * without touching the record in use. File failures are shown where they occur and passed up as
 * false, so callers need no message of their own. The settle functions clean a record's texts
 * before the window shows them.
 */
#include "windows/settingsfiles.h"

#include "model/modelmessages.h"
#include "platform/files/programfolder.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::windows {

namespace {

// Has to run before trimmed(): a NUL is not white space to Qt, so a name made of NULs alone would
// otherwise not test as empty.
QString withoutNuls(QString text) { return text.remove(QChar(0)); }

// "\Var\" + a display-file name.
QString inVarFolder(const QString& name) { return QStringLiteral("\\Var\\") + name; }

// The settings a file keeps: the lab's, never what a calibration under way changed for its own sweep.
model::TestSettings settingsToKeep(const SettingsInUse& inUse) {
    return labSettingsHeld(inUse.app).lab(inUse.settings);
}

// Changes a copy, so the record in use goes on naming its own display file.
model::TestSettings namingDisplayFile(const model::TestSettings& settings, const QString& displayFile) {
    model::TestSettings named = settings;
    named.DisplayFile.set(displayFile);
    return named;
}

model::SettingsContext loadContext(const SettingsInUse& inUse) {
    return {inUse.app, inUse.settings, inUse.display, inUse.displayFile};
}

// What a load leaves for the window: the settings file in use and the extensions the defaults chose.
const model::SettingsLoad& takeLoad(const model::SettingsLoad& load, const SettingsInUse& inUse) {
    GlobalStore& g = store();
    // An empty field in the answer leaves the stored value alone. The bundle is const, but its
    // members are references, so this assignment reaches the store.
    if (!load.SettingsFile.isEmpty()) inUse.settingsFile = load.SettingsFile;
    if (!load.SettingsExt.isEmpty()) g.SettingsExt = load.SettingsExt;
    if (!load.TableExt.isEmpty()) g.TableExt = load.TableExt;
    // The reference may be to a temporary of the caller's expression; both callers copy it into
    // their own return value before that expression ends.
    return load;
}

}  // namespace

// ---- the pair in use ---------------------------------------------------------------------------

SettingsInUse settingsInUse(model::App app) {
    // The results below bind to the store's own members, so they follow later changes there and
    // must not be taken for a snapshot.
    GlobalStore& g = store();
    switch (app) {
        case model::App::Radiated: return {app, g.RadSettings, g.RadDisplay, g.RadSettingsFile, g.RadDisplayFile};
        case model::App::Conducted: return {app, g.CondSettings, g.CondDisplay, g.CondSettingsFile, g.CondDisplayFile};
        case model::App::Automotive: break;
    }
    // Automotive breaks out of the switch to this line, so every path returns a pair.
    return {model::App::Automotive, g.AutoSettings, g.AutoDisplay, g.AutoSettingsFile, g.AutoDisplayFile};
}

model::SettingsLoad loadSettingsFile(model::App app, const QString& path) {
    const SettingsInUse inUse = settingsInUse(app);
    return takeLoad(model::LoadTestSettings(loadContext(inUse), path), inUse);
}

model::SettingsLoad loadDefaultSettings(model::App app, model::DefaultsFile use) {
    const SettingsInUse inUse = settingsInUse(app);
    return takeLoad(model::LoadDefaultSettings(loadContext(inUse), use), inUse);
}

// The flag is a plain value, not a count: the end of an inner scope would lower it for an outer
// one as well, so scopes are not to be nested.
LoadingSettingsScope::LoadingSettingsScope() { store().LoadingSettings = kTrue; }
LoadingSettingsScope::~LoadingSettingsScope() { store().LoadingSettings = kFalse; }

// ---- choosing a file ---------------------------------------------------------------------------

void prepareSettingsDialog(CommonDialog& d, const QString& filter, const QString& title, const QString& defaultExt) {
    d.InitDir = files::programPath(QStringLiteral("\\Var"));
    d.Filter = filter;
    d.FilterIndex = 1;
    d.DialogTitle = title;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.FileName.clear();
    d.DefaultExt = defaultExt;
}

bool hasSettingsExtension(const QString& name, const SettingsFileKind& kind) {
    return name.contains(QLatin1Char('.') + kind.extension, Qt::CaseInsensitive);
}

QString chooseSettingsFileToOpen(CommonDialog& d, const SettingsDialogTexts& texts, const SettingsFileKind& kind) {
    prepareSettingsDialog(d, texts.filter, texts.title, texts.defaultExt);
    // A cancelled dialog and an empty name both end up as an empty string and share the message
    // below.
    const QString name = d.ShowOpen() ? d.FileName : QString();
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("No File selected."), vbExclamation, DefaultMsgTitle);
        return {};
    }
    if (!hasSettingsExtension(name, kind)) {
        MsgBox(QStringLiteral("Bad file extension"), vbOKOnly, DefaultMsgTitle);
        return {};
    }
    return name;
}

QString chooseSettingsFileToSave(CommonDialog& d, const SettingsDialogTexts& texts, const Notice& noneChosen) {
    prepareSettingsDialog(d, texts.filter, texts.title, texts.defaultExt);
    // The name is handed back without the extension test that opening makes; only an empty one is
    // reported.
    const QString name = d.ShowSave() ? d.FileName : QString();
    if (name.isEmpty()) MsgBox(noneChosen.text, noneChosen.style, DefaultMsgTitle);
    return name;
}

bool confirmSettingsChange(int icon) {
    // The icon is combined with the Yes/No buttons in one style value, so it must be an icon flag
    // only.
    return MsgBox(QStringLiteral("The settings file will be changed, are you sure?"), vbYesNo | icon,
                  DefaultMsgTitle) == vbYes;
}

// ---- the display-settings file of a settings file ----------------------------------------------

QString displayFileForTitle(const QString& title, const SettingsFileKind& kind) {
    const QString dotted = QLatin1Char('.') + kind.extension;
    QString display = title;
    // Searches from the end for the last match, wherever it stands. With TST and rid, "Lab.tst"
    // gives "\Var\Lab.rid" and "Lab.TST.old" gives "\Var\Lab.rid.old".
    const int at = int(display.lastIndexOf(dotted, -1, Qt::CaseInsensitive));
    if (at >= 0)
        display.replace(at, dotted.size(), QLatin1Char('.') + kind.displayExtension);
    else
        display += QLatin1Char('.') + kind.displayExtension;
    return inVarFolder(display);
}

QString displayFileForEnding(const QString& path, const SettingsFileKind& kind) {
    const QString dotted = QLatin1Char('.') + kind.extension;
    QString name = QFileInfo(path).fileName();
    // Only an ending counts here, unlike in displayFileForTitle: with TST and rid, "Lab.TST.old"
    // keeps its whole name and gives "\Var\Lab.TST.old.rid".
    if (name.endsWith(dotted, Qt::CaseInsensitive)) name.chop(dotted.size());
    return inVarFolder(name + QLatin1Char('.') + kind.displayExtension);
}

QString displayFileNamedIn(const model::TestSettings& settings) {
    return withoutNuls(settings.DisplayFile.value()).trimmed();
}

void takeDisplayFileNamed(const QString& displayFile, const SettingsInUse& inUse) {
    // The name is taken only after a successful read, so the file in use changes only together
    // with its record. An empty name is not tried at all.
    if (!displayFile.isEmpty() && model::LoadDisplaySetting(displayFile, inUse.display) == model::DisplayReadOk)
        inUse.displayFile = displayFile;
}

// ---- writing -----------------------------------------------------------------------------------

bool saveSettingsRecord(const QString& path, const model::TestSettings& settings) {
    files::FileError err;
    if (model::writeSettingsFile(path, settings, &err)) return true;
    model::showFileFailure(err, path);
    return false;
}

bool saveDisplayRecord(const QString& relativePath, const model::DisplaySetting& display) {
    files::FileError err;
    // Success is 0 here, whereas writeSettingsFile answers true. The path stays relative for the
    // save and is made absolute only for the message.
    if (model::SaveDisplaySetting(relativePath, display, &err) == 0) return true;
    model::showFileFailure(err, files::programPath(relativePath));
    return false;
}

PairToWrite pairInUse(const SettingsInUse& inUse) {
    // The settings are copied but the display record is held by reference, so a pair must be
    // written while that record still exists.
    return {inUse.settingsFile, settingsToKeep(inUse), inUse.displayFile, inUse.display};
}

PairToWrite defaultPair(const SettingsInUse& inUse) {
    const QString displayFile = model::defaultDisplayFile(inUse.app);
    return {files::programPath(model::defaultSettingsFile(inUse.app)),
            namingDisplayFile(settingsToKeep(inUse), displayFile), displayFile, inUse.display};
}

bool writeSettingsThenDisplay(const PairToWrite& pair) {
    // The && stops at a failed settings file, which leaves the display file unwritten.
    return saveSettingsRecord(pair.settingsPath, pair.settings) && saveDisplayRecord(pair.displayPath, pair.display);
}

void writeEachFile(const PairToWrite& pair) {
    // Both answers are dropped on purpose of independence: a failure here has already been shown
    // and must not hold back the second file.
    saveSettingsRecord(pair.settingsPath, pair.settings);
    saveDisplayRecord(pair.displayPath, pair.display);
}

bool saveAsPair(const SettingsInUse& inUse, const QString& settingsPath, const QString& displayFile) {
    const PairToWrite pair{settingsPath, namingDisplayFile(settingsToKeep(inUse), displayFile), displayFile,
                           inUse.display};
    if (!writeSettingsThenDisplay(pair)) return false;
    // Only the display file's name is copied back. The written settings are the lab's, and taking
    // the whole record over would replace what a calibration under way holds in the one in use.
    inUse.settings.DisplayFile = pair.settings.DisplayFile;
    inUse.displayFile = displayFile;
    inUse.settingsFile = settingsPath;
    return true;
}

// ---- the texts of a record, settled before they are shown --------------------------------------

void settleTablePath(model::TestSettings& settings) {
    const QString folder = withoutNuls(settings.TablePath.value()).trimmed();
    model::setTableFolder(settings, folder.isEmpty() ? model::defaultTablePath() : folder);
}

QString settleTableName(model::TestSettings& settings) {
    // Blanks stay in the stored name and are trimmed only from the answer.
    const QString name = withoutNuls(settings.TableName.value());
    settings.TableName.set(name);
    return name.trimmed();
}

void settleStandardName(model::TestSettings& settings, const QString& standard) {
    // The test runs on a cleaned copy, so a record that names a standard is not rewritten, not
    // even to drop its NULs.
    if (withoutNuls(settings.StandardName.value()).trimmed().isEmpty()) settings.StandardName.set(standard);
}

QString settleAmplifierName(model::DisplaySetting& display) {
    QString name = withoutNuls(display.AmplifierName.value()).trimmed();
    // Only the substitute is stored; a name that is present is cleaned for the answer and left as
    // it was in the record.
    if (name.isEmpty()) {
        name = QStringLiteral("TarvoQ70");
        display.AmplifierName.set(name);
    }
    return name;
}

// ---- showing a record --------------------------------------------------------------------------

void showRecordColours(Form& w, const model::DisplaySetting& display) {
    // The index -1 stands for a swatch that is looked up as a single control, not as a member of
    // an array.
    auto back = [&w](const char* swatch, qint32 colour, int index = -1) {
        if (auto* c = w.find(QLatin1String(swatch), index)) c->setBackColor(colour);
    };
    back("pctChart", display.ChartColors[0], 0);
    back("pctChart", display.ChartColors[1], 1);
    back("pctBreak", display.BreakColor);
    back("pctCursor", display.CursorColor);
    back("pctLimit", display.LimitColor);
    for (int i = 0; i < 4; ++i) back("pctTraces", display.TraceStyles[std::size_t(i)].Color, i);
}

void showCwSwitch(Form& w, bool on) {
    if (auto* c = w.find(QStringLiteral("cmdCW")))
        c->setCaption(on ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    // Each control is looked up by itself, so a window without one of them still gets the others
    // set.
    if (auto* c = w.find(QStringLiteral("tbCW"))) c->setEnabled(on);
    if (auto* c = w.find(QStringLiteral("lbFreqU"), 3)) c->setEnabled(on);
}

}  // namespace tarvo::windows
