// The file commands of a test window's chart: sweep files (load, save, text report) in "\Sweeps"
// and the chart bitmap in "\Reports", and the resize's replay of the sweep file last loaded.
#include "charts/graphlib.h"
#include "charts/tracereplay.h"
#include "charts/windowchart.h"
#include "charts/windowchart_p.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::charts {

using namespace detail;

namespace {

constexpr int kAskFlags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;  // 8194

QString folderOf(const char* name) { return files::programFolder() + QLatin1Char('/') + QLatin1String(name); }

void showFailure(const QString& what, const QString& path, const QString& why) {
    MsgBox(what + path + QStringLiteral("\r\n") + why, vbOKOnly | vbExclamation);
}

}  // namespace

// Sets up and shows the window's file dialog. False when nothing is to be done: a cancel while
// the dialog's cancel-error option is set ends silently; a cancel otherwise, or a name that is
// empty without its extension, shows `emptyMessage`.
bool WindowChart::chooseFile(bool open, const QString& title, const QString& filter, const QString& ext,
                             const QString& folder, const QString& preset, const QString& emptyMessage, int emptyIcon,
                             QString& path) {
    CommonDialog& d = form_->commonDialog();
    d.InitDir = folder;
    d.Filter = filter;
    d.FilterIndex = 1;
    d.DialogTitle = title;
    d.Flags = kAskFlags;
    d.DefaultExt = ext;
    d.FileName = preset;
    d.FileTitle.clear();
    const bool accepted = open ? d.ShowOpen() : d.ShowSave();
    if (!accepted && d.errorNumber() == cdlCancel) return false;
    const QString name = accepted ? model::StripExtension(d.FileTitle).trimmed() : QString();
    if (name.isEmpty()) {
        MsgBox(emptyMessage, vbOKOnly | emptyIcon);
        return false;
    }
    path = d.FileName;
    return true;
}

void WindowChart::LoadSweepFile() {
    const QString preset = textOf(*form_, QStringLiteral("tbMakeFile")) + QLatin1Char('.') + rows_.sweepExtension;
    QString path;
    if (!chooseFile(true, kLoadSweepTitle, sweepFilter(rows_), rows_.sweepExtension, folderOf("Sweeps"), preset,
                    kNoSweepName, vbInformation, path))
        return;
    // The file is read whole before anything changes: a damaged file leaves the trace, the chart
    // and the file name in use as they were.
    QString error;
    if (!model::LoadSweep(path, model::theTrace(), &error)) {
        MsgBox(error, vbOKOnly | vbExclamation);
        return;
    }
    GlobalStore& g = store();
    g.SweepFilePath = path;
    g.SweepFileTitle = form_->commonDialog().FileTitle;
    showLoadedTrace();
    // The arrow keys act on the loaded trace at once.
    if (auto* graph = form_->find(QStringLiteral("pctGraph"))) graph->setFocus();
}

void WindowChart::SaveSweepFile() {
    const QString preset = textOf(*form_, QStringLiteral("tbMakeFile")) + QLatin1Char('.') + rows_.sweepExtension;
    QString path;
    if (!chooseFile(false, kSaveSweepTitle, sweepFilter(rows_), rows_.sweepExtension, folderOf("Sweeps"), preset,
                    kNoSweepName, vbInformation, path))
        return;
    files::FileError err;
    if (!model::SaveSweep(path, model::theTrace(), &err))
        showFailure(QStringLiteral("Cannot save sweep file "), path, err.text());
}

void WindowChart::ExportSweepText() {
    const QString& loaded = store().SweepFilePath;
    const QString preset =
        (loaded.isEmpty() ? textOf(*form_, QStringLiteral("tbMakeFile")) : loaded) + QStringLiteral(".txt");
    QString path;
    if (!chooseFile(false, kExportSweepTitle, kTextFilter, QStringLiteral("txt"), folderOf("Sweeps"), preset,
                    kNoFileName, vbInformation, path))
        return;
    files::FileError err;
    if (!WriteTraceReport(path, &err)) showFailure(QStringLiteral("Cannot write sweep report "), path, err.text());
}

void WindowChart::SaveChartBitmap() {
    QString path;
    if (!chooseFile(false, kBitmapTitle, kBitmapFilter, QStringLiteral("bmp"), folderOf("Reports"),
                    QStringLiteral("*.bmp"), kNoFileSelected, vbExclamation, path))
        return;
    DoEventsOnce();  // the pop-up menu has gone from the chart before it is captured
    auto* graph = form_->canvas(QStringLiteral("pctGraph"));
    if (!graph) return;
    QString why;
    if (!graph->saveBitmap(path, &why)) showFailure(QStringLiteral("Cannot save bitmap "), path, why);
}

void WindowChart::replayLoadedSweep() {
    GlobalStore& g = store();
    if (g.SweepFilePath.isEmpty() || !QFileInfo::exists(files::resolveNoCase(g.SweepFilePath))) return;
    QString error;
    if (!model::LoadSweep(g.SweepFilePath, model::theTrace(), &error)) {
        // The file no longer reads: say so once and stop replaying it; the trace in memory stays.
        g.SweepFilePath.clear();
        g.SweepFileTitle.clear();
        MsgBox(error, vbOKOnly | vbExclamation);
        return;
    }
    showLoadedTrace();
}

// A trace read from a file on the chart. One without points whose range draws no chart (a sweep saved
// before any run, 0 - 0 MHz) shows as the empty chart of the window's own range.
void WindowChart::showLoadedTrace() {
    HideMarkers(*form_);
    cursorPoint_ = 0;
    const model::TraceHeader& h = model::theTrace().Header;
    if (model::validChartRange(h.StartFreq, h.StopFreq))
        ShowTrace(*form_, display(), logShown());
    else
        redrawChart();
}

}  // namespace tarvo::charts
