// A closed-loop bulk-current-injection test (levelled on the monitoring probe) with "Int AM 1KHz" at 80 % set:
// without "Level on the carrier" the run levels and dwells its sweep on the unmodulated carrier, so its START says
// so before RF and asks whether to go on, and every statement of the test (the report, its facts, its results
// and its PDF) names "OFF" (CW) as what the EUT got and the AM set as not applied; with "Level on the carrier"
// the AM goes out for each dwell and the test states it as set. Judged on the generator simulator's command
// log and on the files read back; a plan's step with it is answered as its method allows (ISO 11452-4 tests
// CW) and said so on the standard error.
#include "autorunbench.h"

#include "model/levellingchoices.h"
#include "model/methodrules.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "model/testplan.h"
#include "shell/pdfreport.h"
#include "shell/plan/planreport.h"
#include "shell/plan/planrunner.h"
#include "shell/tests/pdfreadback.h"
#include "windows/settingsfiles.h"

#include <QRegularExpression>
#include <QTemporaryFile>

#include <unistd.h>
#include <cstdio>

namespace tarvo::automotive::testing {
namespace {

// The report's lines of the AM set and not applied (after the line "Modulation type: OFF").
const QString kSetLine = QStringLiteral("Modulation set:        Int AM 1KHz 80 %, not applied:");
const QString kWhyLine = QStringLiteral("                       levelled and dwelt on the unmodulated carrier");
const QString kDeviation =
    QStringLiteral("Modulation Int AM 1kHz 80 % set, not applied: levelled and dwelt on the unmodulated carrier (CW)");

// Where the generator stood at each of its commands while RF was on: the frequency and whether the
// modulation was on, from command `from` on (the state the commands before it left counts).
struct HeldWithRf {
    float freq;
    bool modulated;
};
std::vector<HeldWithRf> heldWithRf(const QStringList& commands, int from) {
    std::vector<HeldWithRf> out;
    bool rf = false, modulated = false;
    float freq = 0;
    for (int i = 0; i < commands.size(); ++i) {
        const QString& c = commands[i];
        const QString argument = c.mid(6).chopped(1).trimmed();
        if (c.startsWith(QLatin1String("#SRFO "))) rf = argument == QLatin1String("ON");
        if (c.startsWith(QLatin1String("#SMON "))) modulated = argument == QLatin1String("ON");
        if (c.startsWith(QLatin1String("#SCFR "))) freq = argument.section(QLatin1Char(' '), 0, 0).toFloat();
        if (i >= from && rf) out.push_back({freq, modulated});
    }
    return out;
}

class ModulationNotApplied : public AutoRunBench {
protected:
    // The closed loop from the flat table over 1-`stopMhz` MHz, AM 1 kHz at 80 %, "Level on the carrier" as
    // `carrier` beside its settings file.
    void closedLoop(bool carrier, float stopMhz = 20) {
        bciTestSetUp(3);
        ASSERT_EQ(store().TestMethod, 3);
        store().AutoSettings.StopFreq = stopMhz;
        levelOnTheCarrier(run().context().settingsFilePath(), carrier);
    }
    static void levelOnTheCarrier(const QString& settingsFile, bool carrier) {
        model::LevellingChoices choices;
        choices.carrierLevelling = carrier;
        ASSERT_TRUE(model::writeLevellingChoices(model::levellingChoicesPath(settingsFile), choices));
    }
    // The START's question of the modulation not applied, each time it was asked.
    QList<ScriptedDialogs::Record> carrierQuestions() const {
        QList<ScriptedDialogs::Record> asked;
        for (const ScriptedDialogs::Record& r : dialogs.recordsOf(QStringLiteral("MsgBox")))
            if (r.text.startsWith(model::kCarrierOnlyWarning)) asked << r;
        return asked;
    }
    static QString question(const QString& scans) {
        return model::kCarrierOnlyWarning + QStringLiteral(": the EUT gets CW in ") + scans +
               QStringLiteral(
                   ", not the Int AM 1KHz 80 % set.\r\n\"Level on the carrier\" (the levelling choices) switches the "
                   "modulation on for each dwell.\r\nContinue?");
    }
    static model::RunResults resultsBeside(const QString& report) {
        model::RunResults results;
        QString why;
        EXPECT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), results, &why))
            << why.toStdString();
        return results;
    }
    static QStringList modulationEvents(const model::RunResults& results) {
        QStringList texts;
        for (const model::ResultEvent& e : results.events())
            if (e.kind == model::kModulationEvent) texts << e.text;
        return texts;
    }
    // The PDF of the report, as pdftotext reads it on one line; empty without poppler.
    static QString pdfWords(const QString& report) {
        if (!pdfreadback::havePoppler()) return {};
        const QString pdf = shell::savePdfReportOf(report);
        EXPECT_FALSE(pdf.isEmpty());
        return pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    }
};

