// A limit applied in the limit editor ("Fendra - Limits Setup", left open beside the automotive window)
// while a bulk-current-injection test replays its table: the test goes on at the table it started with,
// and a threshold found is stated from that table's current, never from the limit typed meanwhile.
#include "automotive/window/autodialogs.h"
#include "dialogs/limiteditor.h"
#include "fakeeut.h"
#include "fieldatfrequency.h"
#include "model/limitrecord.h"
#include "model/results.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;

struct RunCase {
    const char* name;
    App app;
};

class LimitAppliedDuringATest : public WithFakeEut<RunCase> {
protected:
    void SetUp() override {
        WithFakeEut<RunCase>::SetUp();
        automotive::automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
    }
    void TearDown() override {
        automotive::automotiveDialogs().limitEditor = {};
        WithFakeEut<RunCase>::TearDown();
    }
    // The operator opens the editor from the window's "..." button, types `ma` over both currents of the
    // limit's first band and presses Apply ("Do you want to save limit?" No).
    void applyCurrent(const QString& ma) {
        bench->form().button(QStringLiteral("cmdShowLimit"))->click();
        setup::SetLimitsUI* editor = setup::limitEditor();
        ASSERT_NE(editor, nullptr);
        forms::Grid* bands = editor->grid(QStringLiteral("gridLimits"));
        for (int column : {1, 3}) {
            bands->operatorClick(1, column);
            editor->textBox(QStringLiteral("tbInsert"))->operatorType(ma);
        }
        editor->button(QStringLiteral("cmdApply"))->click();
    }
};

TEST_P(LimitAppliedDuringATest, AThresholdIsStatedFromTheTableTheTestReplayed) {
    // the table replays the flat 100 mA limit (tab_FLAT100); the EUT fails at the third frequency
    eut->weak = {2};
    bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
    bench->boxes().whenText(QStringLiteral("Do you want to save limit?")).answer(vbNo);
    bool applied = false;
    eut->afterCheck = [&] {
        if (applied || !runcore::runIsOn(bench->phase())) return;
        applied = true;  // at the first point's check, while the test runs
        applyCurrent(QStringLiteral("150"));
    };
    ASSERT_TRUE(bench->start(Kind::TableTest, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == runcore::RunPhase::Idle; })) << boxes();
    ASSERT_TRUE(applied);
    EXPECT_EQ(bench->messages().filter(QStringLiteral("The limit is not applied")).size(), 1) << boxes();

    ASSERT_EQ(eut->thresholds().size(), 1u) << boxes();
    const float freq = eut->thresholds().begin()->first;
    std::optional<model::ResultPoint> row;
    for (const model::ResultPoint& p : model::theResults().points())
        if (sameFrequencyAsSent(freq, p.freq)) row = p;
    ASSERT_TRUE(row && row->eut && row->eut->thresholdBelowDb) << freq << " MHz: no threshold";
    ASSERT_TRUE(row->eut->thresholdQuantity && row->eut->thresholdQuantity->value);
    EXPECT_EQ(row->eut->thresholdQuantity->unit, QStringLiteral("mA"));
    // the table's 100 mA, the threshold's dB under it
    const double fromTable = 100.0 * std::pow(10.0, -*row->eut->thresholdBelowDb / 20.0);
    EXPECT_NEAR(*row->eut->thresholdQuantity->value, fromTable, 1.0)
        << "stated from another current than the table's, " << *row->eut->thresholdBelowDb << " dB under it";
}

INSTANTIATE_TEST_SUITE_P(Tests, LimitAppliedDuringATest,
                         ::testing::Values(RunCase{"AutomotiveBciTable", App::Automotive}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
