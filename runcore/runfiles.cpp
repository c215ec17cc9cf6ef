/*
 * Gathers into one RunFiles list what a test or a calibration will write, the two default files
 * first, and hands that list with its calibration flag to model::filesWritable. A list is built
 * from the context as it stands at the call, so a title changed afterwards needs a new one.
 */
#include "runcore/runfiles.h"

#include "model/displaysetting.h"
#include "model/results.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"

namespace tarvo::runcore {

namespace {

QString reportsFolder() { return files::programPath(QStringLiteral("\\Reports")); }

// The files every START writes: the window's default settings and display settings.
std::vector<RunFile> defaultFiles(const RunContext& ctx) {
    return {
        {QStringLiteral("the window's default settings"), files::programPath(model::defaultSettingsFile(ctx.app()))},
        {QStringLiteral("the window's display settings"), files::programPath(model::defaultDisplayFile(ctx.app()))}};
}

}  // namespace

RunFiles testFiles(const RunContext& ctx) {
    RunFiles run{false, defaultFiles(ctx)};
    QString title = ctx.display().TitleName.value();
    // A NUL is no white space to trimmed(), so a title of NULs alone would otherwise count as
    // typed.
    title.remove(QChar(0));
    if (title.trimmed().isEmpty()) {
        run.files.push_back({QStringLiteral("its report"), reportsFolder(), true});
        return run;
    }
    for (RunFile& f : model::reportFilesOf(model::reportPathOf(title.trimmed()))) run.files.push_back(std::move(f));
    return run;
}

RunFiles calibrationFiles(const RunContext& ctx, const QString& tablePath, std::vector<RunFile> more) {
    RunFiles run{true, defaultFiles(ctx)};
    for (RunFile& f : model::calibrationTableFilesOf(tablePath)) run.files.push_back(std::move(f));
    run.files.push_back({QStringLiteral("its report"), reportsFolder(), true});
    // `more` is this function's own copy, so its entries can be moved out.
    for (RunFile& f : more) run.files.push_back(std::move(f));
    return run;
}

bool runFilesWritable(const RunContext& ctx, const RunFiles& run) {
    return model::filesWritable(run.calibration, run.files, ctx.messageTitle());
}

}  // namespace tarvo::runcore