// Answered No the START ends there: nothing goes to the generator, no test information is asked for, the window
// is back at rest with no closed loop left set.
TEST_F(ModulationNotApplied, TheStartAsksBeforeAnythingIsSentAndNoEndsIt) {
    ASSERT_NO_FATAL_FAILURE(closedLoop(false));
    dialogs.whenText(model::kCarrierOnlyWarning).answer(vbNo);
    dialogs.clearRecords();
    const int before = commandCount();
    window->button(QStringLiteral("cmdExec"))->click();
    const QList<ScriptedDialogs::Record> asked = carrierQuestions();
    ASSERT_EQ(asked.size(), 1) << texts().join(" | ").toStdString();
    EXPECT_EQ(asked.first().text, question(QStringLiteral("its sweep")));
    EXPECT_EQ(asked.first().title, run().context().messageTitle());
    EXPECT_EQ(asked.first().buttons, vbYesNo);
    EXPECT_EQ(asked.first().icon, vbExclamation);
    EXPECT_EQ(texts().last(), asked.first().text) << "nothing asked after it";
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_FALSE(shell::existingInfoUi() && shell::existingInfoUi()->isVisible());
    EXPECT_EQ(commandCount(), before) << generatorCommands().mid(before).join(", ").toStdString();
    EXPECT_FALSE(isSet(store().CurrentProbeRun));
    EXPECT_TRUE(window->button(QStringLiteral("cmdExec"))->enabled());
}

