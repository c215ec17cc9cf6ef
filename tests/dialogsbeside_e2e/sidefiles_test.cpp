// The launcher's dialogs of a settings file's side files (Options > Levelling, Options > EUT monitoring)
// opened while a test of that settings file has begun (its test information open): their OK is refused
// with its box and neither file is touched, since the run reads them at its start and its report states
// them; once the run has ended the same OK writes them. In the three applications.
#include "dialogs/eutmonitoring.h"
#include "dialogs/levellingchoices.h"
#include "model/eutmonitoring.h"
#include "model/levellingchoices.h"
#include "store/store.h"
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

namespace tarvo::runbenches {
namespace {

struct SideFilesCase {
    const char* name;
    App app;
};

class SideFilesHeld : public WholeRunCases<SideFilesCase> {
protected:
    QString told() const { return bench_->messages().join(QStringLiteral(" | ")); }

    // The operator opens both dialogs of the settings file in use, changes the levelling (the carrier
    // levelled) and clicks OK in each.
    static void changeBoth(const QString& settingsPath) {
        setup::SetLevelling* levelling = setup::showLevellingDialog(settingsPath);
        ASSERT_NE(levelling, nullptr);
        levelling->check(QStringLiteral("chkCarrier"))->operatorClick();
        levelling->button(QStringLiteral("cmdOK"))->operatorClick();
        setup::SetEutMonitoring* monitoring = setup::showEutMonitoringDialog(settingsPath);
        ASSERT_NE(monitoring, nullptr);
        monitoring->button(QStringLiteral("cmdOK"))->operatorClick();
    }
};

TEST_P(SideFilesHeld, TheirOkIsRefusedFromTheStartOfARunToItsEnd) {
    const SideFilesCase& c = GetParam();
    RunBench& b = *bench_;
    b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    const QString settings = settingsFileInUse(c.app);
    const QString levellingFile = model::levellingChoicesPath(settings);
    const QString monitoringFile = model::eutMonitoringPath(settings);
    ASSERT_FALSE(QFileInfo::exists(levellingFile));
    ASSERT_FALSE(QFileInfo::exists(monitoringFile));

    b.whileInformationOpen = [&] { changeBoth(settings); };
    ASSERT_TRUE(b.begin(RunKind::Test)) << told().toStdString();
    EXPECT_EQ(b.messages().filter(QStringLiteral("The levelling choices are not saved")).size(), 1)
        << told().toStdString();
    EXPECT_EQ(b.messages().filter(QStringLiteral("The EUT monitoring is not saved")).size(), 1) << told().toStdString();
    EXPECT_FALSE(QFileInfo::exists(levellingFile));
    EXPECT_FALSE(QFileInfo::exists(monitoringFile));
    ASSERT_TRUE(b.runToRest() && b.idle()) << told().toStdString();
    EXPECT_FALSE(QFileInfo::exists(levellingFile)) << "nothing written behind the run";

    // at rest the dialogs write their files as always
    setup::SetLevelling* levelling = setup::levellingDialog();
    ASSERT_NE(levelling, nullptr) << "the refused dialog stays open with its choices";
    levelling->button(QStringLiteral("cmdOK"))->operatorClick();
    EXPECT_TRUE(model::readLevellingChoices(levellingFile).choices.carrierLevelling);
}

const SideFilesCase kCases[] = {
    {"Radiated", App::Radiated},
    {"Conducted", App::Conducted},
    {"Automotive", App::Automotive},
};

INSTANTIATE_TEST_SUITE_P(Windows, SideFilesHeld, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
