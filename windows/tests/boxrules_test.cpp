// The box rules the settings boxes of the windows share, on a small offscreen form with scripted
// message boxes: the step ranges, the amplifier name and the table name.
#include "windows/boxrules.h"

#include "model/tablenames.h"

#include "shell/tests/guitest.h"

#include <memory>

namespace tarvo::windows {
namespace {

TEST(windows_BoxRules, StepPercentIsTakenIntoItsRange) {
    struct Case {
        float typed, kept;
    };
    const Case cases[] = {
        {-1.0f, 0.15f}, {0.0f, 0.15f}, {0.12f, 0.15f}, {0.13f, 0.13f}, {0.14f, 0.14f},
        {1.0f, 1.0f},   {5.0f, 5.0f},  {5.01f, 5.0f},  {80.0f, 5.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(stepPercentWithin(c.typed), c.kept) << "typed " << c.typed;
}

TEST(windows_BoxRules, StepFrequencyRangeIncludesBothEnds) {
    struct Case {
        float mhz;
        bool accepted;
    };
    const Case cases[] = {
        {-1.0f, false}, {0.0f, false}, {9.0e-6f, false}, {9.999e-6f, true}, {0.00001f, true},
        {1.0f, true},   {10.0f, true}, {10.001f, false}, {100.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isStepFrequency(c.mhz), c.accepted) << "step " << c.mhz << " MHz";
}

class windows_BoxRulesForm : public shell::testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        form = std::make_unique<Form>(QStringLiteral("frmBoxRules"));
        ASSERT_TRUE(form->build({
            row::textBox("tbAmpliGain").at(0, 0, 1200, 300).text(""),
            row::label("lbAmpliGain").at(0, 400, 1200, 300).caption("design"),
            row::textBox("tbMakeFile").at(0, 800, 1200, 300).text(""),
        }));
    }
    void type(const char* box, const QString& text) { form->textBox(QLatin1String(box))->setText(text); }
    QString text(const char* box) const { return form->textBox(QLatin1String(box))->text(); }

    std::unique_ptr<Form> form;  // made once the application is there
    model::DisplaySetting display;
    model::TestSettings settings;
};

TEST_F(windows_BoxRulesForm, AmplifierNameGoesToBoxLabelAndRecordWithItsFirstCommaAPoint) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"AMP 12,5", "AMP 12.5"}, {"Q70", "Q70"}, {"1,2,3", "1.2,3"}, {"", ""}};
    for (const Case& c : cases) {
        type("tbAmpliGain", QString::fromUtf8(c.typed));
        storeAmplifierName(*form, display);
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(text("tbAmpliGain"), shown) << c.typed;
        EXPECT_EQ(form->find(QStringLiteral("lbAmpliGain"))->caption(), shown) << c.typed;
        EXPECT_EQ(display.AmplifierName.trimmed(), shown) << "the record holds the name: " << c.typed;
    }
    EXPECT_EQ(dialogs.count(), 0) << "an amplifier name is never refused";
}

// A table's name typed: one that leaves the table folder is refused; one typed with the extension of the
// window's tables is the table's name without it, counted so against the settings' 50 letters, and the
// calibration's "..." save dialog proposes it with the extension once (so "CAL4.FAC" proposes "CAL4.Fac",
// the table Start Cal makes of it). Leaving the box touches nothing else: the settings keep naming the lab's
// table (a calibration aborted before its table is written leaves that table in use).
TEST_F(windows_BoxRulesForm, TableNameThatLeavesTheTableFolderIsRefused) {
    struct Case {
        QByteArray typed;
        bool refused;
        QByteArray name;  // the table's name (trimmed); empty: the typed text trimmed
    };
    const QByteArray name50(50, 'C');
    const Case cases[] = {
        {"Cable A", false, ""},
        {"", false, ""},
        {"  ", false, ""},
        {"a/b", true, ""},
        {"a\\b", true, ""},
        {"..", true, ""},
        {"up..x", true, ""},
        {" table1 ", false, ""},
        {"CAL4.FAC", false, "CAL4"},
        {"CAL4.fac  ", false, "CAL4"},
        {"Cal 1.5 dB.Fac", false, "Cal 1.5 dB"},
        {"CAL4.FCT", false, ""},
        {"a/CAL4.FAC", true, ""},
        {".FAC", true, ""},
        {name50 + ".FAC", false, name50},
        {name50 + "C.FAC", true, ""},
    };
    for (const Case& c : cases) {
        settings.TableName.set(QStringLiteral("before"));
        dialogs.clearRecords();
        type("tbMakeFile", QString::fromUtf8(c.typed));
        checkTypedTableName(*form, model::RadTableExt);
        EXPECT_EQ(settings.TableName.trimmed(), QStringLiteral("before")) << "'" << c.typed.constData() << "'";
        ASSERT_EQ(dialogs.count(QStringLiteral("MsgBox")), c.refused ? 1 : 0) << "'" << c.typed.constData() << "'";
        if (c.refused) {
            const QString said = dialogs.last().text;
            EXPECT_TRUE(said.startsWith(QStringLiteral("Table name")) || said.contains(QStringLiteral("51 characters")))
                << said.toStdString();
            continue;
        }
        const QString name = !c.name.isEmpty() ? QString::fromUtf8(c.name) : QString::fromUtf8(c.typed).trimmed();
        EXPECT_EQ(proposedTableFile(*form, QStringLiteral("Fac")), name + QStringLiteral(".Fac"))
            << "'" << c.typed.constData() << "'";
    }
}

}  // namespace
}  // namespace tarvo::windows
