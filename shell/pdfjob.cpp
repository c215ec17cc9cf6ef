/*
 * Makes one PDF report at a time on a worker thread. startPdfReport fills g_job, opens the
 * progress window and starts the thread; make() runs there and publishes its progress through an
 * atomic that a timer in the window reads. The thread's end leads to finish(), which takes the job
 * away, closes the window and tells the result. The program's exit goes through finish() too, but
 * without the box.
 */
#include "shell/pdfjob.h"

#include "model/modelmessages.h"
#include "platform/forms/dialogs.h"
#include "shell/progresswindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace tarvo::shell {

namespace {

const QString kTitle = QStringLiteral("PDF report");

// The PDF being made. Its thread owns `report` and the outcome until it ends; the window's thread reads
// only `percent` meanwhile (the progress window's ticks, which may come after the job is gone, share it).
struct Job {
    // Tells jobs apart: a finished signal still queued for an earlier job must not end a later
    // one.
    int id = 0;
    PdfReport report;
    QString path;
    std::shared_ptr<std::atomic<int>> percent = std::make_shared<std::atomic<int>>(0);
    bool written = false;
    files::FileError err;
    std::unique_ptr<QThread> thread;
    // The window belongs to its parent and may be destroyed before the job ends; this pointer then
    // turns null.
    QPointer<ProgressWindow> window;
};

std::unique_ptr<Job> g_job;
int g_lastId = 0;

QString progressText(int percent) { return QStringLiteral("Making the PDF report... %1 %").arg(percent); }

// Runs on the job's thread, so it must not touch widgets.
void make(Job& job) {
    readResultsFileOf(job.report);
    job.written = writePdfReport(job.report, job.path, &job.err, [&job](int p) { *job.percent = p; });
}

// The thread has ended (or is waited for): the progress window goes, the operator hears how it went.
void finish(bool tell) {
    if (!g_job) return;
    // Taken out of g_job first: while the box below is open another report can be started, and a
    // late finished signal finds no job to end twice.
    std::unique_ptr<Job> job = std::move(g_job);
    job->thread->wait();
    if (job->window) {
        job->window->close();
        job->window->deleteLater();
    }
    if (!tell) return;
    if (job->written)
        MsgBox(pdfSavedText(job->report, job->path), vbInformation, kTitle);
    else
        model::showFileNotSaved(job->path, job->err);
}

ProgressWindow* progressWindow(QWidget* parent, std::shared_ptr<const std::atomic<int>> percent) {
    auto* w = new ProgressWindow(parent);
    w->setCaption(kTitle);
    w->SetLimit(0, 100);
    w->SetLabel(progressText(0));
    auto* ticker = new QTimer(w);
    QObject::connect(ticker, &QTimer::timeout, w, [w, percent] {
        w->SetValue(*percent);
        w->SetLabel(progressText(*percent));
    });
    ticker->start(100);
    w->showForm();
    return w;
}

}  // namespace

bool startPdfReport(PdfReport report, const QString& path, QWidget* parent) {
    if (g_job) {
        MsgBox(QStringLiteral("The PDF report %1 is still being made: ask again once it is saved.").arg(g_job->path),
               vbInformation, kTitle);
        return false;
    }
    // A static initialiser runs once, so later reports add no second connection.
    static const bool exitWaits = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { waitForPdfReport(false); });
        return true;
    }();
    (void)exitWaits;
    g_job = std::make_unique<Job>();
    Job& job = *g_job;
    job.id = ++g_lastId;
    job.report = std::move(report);
    job.path = path;
    job.thread.reset(QThread::create([&job] { make(job); }));
    // With qApp as the context the call is queued to the application's thread, where finish() may
    // use windows.
    QObject::connect(job.thread.get(), &QThread::finished, qApp, [id = job.id] {
        if (g_job && g_job->id == id) finish(true);
    });
    job.window = progressWindow(parent, job.percent);
    job.thread->start();
    return true;
}

bool pdfReportBeingMade() { return g_job != nullptr; }

void waitForPdfReport(bool tell) { finish(tell); }

}  // namespace tarvo::shell
