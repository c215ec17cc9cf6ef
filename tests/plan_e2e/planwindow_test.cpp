// The plan window on its own: its Save writes only a plan its reader opens again (an entry of the plan or of
// a step the reader would refuse, longer than it takes or with a control character in it, is refused with
// the reader's own reason, and the plan's file on disk stays as it was); its Run checks every step's
// settings file first, and a text beginning with ":" (the name of one of Qt's resources) is no file.
#include "shell/plan/planwindow.h"
#include "model/displaysetting.h"
#include "model/eutmonitoring.h"
#include "model/testplan.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"
#include "platform/forms/controls.h"
#include "shell/plan/planrunner.h"
#include "shell/tests/guitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tarvo::shell {
namespace {

class PlanWindowSave : public testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Plans"))));
        file = path(QStringLiteral("Plans/good.plan"));
    }
    // The reason the reader gives for the plan whose file would hold `plan`: its text after "is not taken: ".
    QString readersReason(const model::TestPlan& plan) const {
        const model::PlanRead read = model::parseTestPlan(model::testPlanBytes(plan), QStringLiteral("x.plan"));
        if (read.plan) return {};
        const QString mark = QStringLiteral("is not taken: ");
        const qsizetype at = read.problem.indexOf(mark);
        return at < 0 ? read.problem : read.problem.mid(at + mark.size());
    }
    QStringList boxes() const {
        QStringList texts;
        for (const auto& r : dialogs.recordsOf(QStringLiteral("MsgBox"))) texts << r.text;
        return texts;
    }
    QString file;
};

// Every entry the reader checks, of the plan and of the selected step, with a text too long for it and with a
// tab in it: Save refuses, its box gives the reason the reader would give for the file, the file is unchanged
// and still opens.
TEST_F(PlanWindowSave, AnEntryTheReaderRefusesIsRefusedWithItsReasonAndTheFileKept) {
    PlanWindow w;
    w.fillFromTemplate(model::PlanTemplate::Iso11452_5, {QStringLiteral("Var/Strip.tsa")});
    w.textBox(QStringLiteral("tbPlanTitle"))->setText(QStringLiteral("Controller X"));
    ASSERT_TRUE(w.savePlan(file)) << boxes().join('|').toStdString();
    const QByteArray good = files::readFileWhole(file).value_or(QByteArray());
    ASSERT_FALSE(good.isEmpty());

    struct Entry {
        const char* box;
        bool ofStep;  // the step's entry, taken by Apply
    };
    const Entry entries[] = {{"tbPlanTitle", false}, {"tbStandard", false}, {"tbEut", false},
                             {"tbLab", false},       {"tbOperator", false}, {"tbStepTitle", true},
                             {"tbSettings", true},   {"tbTable", true},     {"tbPrompt", true}};
    const QString tooLong(model::TestPlan::MostTextChars + 1, QLatin1Char('x'));
    const QString tabbed = QStringLiteral("left\tright");
    for (const Entry& e : entries)
        for (const QString& value : {tooLong, tabbed}) {
            const std::string what = std::string(e.box) + (value == tabbed ? " with a tab" : " too long");
            PlanWindow edit;
            ASSERT_TRUE(edit.openPlan(file));
            edit.list(QStringLiteral("lstSteps"))->setListIndex(0);
            edit.textBox(QLatin1String(e.box))->setText(value);
            if (e.ofStep) edit.button(QStringLiteral("cmdApply"))->fire(Event::Click);
            dialogs.clearRecords();
            EXPECT_FALSE(edit.savePlan(file)) << what;
            const QStringList told = boxes();
            ASSERT_EQ(told.size(), 1) << what;
            const QString reason = readersReason(edit.plan());  // the entries as Save took them
            ASSERT_FALSE(reason.isEmpty()) << what << ": the reader takes it";
            EXPECT_TRUE(told.front().startsWith(QStringLiteral("The plan cannot be saved: "))) << what;
            EXPECT_TRUE(told.front().contains(reason)) << what << ": " << told.front().toStdString();
            EXPECT_EQ(files::readFileWhole(file).value_or(QByteArray()), good) << what;
        }
    EXPECT_TRUE(model::readTestPlan(file).plan.has_value());
}

