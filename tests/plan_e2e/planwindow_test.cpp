// The plan window on its own: its Save writes only a plan its reader opens again (an entry of the plan or of
// a step the reader would refuse, longer than it takes or with a control character in it, is refused with
// the reader's own reason, and the plan's file on disk stays as it was); its Run checks every step's
// settings file first, and a text beginning with ":" (the name of one of Qt's resources) is no file.
#include "shell/plan/planwindow.h"
#include "model/testplan.h"
#include "platform/files/fileio.h"
#include "platform/forms/controls.h"
#include "shell/plan/planrunner.h"
#include "shell/tests/guitest.h"

#include <QDir>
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

}  // namespace
}  // namespace tarvo::shell
