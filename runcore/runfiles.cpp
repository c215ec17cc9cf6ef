#include "runcore/runfiles.h"

#include "model/displaysetting.h"
#include "model/results.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::runcore {

namespace {

QString reportsFolder() { return files::programPath(QStringLiteral("\\Reports")); }

// The files every START writes: the window's default settings and display settings.
std::vector<RunFile> defaultFiles(const RunContext& ctx) {
    return {
        {QStringLiteral("the window's default settings"), files::programPath(model::defaultSettingsFile(ctx.app()))},
        {QStringLiteral("the window's display settings"), files::programPath(model::defaultDisplayFile(ctx.app()))}};
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString refusalText(const RunFiles& run, const RunFile& file, const files::FileError& err) {
    const QString folder = file.inFolder ? file.path : QFileInfo(file.path).absolutePath();
    const QString written = file.inFolder ? file.what : QStringLiteral("%1 \"%2\"").arg(file.what, native(file.path));
    return QStringLiteral(
               "The %1 does not start: %2 cannot be written in the folder \"%3\": %4.\r\n"
               "What it measures could not be kept: make room in the folder, or make it writable, "
               "then start again.")
        .arg(run.calibration ? QStringLiteral("calibration") : QStringLiteral("test"), written, native(folder),
             err.text());
}

}  // namespace

RunFiles testFiles(const RunContext& ctx) {
    RunFiles run{false, defaultFiles(ctx)};
    QString title = ctx.display().TitleName.value();
    title.remove(QChar(0));
    if (title.trimmed().isEmpty()) {
        run.files.push_back({QStringLiteral("its report"), reportsFolder(), true});
        return run;
    }
    const QString report = reportsFolder() + QLatin1Char('/') + model::reportFileName(title.trimmed());
    run.files.push_back({QStringLiteral("its report"), report});
    // the results and the facts are never written through a link
    run.files.push_back({QStringLiteral("its results"), model::fileBesideReport(report, QStringLiteral("csv")), false,
                         files::Links::Refuse});
    run.files.push_back({QStringLiteral("its facts"), model::fileBesideReport(report, QStringLiteral("facts")), false,
                         files::Links::Refuse});
    return run;
}

RunFiles calibrationFiles(const RunContext& ctx, const QString& tablePath, std::vector<RunFile> more) {
    RunFiles run{true, defaultFiles(ctx)};
    run.files.push_back({QStringLiteral("its level table"), tablePath});
    run.files.push_back({QStringLiteral("its report"), reportsFolder(), true});
    for (RunFile& f : more) run.files.push_back(std::move(f));
    return run;
}

bool runFilesWritable(const RunContext& ctx, const RunFiles& run) {
    for (const RunFile& file : run.files) {
        files::FileError err;
        const QString probe = file.inFolder ? file.path + QStringLiteral("/probe") : file.path;
        if (files::canWriteWhole(probe, &err, file.links)) continue;
        MsgBox(refusalText(run, file, err), vbOKOnly | vbExclamation, ctx.messageTitle());
        return false;
    }
    return true;
}

}  // namespace tarvo::runcore
