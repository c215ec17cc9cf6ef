// The multi-scan summary in a window's set-up boxes: every text in its own box, the level in the level
// list, a box the window lacks passed over and a control of another name left alone.
#include "windows/scansummary.h"

#include "shell/tests/guitest.h"

#include <memory>

namespace tarvo::windows {
namespace {

using forms::ControlKind;
using forms::ControlSpec;

// A control the test window can have, with the kind it is built as.
struct Box {
    const char* name;
    ControlKind kind;
};
// Six of these take a text from the summary. tbLimit and tbDepth are there to show what must stay
// untouched: the level goes to cbLimit, and the summary's LimitName must not land in tbLimit in
// spite of the similar name.
const Box kSetupBoxes[] = {{"tbFreqStart", ControlKind::TextBox}, {"tbFreqStop", ControlKind::TextBox},
                           {"tbFreqStep", ControlKind::TextBox},  {"tbDwell", ControlKind::TextBox},
                           {"tbCW", ControlKind::TextBox},        {"cbLimit", ControlKind::ComboBox},
                           {"tbLimit", ControlKind::TextBox},     {"tbDepth", ControlKind::TextBox}};

// A window with the named set-up boxes, each holding "old".
std::unique_ptr<Form> windowWith(const std::vector<const char*>& names) {
    // Qt needs the application object before the first widget, and these tests have no fixture
    // that would make it.
    shell::testing::ensureApplication();
    auto w = std::make_unique<Form>(QStringLiteral("frmSetup"));
    // Only names listed in kSetupBoxes get a control; another name is dropped without a failure.
    // The names are compared as QLatin1String because == on two char pointers compares addresses.
    for (const Box& b : kSetupBoxes)
        for (const char* n : names)
            if (QLatin1String(n) == QLatin1String(b.name)) {
                forms::Control* c = w->add(ControlSpec(b.kind, b.name, -1).at(0, 0, 1000, 300));
                c->setProperty(QStringLiteral("Text"), QStringLiteral("old"));
            }
    return w;
}

QString textOf(const Form& w, const char* name) {
    const forms::Control* c = w.find(QLatin1String(name));
    return c ? c->property(QStringLiteral("Text")).toString() : QStringLiteral("<none>");
}

TEST(windows_ScanSummary, EachTextLandsInItsOwnBox) {
    model::MultiScanSummary full;
    full.FreqStart = QStringLiteral("0.150");
    full.FreqStop = QStringLiteral("80.000");
    full.FreqStep = QStringLiteral("1.000");
    full.Dwell = QStringLiteral(" 1000");
    full.CW = QStringLiteral(" 27");
    full.Level = QStringLiteral(" 10");
    full.LimitName = QStringLiteral("LIM1");
    struct Case {
        const char* name;
        model::MultiScanSummary summary;
        std::vector<std::pair<const char*, const char*>> expected;  // box, text after
    };
    // Since the boxes start with "old", an empty text proves that the box was written and "old"
    // that it was left alone. Leading spaces, as in " 1000", must arrive unchanged.
    const Case cases[] = {
        {"all in common",
         full,
         {{"tbFreqStart", "0.150"},
          {"tbFreqStop", "80.000"},
          {"tbFreqStep", "1.000"},
          {"tbDwell", " 1000"},
          {"tbCW", " 27"},
          {"cbLimit", " 10"},
          {"tbLimit", "old"},
          {"tbDepth", "old"}}},
        {"nothing in common empties the boxes",
         model::MultiScanSummary{},
         {{"tbFreqStart", ""},
          {"tbFreqStop", ""},
          {"tbFreqStep", ""},
          {"tbDwell", ""},
          {"tbCW", ""},
          {"cbLimit", ""},
          {"tbLimit", "old"},
          {"tbDepth", "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> names;
        for (const Box& b : kSetupBoxes) names.push_back(b.name);
        // A new window for each case, so that the texts of the full summary are not still there
        // when the empty one is shown.
        auto w = windowWith(names);
        showScanSummary(*w, c.summary);
        for (const auto& [box, text] : c.expected) EXPECT_EQ(textOf(*w, box), QLatin1String(text)) << box;
    }
}

TEST(windows_ScanSummary, ABoxTheWindowLacksIsPassedOver) {
    model::MultiScanSummary m;
    m.FreqStart = QStringLiteral("1.000");
    m.Level = QStringLiteral(" 3");
    // Only two of the summary's boxes exist here. The call must get past the missing ones and
    // still fill cbLimit, and it must not add tbFreqStop to the window.
    auto w = windowWith({"tbFreqStart", "cbLimit"});
    showScanSummary(*w, m);
    EXPECT_EQ(textOf(*w, "tbFreqStart"), "1.000");
    EXPECT_EQ(textOf(*w, "cbLimit"), " 3");
    EXPECT_EQ(textOf(*w, "tbFreqStop"), "<none>");
}

}  // namespace
}  // namespace tarvo::windows
