// The amplifier saturation test on the bench: one point, and the whole grid after table making.
#include "radiated/run/saturation.h"
#include "driverlink/windowadapter.h"
#include "model/numtext.h"
#include "model/textfiles.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/parts.h"
#include "runcore/outcome.h"
#include "runcore/runresults.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QDateTime>

namespace tarvo::radiated {

namespace {

const QString Blanks20 = QString(20, QLatin1Char(' '));

}  // namespace

QString saturationFile() { return files::programPath(QStringLiteral("\\Temp\\Saturation Test.txt")); }

bool SaturationTest::RadSaturationPoint(float freq, float level) {
    driverlink::DriverLink& gen = ctx_.link();
    run_.SetStatus(QStringLiteral("   SATURATION TEST ") + Blanks20);
    auto& link = driverlink::services();
    if (runcore::ended(gen.setFreq2(freq))) return false;
    if (runcore::ended(gen.setLevel(level))) return false;
    link.wait(10);
    const float pc = gen.powerMeter2Reading().legacy();
    link.wait(10);
    if (runcore::ended(gen.setLevel(float(double(level) - SaturationStepDb)))) return false;
    link.wait(10);
    const float pt = gen.powerMeter2Reading().legacy();
    link.yield();
    model::AppendToFile(saturationFile(), saturationLine(freq, pc, pt), false);
    return saturationPointPasses(pc, pt);
}

bool SaturationTest::RadSaturationTest(std::array<qint16, 1701>& levels, int points) {
    GlobalStore& g = ctx_.store();
    driverlink::DriverLink& gen = ctx_.link();
    const model::RadCalVector& v = g.RadCalVectorData;
    auto& link = driverlink::services();
    shell::ProgressWindow* progress = shell::WaitingUi();
    progress->showForm();
    progress->SetLimit(vb::CInt(v.StartFreq), vb::CInt(v.StopFreq));
    progress->setCaption(QStringLiteral("Amplifier saturation Test"));
    progress->SetLabel(QStringLiteral("Start Test"));
    g.SatTestRunning = kTrue;
    for (const QString& line : saturationHead(ctx_.settings().TableName.value(), QDateTime::currentDateTime()))
        model::AppendToFile(saturationFile(), line, false);
    bool result = true;
    float f = v.StartFreq;
    int i = 0;
    bool started = !runcore::ended(gen.setFreq2(f)) && !runcore::ended(gen.setLevel(float(levels[0]) / 10.0f));
    if (started) {
        link.wait(500);
        gen.powerMeter2Reading().legacy();
        started = !runcore::ended(gen.rfOn());
    }
    const int count = std::min(points, model::TablePoints);
    runcore::beginStageProgress(ctx_, runcore::PassKind::Saturation, {{count, 0}});
    while (started && isSet(g.SatTestRunning) && i < count) {
        link.yield();
        if (auto* open = shell::openWaitingUi()) {
            open->SetValue(vb::CInt(f));
            open->SetLabel(QStringLiteral("Test @ ") +
                           model::fixedDecimal(vb::FormatSingle(f, QStringLiteral("###0.000"))) +
                           QStringLiteral(" MHz"));
        }
        if (!RadSaturationPoint(f, float(levels[std::size_t(i)]) / 10.0f)) result = false;
        runcore::stagePointDone(ctx_);
        const float tested = f;
        ++i;
        f = v.StepInPercent ? float(double(f) * (1.0 + double(v.Step) * 0.01)) : float(double(f) + double(v.Step));
        if (f > v.StopFreq) f = v.StopFreq;
        link.yield();
        if (!(tested < v.StopFreq)) break;
    }
    shell::closeWaitingUi();
    runcore::goesOn(gen.rfOff());  // the test ends here either way
    model::AppendToFile(saturationFile(), QStringLiteral("\r\n"), false);
    if (!started) result = false;
    if (result) {
        run_.SetStatus(QStringLiteral("   END SATURATION TEST ") + Blanks20);
    } else {
        unlock();
        run_.SetStatus(QStringLiteral("   FAILED SATURATION TEST ") + Blanks20);
        MsgBox(QStringLiteral("Amplifer not suitable for testing.") + QStringLiteral("\r\n") +
                   QStringLiteral("See \\Temp\\Saturation Test.txt for detail."),
               vbCritical | vbOKOnly, DefaultMsgTitle);
    }
    g.SatTestRunning = kFalse;
    w_.setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Start Cal"));
    return result;
}

}  // namespace tarvo::radiated