// A step's settings file named as one of the program's own resources (":/..." that Qt opens) is no file of
// the lab's: the plan read from its file is refused before anything runs, by the file's line, and Run says
// so; a settings file in the program folder passes.
TEST_F(PlanWindowSave, ASettingsFileBeginningWithAColonIsNoFileAndThePlanDoesNotRun) {
    const QString resource = QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png");
    ASSERT_TRUE(QFileInfo(resource).isFile()) << "the resource the test names is in Qt";
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Var"))));
    ASSERT_TRUE(files::writeFileWhole(path(QStringLiteral("Var/Strip.tsa")), QByteArray(1865, ' ')));
    PlanWindow w;
    w.fillFromTemplate(model::PlanTemplate::Iso11452_5, {QStringLiteral("Var/Strip.tsa")});
    ASSERT_TRUE(w.savePlan(file));
    ASSERT_FALSE(model::planRunProblem(model::readTestPlan(file))) << "the program folder's settings file passes";

    w.list(QStringLiteral("lstSteps"))->setListIndex(0);
    w.textBox(QStringLiteral("tbSettings"))->setText(resource);
    w.button(QStringLiteral("cmdApply"))->fire(Event::Click);
    ASSERT_TRUE(w.savePlan(file));
    const std::optional<QString> problem = model::planRunProblem(model::readTestPlan(file));
    ASSERT_TRUE(problem.has_value()) << "a resource passed the check before Run";
    EXPECT_TRUE(problem->contains(QStringLiteral("good.plan, line 7: step 1 (\"stripline\"): the settings file \"") +
                                  resource + QStringLiteral("\" names no file")))
        << problem->toStdString();
    dialogs.clearRecords();
    EXPECT_FALSE(w.runPlan());
    EXPECT_EQ(w.runner(), nullptr);
    ASSERT_EQ(boxes().size(), 1) << boxes().join('|').toStdString();
    EXPECT_TRUE(boxes().front().contains(*problem)) << boxes().front().toStdString();
    EXPECT_TRUE(boxes().front().contains(QStringLiteral("Nothing of the plan runs.")));
}