// What a closed loop with the AM set sends and states, with and without "Level on the carrier".
struct RunCase {
    const char* name;
    bool carrierLevelling;
    bool asked;              // the START's question (answered Yes)
    bool modulated;          // the AM on at the generator for each dwell; else never on from the start to the end
    const char* type;        // the report's "Modulation type:"
    const char* depth;       // its "Modulation depth:" ("": no such line; then the AM set is said not applied)
    const char* facts;       // the facts' Modulation
    const char* notApplied;  // the facts' ModulationNotApplied, the results' event and the PDF's deviation ("": none)
};
const RunCase kRunCases[] = {
    {"OnTheCarrierEveryStatementSaysTheAmWasNotApplied", false, true, false, "OFF", "", "OFF", "Int AM 1kHz 80 %"},
    {"LevelledOnTheCarrierTheAmGoesOutForEachDwellAsSet", true, false, true, "Int AM 1KHz", "80 %", "Int AM 1kHz 80 %",
     ""},
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ClosedLoopWithAm : public ModulationNotApplied, public ::testing::WithParamInterface<RunCase> {};

// The test runs as ever (gone on at the question where it is asked, before RF), and states what the EUT got: the
// report's "Modulation type:" (with the AM set said not applied, and no depth, where it was not), its facts, its
// results' event and its PDF (the report's text and "Deviations from the method").
TEST_P(ClosedLoopWithAm, SendsAndStatesTheModulationTheEutGets) {
    const RunCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(closedLoop(c.carrierLevelling));
    const int before = commandCount();
    std::optional<QStringList> sentWhileAsked;
    dialogs.whenText(model::kCarrierOnlyWarning).answer(vbYes).whileOpen([&] {
        sentWhileAsked = generatorCommands().mid(before);
    });
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << texts().join(" | ").toStdString();
    ASSERT_EQ(carrierQuestions().size(), c.asked ? 1 : 0) << texts().join(" | ").toStdString();
    if (c.asked) {
        ASSERT_TRUE(sentWhileAsked.has_value());
        EXPECT_TRUE(sentWhileAsked->filter(QStringLiteral("#SRFO ON")).isEmpty()) << "RF on before the question";
    }

    // the generator: the AM on for each point's dwell, or off before RF first came on and never on again
    const QString report = shell::lastRun().reportPath;
    const model::RunResults results = resultsBeside(report);
    ASSERT_GT(results.points().size(), 30u);
    const QStringList sent = generatorCommands().mid(before);
    const int modulationOn = int(sent.filter(QStringLiteral("#SMON ON")).size());
    if (c.modulated) {
        EXPECT_GE(modulationOn, int(results.points().size())) << "the AM sent for each dwell";
    } else {
        EXPECT_EQ(modulationOn, 0) << sent.join(", ").toStdString();
        const std::vector<HeldWithRf> held = heldWithRf(generatorCommands(), before);
        ASSERT_FALSE(held.empty());
        for (const HeldWithRf& h : held) EXPECT_FALSE(h.modulated) << h.freq << " MHz with the modulation on";
    }

    const QStringList lines = files::readTextLines(report);
    const QString text = lines.join(QLatin1Char('\n'));
    const qsizetype type = lines.indexOf(
        QRegularExpression(QStringLiteral("^\\tModulation type:\\s+%1$").arg(QRegularExpression::escape(c.type))));
    ASSERT_GE(type, 0) << text.toStdString();
    if (*c.depth) {
        EXPECT_TRUE(lines.value(type + 1).contains(
            QRegularExpression(QStringLiteral("^\\tModulation depth:\\s+%1$").arg(QLatin1String(c.depth)))))
            << text.toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("Modulation set:")).isEmpty()) << text.toStdString();
    } else {
        EXPECT_EQ(lines.mid(type + 1, 2), (QStringList{QLatin1Char('\t') + kSetLine, QLatin1Char('\t') + kWhyLine}))
            << text.toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("Modulation depth:")).isEmpty()) << text.toStdString();
    }

    const model::TestFactsRead facts = model::readTestFacts(model::testFactsPath(report));
    ASSERT_TRUE(facts.found && facts.problem.isEmpty()) << facts.problem.toStdString();
    EXPECT_EQ(facts.facts.modulation, QLatin1String(c.facts));
    EXPECT_EQ(facts.facts.modulationNotApplied, QLatin1String(c.notApplied));
    const QStringList event =
        *c.notApplied ? QStringList{QStringLiteral("OFF (CW) in its sweep; %1 set, not applied: levelled and dwelt on "
                                                   "the unmodulated carrier")
                                        .arg(QLatin1String(c.notApplied))}
                      : QStringList{};
    EXPECT_EQ(modulationEvents(results), event);

    const QString words = pdfWords(report);
    if (words.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    if (*c.notApplied) {
        EXPECT_TRUE(
            words.contains(QStringLiteral("Deviations from the method ") + kDeviation + QStringLiteral(" Calibration")))
            << words.left(2500).toStdString();
        // the report's text: its lines of the AM set and not applied (pdftotext gives its labels apart)
        EXPECT_TRUE(words.contains(
            QStringLiteral("Int AM 1KHz 80 %, not applied: levelled and dwelt on the unmodulated carrier Peak")))
            << words.left(4000).toStdString();
    } else {
        EXPECT_FALSE(words.contains(QStringLiteral("not applied"))) << words.left(2500).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, ClosedLoopWithAm, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A multi-scan closed loop whose sweep row and CW row both set the AM: the sweep row runs on the carrier, the CW
// row holds its frequency with the AM on (its hold comes on with the modulation set and keeps it). The START
// names the sweep row alone, and the statements say so: its row OFF with the AM not applied, the CW row's AM.
TEST_F(ModulationNotApplied, AClosedLoopsCwRowKeepsItsAmAndItsSweepRowAloneIsSaidNotApplied) {
    ASSERT_NO_FATAL_FAILURE(closedLoop(false));
    model::TestSettings& s = store().AutoSettings;
    sweepThenCwRows(s, 1, QStringLiteral("tab_FLAT100"));
    s.CWTime = 3;
    for (std::size_t row = 0; row < 2; ++row) store().AutoDisplay.MsLimitFile[row].set(QStringLiteral("FLAT100"));
    const int before = commandCount();
    dialogs.whenText(model::kCarrierOnlyWarning).answer(vbYes);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd(10 * 60 * 1000));
    const QList<ScriptedDialogs::Record> asked = carrierQuestions();
    ASSERT_EQ(asked.size(), 1) << texts().join(" | ").toStdString();
    EXPECT_EQ(asked.first().text, question(QStringLiteral("its row 1")));

    int sweepHeld = 0, cwHeld = 0;
    for (const HeldWithRf& h : heldWithRf(generatorCommands(), before)) {
        if (h.freq > 45) {
            ++cwHeld;
            EXPECT_TRUE(h.modulated) << "the CW row at " << h.freq << " MHz without its AM";
        } else {
            ++sweepHeld;
            EXPECT_FALSE(h.modulated) << "the sweep row at " << h.freq << " MHz with the AM on";
        }
    }
    EXPECT_GT(sweepHeld, 0);
    EXPECT_GT(cwHeld, 0);

    const QString report = shell::lastRun().reportPath;
    const QStringList lines = files::readTextLines(report);
    const qsizetype set = lines.indexOf(QStringLiteral("\t\t") + kSetLine);
    ASSERT_GE(set, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.value(set + 1), QStringLiteral("\t\t") + kWhyLine);
    EXPECT_TRUE(lines.value(set - 1).contains(QRegularExpression(QStringLiteral("^\\t\\tModulation type:\\s+OFF$"))));
    const model::TestFactsRead facts = model::readTestFacts(model::testFactsPath(report));
    EXPECT_EQ(facts.facts.modulation, QStringLiteral("OFF\nInt AM 1kHz 80 %"));
    EXPECT_EQ(facts.facts.modulationNotApplied, QStringLiteral("Int AM 1kHz 80 %"));
    EXPECT_EQ(modulationEvents(resultsBeside(report)),
              QStringList{QStringLiteral("OFF (CW) in its row 1; Int AM 1kHz 80 % set, not applied: levelled and "
                                         "dwelt on the unmodulated carrier")});
}

// The standard error while a plan runs, read back after it.
class StderrKept {
public:
    StderrKept() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrKept() { restore(); }
    QString text() {
        restore();
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// An unattended plan of two closed-loop steps, the first levelled on the carrier, the second on the carrier
// alone: the plan takes the second as ISO 11452-4 allows (CW), its START's question answered Yes and said so on
// the standard error; both steps run, and the plan's PDF names the AM of the second step as not applied.
TEST_F(ModulationNotApplied, AnUnattendedPlansStepIsAnsweredAsItsMethodAllowsAndThePlansPdfSaysSo) {
    ASSERT_NO_FATAL_FAILURE(closedLoop(false, 5));
    ASSERT_TRUE(QDir().mkpath(bench->path(QStringLiteral("Plans"))));
    const windows::SettingsInUse inUse = windows::settingsInUse(model::App::Automotive);
    const QString display = windows::displayFileNamedIn(inUse.settings);
    model::TestPlan plan;
    plan.title = QStringLiteral("Night BCI");
    plan.eut = QStringLiteral("Harness");
    plan.operatorName = QStringLiteral("J. Smith");
    const bool carrier[] = {true, false};
    for (int i = 0; i < 2; ++i) {
        const QString file = QStringLiteral("Var/Loop%1.TSA").arg(i + 1);
        ASSERT_TRUE(windows::saveAsPair(inUse, bench->path(file), display));
        ASSERT_NO_FATAL_FAILURE(levelOnTheCarrier(bench->path(file), carrier[i]));
        plan.steps.push_back(
            {model::App::Automotive, model::PlanRun::Test, file, {}, QStringLiteral("step %1").arg(i + 1), {}});
    }
    EXPECT_FALSE(model::planStepOnCarrierAsItsMethodAllows(plan.steps[0]));
    EXPECT_TRUE(model::planStepOnCarrierAsItsMethodAllows(plan.steps[1]));
    for (const model::PlanStep& step : plan.steps)
        EXPECT_FALSE(model::planUnattendedProblem(step)) << model::planUnattendedProblem(step)->toStdString();

    StderrKept stderrKept;
    shell::PlanRunner runner(bench->path(QStringLiteral("Plans/night.plan")), plan, model::freshState(plan),
                             shell::PlanOptions{true, true});
    runner.start(0);
    ASSERT_TRUE(runUntil([&runner] { return runner.ended(); }, 6 * 3600 * 1000))
        << runner.progressText().toStdString() << "; " << texts().join(" | ").toStdString();
    const QString told = stderrKept.text();
    for (std::size_t i = 0; i < 2; ++i) {
        const model::StepProgress& p = runner.state().steps[i];
        EXPECT_EQ(p.state, model::StepState::Done) << i << ": " << p.why.toStdString();
    }
    const QString answered = QStringLiteral("Tarvo Fendra plan: box \"") + model::kCarrierOnlyWarning;
    EXPECT_EQ(told.count(answered), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Continue?\" answered Yes: the step's method tests unmodulated (CW)")))
        << told.toStdString();
    const model::TestFactsRead second = model::readTestFacts(model::testFactsPath(runner.state().steps[1].report));
    EXPECT_EQ(second.facts.modulationNotApplied, QStringLiteral("Int AM 1kHz 80 %"));
    // The plan's own facts name no modulation of one step as the whole plan's: its steps' differ (the first got
    // the AM, the second CW), so they are stated step by step.
    const model::TestFactsRead whole = model::readTestFacts(model::testFactsPath(model::reportPathOf(plan.title)));
    ASSERT_TRUE(whole.found && whole.problem.isEmpty()) << whole.problem.toStdString();
    EXPECT_EQ(whole.facts.modulation, QString());
    EXPECT_EQ(whole.facts.modulationNotApplied, QString());

    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = shell::planPdfPath(plan);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    const QString words = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    const qsizetype deviations = words.indexOf(QStringLiteral("Deviations from the method "));
    ASSERT_GE(deviations, 0) << words.left(2500).toStdString();
    EXPECT_TRUE(words.mid(deviations, words.indexOf(QStringLiteral(" Calibration used"), deviations) - deviations)
                    .contains(kDeviation))
        << words.left(2500).toStdString();
}

}  // namespace
}  // namespace tarvo::automotive::testing
