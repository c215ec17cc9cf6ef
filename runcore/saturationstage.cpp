#include "runcore/saturationstage.h"

#include "model/numtext.h"
#include "model/testending.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "runcore/interlock.h"
#include "runcore/outcome.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QScopedValueRollback>

namespace tarvo::runcore {

namespace {

const QString kBlanks20(20, QLatin1Char(' '));
// Why a test stopped in the interlock's pause stopped, as the interlock's question told it.
const QString kInterlockActivated = QStringLiteral("The Interlock was activated");

}  // namespace

bool saturationTestRuns(const RunContext& ctx) { return isSet(ctx.store().SatTestRunning); }

void pressSaturationPause(RunContext& ctx, driverlink::RunHooks& run) {
    // a test within the calibration's own pause (its Abort Cal's) is not the operator's to pause or continue
    if (ctx.isPaused() && !pausedWithinStage(ctx)) return;
    pressPause(ctx, run);
}

void stopSaturationTest(RunContext& ctx) {
    ctx.store().SatTestRunning = kFalse;
    if (ctx.stage) ctx.stage->stoppedByOperator = true;
    stopStepInItsPause(ctx);
}

bool finishSaturationTest(RunContext& ctx) {
    if (!ctx.stage) return false;
    // the question's abort is the test's: the calibration's end was taken before the test began
    ctx.store().AbortRequest = kFalse;
    ctx.endNoted.reset();
    // a question the running test paused for is its own pause: the test stops in it (SaturationStage::end)
    if (!ctx.stepPause && ctx.isPaused()) {
        ctx.stepPause.emplace();
        ctx.stepPause->phase = RunPhase::MakingTable;
    }
    stopSaturationTest(ctx);
    return true;
}

bool stopSaturationTestForExit(RunContext& ctx) {
    if (!ctx.stage) return false;
    const bool byPlan = ctx.link().unattendedEnding().has_value();
    stopSaturationTest(ctx);
    if (byPlan) ctx.stage->stoppedByOperator = false;  // the plan says why it ended the test
    return true;
}

bool closeAfterSaturationTest(RunContext& ctx) {
    if (!ctx.stage) return false;
    // the program's exit (its question answered) goes on once the window has gone
    const bool programExits = isSet(store().ExitAccepted);
    ctx.afterSteps([&form = ctx.form(), programExits] {
        const QScopedValueRollback<Flag> answered(store().ExitAccepted, kTrue);
        QWidget* frame = form.parentWidget() ? form.parentWidget() : &form;
        frame->close();
        if (shell::Launcher* launcher = shell::launcher(); launcher && programExits) launcher->close();
    });
    return true;
}

SaturationStage::SaturationStage(RunContext& ctx, driverlink::RunHooks& run, int points, float stopMhz)
    : ctx_(ctx),
      run_(run),
      ownPauses_(ctx),
      mark_(ctx.mark()),
      takesPauses_(!ctx.isPaused()),
      points_(points),
      stopMhz_(stopMhz) {
    ctx_.stage.emplace();
    beginStageProgress(ctx_, PassKind::Saturation, {{points_, 0}});
}

SaturationStage::~SaturationStage() {
    ctx_.store().PauseRequest = kFalse;
    ctx_.stage.reset();
}

void SaturationStage::heading(float freqMhz, float levelDbm) {
    headingMhz_ = freqMhz;
    headingDbm_ = levelDbm;
    // what the continue of a pause taken for the Abort question sends too
    ctx_.stepFreqMhz = freqMhz;
    ctx_.stepLevelDbm = levelDbm;
}

bool SaturationStage::goesOn() const { return saturationTestRuns(ctx_) && !ctx_.runEnded(mark_); }

bool SaturationStage::pointBegins() {
    if (!goesOn()) return false;
    // a test within the calibration's own pause takes no pause of its own: the interlock stops it
    if (heldByInterlock_ && !takesPauses_) return false;
    if (takesPauses_ && (isSet(ctx_.store().PauseRequest) || ctx_.isPaused())) {
        showPaused(true);
        const bool continued = pauseWithinStep(ctx_, run_, headingDbm_);
        showPaused(false);
        if (!continued || !goesOn()) return false;
    }
    heldByInterlock_ = false;
    rfOffs_ = ctx_.link().rfOffs();
    return true;
}

bool SaturationStage::interrupted() const {
    const bool pauseAsked = takesPauses_ && isSet(ctx_.store().PauseRequest);
    return pauseAsked || ctx_.link().rfOffs() != rfOffs_ || ctx_.runEnded(mark_);
}

bool SaturationStage::sendsLevel(float dbm) {
    if (interlockFoundOpen() || interrupted()) return false;
    return !ended(ctx_.link().setLevelInterlockAsked(dbm)) && !interrupted();
}

bool SaturationStage::readWhole() {
    if (interrupted()) return false;
    ctx_.link().forgetInterlockAnswer();  // the question goes out now, after the readings
    return !interlockFoundOpen() && !interrupted();
}

bool SaturationStage::switchesRfOn() {
    driverlink::DriverLink& link = ctx_.link();
    if (link.rfIsOn()) return true;
    const RunContext::StepMark switching = ctx_.mark();
    if (ended(link.rfOn()) || ctx_.runEnded(switching)) return false;
    // RF not on for another reason than the interlock: the test goes on as its readings find it
    if (link.rfIsOn() || !link.interlockReported()) return true;
    pauseForInterlock();
    return false;
}

bool SaturationStage::interlockFoundOpen() {
    const RunContext::StepMark asked = ctx_.mark();
    if (!ctx_.link().checkILok()) return false;
    if (!ctx_.runEnded(asked)) pauseForInterlock();
    return true;
}

// The question has switched RF off and told the operator; the test waits in its own pause for the continue.
void SaturationStage::pauseForInterlock() {
    heldByInterlock_ = true;
    if (takesPauses_) askStepPauseForInterlock(ctx_);
}

void SaturationStage::pointDone() {
    ++done_;
    stagePointDone(ctx_);
}

// The progress window names the point the test is paused at, and the point under way again after.
void SaturationStage::showPaused(bool paused) {
    shell::ProgressWindow* window = shell::openWaitingUi();
    if (!window) return;
    if (!paused) {
        window->SetLabel(labelBeforePause_);
        return;
    }
    labelBeforePause_ = window->labelText();
    window->SetLabel(QStringLiteral("Paused @ ") + model::fixedDecimal(vb::Format(headingMhz_, "###0.000")) +
                     QStringLiteral(" MHz"));
}

std::optional<QString> SaturationStage::end(bool ranToItsEnd) {
    ctx_.store().PauseRequest = kFalse;
    // a test stopped in a pause its point loop did not come back to (Start Test's question, the exit's
    // question answered Cancel as the test stopped) leaves it here, RF off
    if (ctx_.isPaused() && ctx_.stepPause && !ctx_.stepPause->continued) {
        ctx_.stepPause->stopped = true;
        (void)pauseWithinStep(ctx_, run_, headingDbm_);
    }
    if (ranToItsEnd) return std::nullopt;
    const driverlink::DriverLink& link = ctx_.link();
    const std::optional<QString>& byPlan = link.unattendedEnding();
    model::TestEnd how{model::TestEndKind::AbortedByOperator, link.lastSentFrequency(), {}};
    if (heldByInterlock_ && !byPlan)
        how = {model::TestEndKind::StoppedByFault, how.freqMhz, kInterlockActivated};
    else if (ctx_.stage && ctx_.stage->stoppedByOperator)
        how.kind = model::TestEndKind::AbortedByOperator;
    else if (ctx_.failureToldSince(mark_))
        how.kind = model::TestEndKind::StoppedByFault;
    else if (byPlan)
        how = {model::TestEndKind::EndedByPlan, how.freqMhz, oneLine(*byPlan)};
    stoppedStatus_ = QStringLiteral("   ") + model::runEndLine(how, QStringLiteral("SATURATION TEST")) + kBlanks20;
    stopStageProgress(ctx_);
    const model::TestEnding ending{.how = model::runEndLine(how, QStringLiteral("Saturation test")),
                                   .atMhz = how.freqMhz,
                                   .untested = model::spanFromText(headingMhz_, stopMhz_)};
    return ending.text();
}

}  // namespace tarvo::runcore