// Before an unattended plan runs, every step to run is checked for what its START would ask with no operator
// to answer: a scan run with the modulation off where the step's method tests modulated only (the modulation
// each multi-scan row runs with, not the single scan's), and EUT monitoring set up beside the settings file of
// a method whose run does not watch the EUT (the stripline). The plan is refused by the step's line before its
// first step runs; the unmodulated test of a method that tests CW (ISO 11452-4, -5) passes, its START's question
// answered by the plan. With an operator the START asks the operator, and the plan is not refused for it. The
// refusal names the step's method as the reports name it and says what lets the plan run.
TEST_F(PlanWindowSave, TheCheckBeforeAnUnattendedPlanNamesAStepItsStartWouldStopAt) {
    struct Case {
        const char* name;
        model::App app;
        qint16 modulation;         // the single scan's
        std::vector<qint16> rows;  // a multi-scan test's rows' modulations; none: a single scan
        bool stripline;            // the automotive window's method option
        bool monitored;            // EUT monitoring set up beside the settings file
        const char* refused;       // the reason that names the step; none: it passes
        bool acceptedAsCw;         // the plan answers the START's modulation question for it
    };
    const char* offForIec3 =
        "runs its sweep with the modulation OFF, where its method, IEC 61000-4-3 radiated field, "
        "tests with Int AM 1kHz 80 % only: its START would ask whether to go on, and no "
        "operator answers. Set the modulation in that settings file, or run the plan with an operator (without "
        "--no-prompts)";
    const char* rowsOffForIec6 =
        "runs its rows 1 and 2 with the modulation OFF, where its method, IEC 61000-4-6 conducted test level, "
        "tests with Int AM 1kHz 80 % only: its START would ask whether to go on, and no operator answers. Set the "
        "modulation in that settings file, or run the plan with an operator (without --no-prompts)";
    const char* unwatched =
        "the ISO 11452-5 stripline test checks the EUT once before RF and never during the test, "
        "though EUT monitoring is set up beside its settings file";
    const char* unwatchedRemedy =
        ": its START would ask whether to go on, and no operator answers. Set no channel in that EUT monitoring, or "
        "run the plan with an operator (without --no-prompts)";
    using model::App;
    const Case cases[] = {
        {"a radiated sweep unmodulated", App::Radiated, 0, {}, false, false, offForIec3, false},
        {"conducted rows OFF, single scan modulated", App::Conducted, 1, {0, 0}, false, false, rowsOffForIec6, false},
        {"conducted rows modulated, the single scan OFF", App::Conducted, 0, {1, 1}, false, false, nullptr, false},
        {"a bulk-current-injection CW test", App::Automotive, 0, {}, false, false, nullptr, true},
        {"a stripline CW test", App::Automotive, 0, {}, true, false, nullptr, true},
        {"a stripline test with EUT monitoring set up", App::Automotive, 1, {}, true, true, unwatched, false},
        {"a bulk-current-injection test with EUT monitoring", App::Automotive, 1, {}, false, true, nullptr, false},
    };
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Var"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Reports"))));
    const QString modulated = QStringLiteral("Var/Modulated.tst");
    model::TestSettings first;
    model::setDefaultSettings(model::App::Radiated, first, model::defaultDisplayFile(model::App::Radiated),
                              path(QStringLiteral("Calibrations/")));
    first.ModIndex = 1;
    ASSERT_TRUE(model::writeSettingsFile(path(modulated), first));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString settings = QStringLiteral("Var/Step") + QLatin1String(c.app == model::App::Radiated    ? ".tst"
                                                                            : c.app == model::App::Conducted ? ".tsc"
                                                                                                             : ".tsa");
        const QString display = QStringLiteral("\\Var\\StepDisplay.set");
        model::TestSettings s;
        model::setDefaultSettings(c.app, s, display, path(QStringLiteral("Calibrations/")));
        s.ModIndex = c.modulation;
        s.Depth = 80;
        s.MultiScan = c.rows.empty() ? 0 : -1;
        s.MsRowCount = qint16(c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) s.MsModIndex[i] = c.rows[i];
        ASSERT_TRUE(model::writeSettingsFile(path(settings), s));
        model::DisplaySetting d = model::defaultDisplaySetting(c.app);
        if (c.stripline) d.setAutoOption(model::AutoMethodOption::Stripline);
        ASSERT_EQ(model::SaveDisplaySetting(display, d), 0);
        const QString monitoring = model::eutMonitoringPath(path(settings));
        QFile::remove(monitoring);
        if (c.monitored) {
            model::EutMonitoring m;
            model::MonitorChannel lamp;
            lamp.name = QStringLiteral("EUT lamp");
            m.channels.push_back(lamp);
            ASSERT_TRUE(model::writeEutMonitoring(monitoring, m));
        }
        model::TestPlan plan;
        plan.title = QStringLiteral("Night");
        plan.steps = {{model::App::Radiated, model::PlanRun::Test, modulated, {}, QStringLiteral("first"), {}},
                      {c.app, model::PlanRun::Test, settings, {}, QStringLiteral("second"), {}}};
        ASSERT_TRUE(model::writeTestPlan(file, plan));
        const model::PlanRead read = model::readTestPlan(file);
        ASSERT_TRUE(read.plan) << read.problem.toStdString();
        const std::optional<QString> unattended = planCannotRun(read, file, 0, true);
        if (c.refused) {
            ASSERT_TRUE(unattended.has_value());
            EXPECT_TRUE(unattended->contains(
                QStringLiteral("good.plan, line %1: step 2 (\"second\"): ").arg(read.lines[1].settings)))
                << unattended->toStdString();
            EXPECT_TRUE(unattended->contains(QLatin1String(c.refused))) << unattended->toStdString();
            if (c.monitored) {
                EXPECT_TRUE(unattended->endsWith(QLatin1String(unwatchedRemedy))) << unattended->toStdString();
            }
        } else {
            EXPECT_FALSE(unattended) << unattended.value_or(QString()).toStdString();
        }
        EXPECT_FALSE(planCannotRun(read, file, 0, false)) << "refused with an operator to answer";
        EXPECT_FALSE(planCannotRun(read, file, 2, true)) << "refused for a step that does not run";
        EXPECT_EQ(model::planStepUnmodulatedAsItsMethodAllows(plan.steps[1]), c.acceptedAsCw);
    }
}

}  // namespace
}  // namespace tarvo::shell
