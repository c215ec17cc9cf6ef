// The amplifier saturation test after a conducted calibration: at every point of the calibration grid
// the generator goes to the new table's level and then 5.1 dB higher, and the forward power must rise
// by 3.1 to 7.1 dB. Every point's figures are appended to "\Temp\CondVx Saturation Test.txt".
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "driverlink/windowadapter.h"
#include "model/calreport.h"
#include "model/runsteps.h"
#include "model/textfiles.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "runcore/runresults.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QDateTime>

namespace tarvo::conducted {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kBlanks20(20, QLatin1Char(' '));

QString number(double value) { return vb::RSetK(vb::Format(value, QStringLiteral("##0.00")), 10); }

QString pointLine(const QString& freq, const QString& pc, const QString& pt, const QString& diff) {
    return freq + kTab + pc + kTab + QStringLiteral(" - ") + kTab + pt + kTab + QStringLiteral(" = ") + kTab + diff;
}

}  // namespace

QString saturationFile() { return files::programPath(QStringLiteral("\\Temp\\CondVx Saturation Test.txt")); }

bool SaturationTest::CondSaturationTest() {
    GlobalStore& g = ctx_.store();
    const model::CondCalVector& v = g.CondCalVectorData;
    const std::array<qint16, model::TablePoints>& points = g.CondTableData.Levels;
    const model::CalGrid grid{v.StartFreq, v.StopFreq, v.Step, v.StepType != 0};
    const runcore::RunContext::StepMark endings = ctx_.mark();
    auto failedLink = [&] { return ctx_.failureToldSince(endings); };

    shell::ProgressWindow* waiting = shell::WaitingUi();
    waiting->SetLimit(vb::CInt(v.StartFreq), vb::CInt(v.StopFreq));
    waiting->setCaption(QStringLiteral("Amplifier saturation Test"));
    waiting->SetLabel(QStringLiteral("Start Test"));
    waiting->showForm();
    g.SatTestRunning = kTrue;

    const QString path = saturationFile();
    const QDateTime now = QDateTime::currentDateTime();
    model::AppendToFile(path,
                        vb::LSetK(ctx_.settings().TableName.value(), 50) + QStringLiteral(": Saturation test - ") +
                            model::shortDateText(now.date()) + QStringLiteral(" - ") + model::clockTimeText(now.time()),
                        false);
    model::AppendToFile(path,
                        pointLine(vb::RSetK(QStringLiteral("Freq."), 10), vb::RSetK(QStringLiteral("Pc"), 10),
                                  vb::RSetK(QStringLiteral("Pt"), 10), vb::RSetK(QStringLiteral("Dif."), 10)),
                        false);
    model::AppendToFile(
        path,
        pointLine(vb::RSetK(QStringLiteral("(MHz)"), 10), vb::RSetK(QStringLiteral("(dBm)"), 10),
                  vb::RSetK(QStringLiteral("(dBm)"), 10), vb::RSetK(QStringLiteral("(5.1dB +/-2dB)"), 20)),
        false);

    float f = v.StartFreq;
    bool passed = true;
    runcore::beginStageProgress(ctx_, runcore::PassKind::Saturation, {{int(grid.points().size()), 0}});
    if (!startAt(f, float(points[0]) / 10.0f)) g.SatTestRunning = kFalse;
    for (int i = 0; isSet(g.SatTestRunning) && i < model::TablePoints; ++i) {
        DoEventsOnce();
        if (shell::ProgressWindow* open = shell::openWaitingUi()) {
            open->SetValue(vb::CInt(f));
            open->SetLabel(QStringLiteral("Test @ ") + vb::Format(f, QStringLiteral("###0.000")) +
                           QStringLiteral(" MHz"));
        }
        passed = CondSaturationPoint(f, float(points[std::size_t(i)]) / 10.0f) && passed;
        runcore::stagePointDone(ctx_);
        // a communication error ends the test: RF off, failed, the table is saved all the same
        if (failedLink()) {
            g.SatTestRunning = kFalse;
            passed = false;
        }
        const float tested = f;
        f = grid.next(f);
        if (f > v.StopFreq) f = v.StopFreq;
        DoEventsOnce();
        if (!(tested < v.StopFreq)) break;
    }
    shell::closeWaitingUi();
    // RF off at the end of the test whatever came before
    runcore::goesOn(ctx_.link().rfOff());
    model::AppendToFile(path, QStringLiteral("\r\n"), false);
    if (failedLink()) passed = false;
    tellResult(passed);
    g.SatTestRunning = kFalse;
    if (auto* cal = w_.find(QStringLiteral("cmdMakeExec"))) cal->setCaption(QStringLiteral("Start Cal"));
    return passed;
}

// The first point, then RF on: a failure on the way ends the test there, RF never on after it.
bool SaturationTest::startAt(float freq, float level) {
    const runcore::RunContext::StepMark endings = ctx_.mark();
    driverlink::DriverLink& link = ctx_.link();
    if (link.setFreq(freq, true) != driverlink::Outcome::Done) return false;
    if (link.setLevel(level) != driverlink::Outcome::Done) return false;
    Wait(10);
    (void)link.powerMeterReading(true);  // the first reading, shown
    return !ctx_.failureToldSince(endings) && link.rfOn() == driverlink::Outcome::Done;
}

void SaturationTest::tellResult(bool passed) {
    if (passed) {
        run_.SetStatus(QStringLiteral("   END SATURATION TEST ") + kBlanks20);
        return;
    }
    driverlink::LockFormControls(w_, true, ctx_.store().KeepEnabledNames);
    run_.SetStatus(QStringLiteral("   FAILED SATURATION TEST ") + kBlanks20);
    MsgBox(QStringLiteral("Amplifer not suitable for testing.") + QStringLiteral("\r\n") +
               QStringLiteral("See \\Temp\\CondVx Saturation Test.txt for detail."),
           vbCritical, DefaultMsgTitle);
}

bool SaturationTest::CondSaturationPoint(float freq, float level) {
    const runcore::RunContext::StepMark endings = ctx_.mark();
    run_.SetStatus(QStringLiteral("   SATURATION TEST ") + kBlanks20);
    if (runcore::ended(ctx_.link().setFreq(freq, true))) return false;
    if (runcore::ended(ctx_.link().setLevel(level))) return false;
    const float pt = ctx_.link().powerMeterReading(true).legacy();
    if (ctx_.failureToldSince(endings)) return false;
    const float higher = static_cast<float>(double(level) + 5.1);
    const QString f = number(freq);
    if (higher > ctx_.settings().GenMaxLevel) {
        // the generator's maximum is never exceeded: the point fails unmeasured
        const QString none = vb::RSetK(QStringLiteral("-----"), 10);
        model::AppendToFile(saturationFile(), pointLine(f, none, number(pt), none), false);
        return false;
    }
    if (runcore::ended(ctx_.link().setLevel(higher))) return false;
    const float pc = ctx_.link().powerMeterReading(true).legacy();
    if (ctx_.failureToldSince(endings)) return false;
    const float d = static_cast<float>(double(pc) - double(pt));
    model::AppendToFile(saturationFile(), pointLine(f, number(pc), number(pt), number(d)), false);
    return saturationPointPasses(pt, pc);
}

}  // namespace tarvo::conducted
