// The plan file read strictly (each kind of line it refuses, by its line number) and written whole, its
// state beside it taken only for the very plan it was written for, and the templates' steps.
#include "model/testplan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace tarvo::model {
namespace {

const QByteArray kGoodPlan =
    "; Tarvo Fendra test plan\r\n"
    "Title = Controller X\r\n"
    "Standard = IEC 61000-4-3\r\n"
    "EUT = Contr\xC3\xB4leur X\r\n"
    "[Step 1]\r\n"
    "Application = radiated\r\n"
    "Run = test\r\n"
    "Settings = Var/Front.tst\r\n"
    "Table = TA\r\n"
    "Title = front, horizontal\r\n"
    "Prompt = Turn the EUT so its front side faces the antenna\r\n"
    "\r\n"
    "[Step 2]\n"
    "Application = conducted\n"
    "Run = calibration\n"
    "Settings = /lab/Cond.tsc\n"
    "Title = port 1\n";

TEST(TestPlanFile, AGoodPlanReadsAsWrittenAndWritesBackTheSameSteps) {
    const PlanRead read = parseTestPlan(kGoodPlan, QStringLiteral("x.plan"));
    ASSERT_TRUE(read.plan) << read.problem.toStdString();
    const TestPlan& p = *read.plan;
    EXPECT_EQ(p.title, QStringLiteral("Controller X"));
    EXPECT_EQ(p.eut, QString::fromUtf8("Contr\xC3\xB4leur X"));
    ASSERT_EQ(p.steps.size(), 2u);
    EXPECT_EQ(p.steps[0].app, App::Radiated);
    EXPECT_EQ(p.steps[0].table, QStringLiteral("TA"));
    EXPECT_EQ(p.steps[1].app, App::Conducted);
    EXPECT_EQ(p.steps[1].run, PlanRun::Calibration);
    EXPECT_TRUE(p.steps[1].prompt.isEmpty());
    EXPECT_EQ(stepReportTitle(p, p.steps[0]), QStringLiteral("Controller X - front, horizontal"));

    const PlanRead again = parseTestPlan(testPlanBytes(p), QStringLiteral("y.plan"));
    ASSERT_TRUE(again.plan) << again.problem.toStdString();
    EXPECT_EQ(*again.plan, p);
}

struct BadLine {
    const char* name;
    QByteArray text;
    const char* problem;  // what the problem holds, its line number first
};

const BadLine kBadLines[] = {
    {"UnknownKey", "Title = T\n[Step 1]\nApplication = radiated\nColour = red\n",
     "line 4: a step has no key \"Colour\""},
    {"KeyTwice", "Title = T\nTitle = U\n", "line 2: \"Title\" is given twice"},
    {"UnknownApplication", "Title = T\n[Step 1]\nApplication = acoustic\n", "line 3: \"Application\" is not taken"},
    {"UnknownRun", "Title = T\n[Step 1]\nRun = sweep\n", "line 3: \"Run\" is not taken"},
    {"StepOutOfOrder", "Title = T\n[Step 2]\n", "line 2: the steps are numbered in order"},
    {"NotAKeyLine", "Title = T\njust words\n", "line 2: \"just words\" is neither"},
    {"NotAStepSection", "Title = T\n[Channel 1]\n", "line 2: \"[Channel 1]\" is not a step's"},
    {"StepKeyBeforeSteps", "Title = T\nSettings = a.tst\n", "line 2: a plan has no key \"Settings\""},
    {"StepWithoutTitle", "Title = T\n[Step 1]\nApplication = radiated\nRun = test\nSettings = a.tst\n[Step 2]\n",
     "line 2: step 1 has no \"Title\""},
    {"LastStepWithoutSettings", "Title = T\n[Step 1]\nApplication = radiated\nRun = test\nTitle = a\n",
     "line 2: step 1 has no \"Settings\""},
    {"EmptyValue", "Title = T\n[Step 1]\nPrompt =\n", "line 3: \"Prompt\" is not taken: it is empty"},
    {"ControlCharacter", "Title = T\x01U\n", "line 1: \"Title\" is not taken: it holds a control character"},
    {"NoTitle", "Standard = X\n[Step 1]\n", "line 2: the plan has no \"Title\""},
    {"NoStep", "Title = T\n", "the plan has no step"},
    {"NotUtf8", "Title = \xFF\xFE\n", "it is not UTF-8 text"},
};

class TestPlanBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(TestPlanBadLine, RefusesTheWholePlanNamingTheLine) {
    const PlanRead read = parseTestPlan(GetParam().text, QStringLiteral("Plans/p.plan"));
    EXPECT_FALSE(read.plan);
    EXPECT_TRUE(read.problem.startsWith(QStringLiteral("Plans/p.plan"))) << read.problem.toStdString();
    EXPECT_TRUE(read.problem.contains(QString::fromUtf8(GetParam().problem))) << read.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, TestPlanBadLine, ::testing::ValuesIn(kBadLines),
                         [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(TestPlanFile, APlanTheFileWouldRefuseIsToldBeforeItIsWritten) {
    TestPlan p;
    p.title = QStringLiteral("T");
    EXPECT_TRUE(testPlanProblem(p));  // no step
    p.steps.push_back({App::Radiated, PlanRun::Test, QStringLiteral("a.tst"), {}, {}, {}});
    ASSERT_TRUE(testPlanProblem(p));
    EXPECT_TRUE(testPlanProblem(p)->contains(QStringLiteral("Step 1, Title")));
    p.steps[0].title = QStringLiteral("t");
    EXPECT_FALSE(testPlanProblem(p));
}

class PlanStateFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        plan = *parseTestPlan(kGoodPlan, QStringLiteral("x.plan")).plan;
        statePath = planStatePath(dir.filePath(QStringLiteral("x.plan")));
    }
    QTemporaryDir dir;
    TestPlan plan;
    QString statePath;
};

TEST_F(PlanStateFile, ReadsBackAsWrittenAndResumesAtTheFirstStepNotDone) {
    PlanState s = freshState(plan);
    EXPECT_FALSE(s.partWay());
    s.steps[0] = {StepState::Done,
                  QStringLiteral("NOGO"),
                  3,
                  -12.5f,
                  QStringLiteral("/r/a.txt"),
                  {},
                  QDateTime::fromString(QStringLiteral("2026-12-14T09:00:00"), Qt::ISODate),
                  QDateTime::fromString(QStringLiteral("2026-12-14T09:20:00"), Qt::ISODate)};
    s.steps[1].state = StepState::Running;
    s.steps[1].started = s.steps[0].ended;
    ASSERT_TRUE(writePlanState(statePath, s));
    QString problem;
    const std::optional<PlanState> read = readPlanState(statePath, plan, &problem);
    ASSERT_TRUE(read) << problem.toStdString();
    EXPECT_EQ(*read, s);
    EXPECT_TRUE(read->partWay());
    EXPECT_EQ(read->firstNotDone(), 1);
}

TEST_F(PlanStateFile, IsNotTakenForAnEditedPlanNorWhenItIsNotOne) {
    PlanState s = freshState(plan);
    s.steps[0].state = StepState::Done;
    ASSERT_TRUE(writePlanState(statePath, s));
    TestPlan edited = plan;
    edited.steps[1].settings = QStringLiteral("/lab/Other.tsc");
    QString problem;
    EXPECT_FALSE(readPlanState(statePath, edited, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("changed"))) << problem.toStdString();

    QFile f(statePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Plan = x\n[Step 1]\nState = half\n");
    f.close();
    EXPECT_FALSE(readPlanState(statePath, plan, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("line 3"))) << problem.toStdString();

    EXPECT_FALSE(readPlanState(dir.filePath(QStringLiteral("none.state")), plan, &problem));
    EXPECT_TRUE(problem.isEmpty());
}

TEST(PlanTemplates, EachFillsItsStepsWithTheSettingsTheLabPicked) {
    const auto iec3 = planTemplateSteps(PlanTemplate::Iec61000_4_3, {QStringLiteral("H.tst"), QStringLiteral("V.tst")},
                                        QStringLiteral("TA"));
    ASSERT_EQ(iec3.size(), 8u);
    int vertical = 0;
    for (const PlanStep& s : iec3) {
        EXPECT_EQ(s.app, App::Radiated);
        EXPECT_FALSE(s.prompt.isEmpty());
        EXPECT_EQ(s.table, QStringLiteral("TA"));
        const bool v = s.title.endsWith(QStringLiteral("vertical"));
        vertical += v;
        EXPECT_EQ(s.settings, v ? QStringLiteral("V.tst") : QStringLiteral("H.tst")) << s.title.toStdString();
    }
    EXPECT_EQ(vertical, 4);
    EXPECT_EQ(iec3[0].title, QStringLiteral("front, horizontal"));

    const auto iec6 = planTemplateSteps(PlanTemplate::Iec61000_4_6, {QStringLiteral("C.tsc")}, {},
                                        {QStringLiteral("mains"), QStringLiteral("CAN")});
    ASSERT_EQ(iec6.size(), 2u);
    EXPECT_EQ(iec6[1].title, QStringLiteral("port CAN"));
    EXPECT_EQ(iec6[1].app, App::Conducted);

    const auto bci = planTemplateSteps(PlanTemplate::Iso11452_4, {QStringLiteral("B.tsa")}, {});
    ASSERT_EQ(bci.size(), 3u);
    EXPECT_TRUE(bci[2].prompt.contains(QStringLiteral("750 mm")));
    EXPECT_EQ(planTemplateSteps(PlanTemplate::Iso11452_5, {QStringLiteral("S.tsa")}, {}).size(), 1u);
    for (PlanTemplate t : kPlanTemplates) {
        TestPlan p;
        p.title = QStringLiteral("T");
        p.steps = planTemplateSteps(t, {QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("p")});
        EXPECT_FALSE(testPlanProblem(p)) << planTemplateName(t).toStdString();
    }
}

}  // namespace
}  // namespace tarvo::model
