// The lab's dialogs, driven through their controls: "Laboratory" shows the profile and OK writes it
// whole, a prefix or limit the file would refuse is said and nothing written, Cancel writes nothing;
// "Uncertainty budget" shows the shipped example, computes the budget as typed, gives a line without
// its divisor the distribution's usual one, refuses a bad line by its number and writes the file whole.
#include "dialogtest.h"

#include "dialogs/laboratory.h"
#include "dialogs/uncertaintybudget.h"
#include "model/labprofile.h"
#include "model/uncertainty.h"

#include <QFile>
#include <QPointer>

using namespace tarvo;
using namespace tarvo::setup;
using namespace tarvo::setup::testing;

namespace {

// Shared by both tests here. It adds only the OK press to the base fixture, as a template, because
// the two dialogs are different types that both answer to "cmdOK".
class LabDialogsTest : public DialogsTest {
public:
    template <class D>
    bool pressOk(D* d) {
        // QPointer turns null once the dialog object is destroyed, so a null pointer after
        // settle() means OK was accepted and the dialog is gone. After a true result the caller's
        // own pointer dangles and must not be used; after false the dialog is still there and
        // needs its Cancel.
        QPointer<D> alive = d;
        d->button("cmdOK")->operatorClick();
        settle();
        return alive.isNull();
    }
};

TEST_F(LabDialogsTest, TheLaboratoryIsTypedAndWrittenWhole) {
    LaboratoryDialog* d = showLaboratoryDialog();
    bringUp(d);
    EXPECT_EQ(d->caption(), "Laboratory");
    EXPECT_EQ(d->textBox("tbPrefix")->text(), "TR");
    EXPECT_EQ(d->textBox("tbChangeLimit")->text(), "1");
    d->textBox("tbName")->setText("Nordlicht EMC Laboratory");
    // The blank line and the closing line break are typed on purpose: the address reads back as
    // two lines joined by a plain "\n".
    d->textBox("tbAddress")->setText("7 Harbour Road\r\n\r\n24103 Kiel\r\n");
    d->textBox("tbBody")->setText("DAkkS");
    d->textBox("tbNumber")->setText("D-PL-99999-01-00");
    d->textBox("tbPrefix")->setText("NEL");
    d->textBox("tbDecisionRule")->setText("Simple acceptance");
    // One signatory has spaces around the bar and the other has none; both forms must split into a
    // name and a role without stray blanks.
    d->textBox("tbSignatories")->setText("Jane Doe | Head of laboratory\r\nJohn Roe|Deputy");
    d->textBox("tbChangeLimit")->setText("0.5");
    ASSERT_TRUE(pressOk(d));
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    const model::LabProfileRead r = model::readLabProfile();
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.profile.name, "Nordlicht EMC Laboratory");
    EXPECT_EQ(r.profile.address, "7 Harbour Road\n24103 Kiel");
    EXPECT_EQ(r.profile.reportPrefix, "NEL");
    EXPECT_EQ(r.profile.changeLimitDb, 0.5);
    ASSERT_EQ(r.profile.signatories.size(), 2u);
    EXPECT_EQ(r.profile.signatories[1], (model::Signatory{"John Roe", "Deputy"}));

    // opened again it shows what was written; what the file would refuse is said, nothing written
    const QByteArray written = [this] {
        // The bytes are taken once, before the refused attempts. A file that can't be opened gives
        // an empty array here, but the loop asserts its own open, so a missing file can't pass as
        // an unchanged one.
        QFile f(path("Laboratory.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Each round spoils one value and leaves the others as loaded: a prefix with a space in it,
    // then a change limit that is no number.
    for (const auto& [box, text] : {std::pair{"tbPrefix", "NEL 1"}, std::pair{"tbChangeLimit", "lots"}}) {
        // A fresh dialog per round loads from the file again, so the bad prefix of the first round
        // can't be the reason for the second refusal.
        d = showLaboratoryDialog();
        bringUp(d);
        EXPECT_EQ(d->textBox("tbName")->text(), "Nordlicht EMC Laboratory");
        d->textBox(box)->setText(text);
        EXPECT_FALSE(pressOk(d));
        EXPECT_TRUE(dialogs.last().text.startsWith("The laboratory is not saved: "))
            << dialogs.last().text.toStdString();
        // The refused dialog is still open, so d is valid here; Cancel clears it away before the
        // next round opens its own.
        d->button("cmdCancel")->operatorClick();
        settle();
        QFile f(path("Laboratory.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), written);
    }
}

TEST_F(LabDialogsTest, TheBudgetIsComputedAsTypedAndABadLineIsRefusedByItsNumber) {
    // The lambda reads the file anew at every call, so the copy kept in "shipped" can be compared
    // with what is on disk later on.
    const auto budgetBytes = [this] {
        QFile f(path("Uncertainty/Conducted.budget"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shipped = budgetBytes();
    EXPECT_TRUE(shipped.contains("Example = yes")) << "the launcher's start lays out the examples";
    // the stripline's own budget, beside the applications'
    UncertaintyDialog* strip = showUncertaintyDialog(model::BudgetMethod::Stripline);
    bringUp(strip);
    EXPECT_EQ(strip->textBox("tbTitle")->text(), "Stripline: the field strength set");
    EXPECT_TRUE(strip->label("lbResult")->caption().contains("Expanded uncertainty (k = 2, about 95 %): 1.64 dB"))
        << strip->label("lbResult")->caption().toStdString();
    // The stripline dialog is closed before the conducted one is opened, so the steps below deal
    // with a single budget dialog.
    strip->button("cmdCancel")->operatorClick();
    settle();
    UncertaintyDialog* d = showUncertaintyDialog(model::BudgetMethod::Conducted);
    bringUp(d);
    // the shipped example, computed
    EXPECT_EQ(d->check("chkExample")->value(), 1);
    EXPECT_TRUE(d->label("lbResult")->caption().contains("Expanded uncertainty (k = 2, about 95 %): 1.29 dB"))
        << d->label("lbResult")->caption().toStdString();

    d->textBox("tbTitle")->setText("Conducted: our CDN set-up");
    // Unticking the box is what lets the budget read back with its example flag false after OK.
    d->check("chkExample")->setValue(0);
    // a line without its divisor: rectangular gets sqrt(3)
    d->textBox("tbContributions")->setText("Voltmeter | 0.8 | normal | 2 | 1\r\n\r\nAdapter | 0.3 | rectangular | 1");
    // Compute works on the text in the box and shows the result in the label; the file still holds
    // the shipped bytes when it is compared below.
    d->button("cmdCompute")->operatorClick();
    // (0.8 / 2)^2 + (0.3 / 1.7321)^2 = 0.16 + 0.03 = 0.19 -> 0.436, expanded 0.87
    EXPECT_TRUE(d->label("lbResult")->caption().contains("Combined standard uncertainty: 0.44 dB"))
        << d->label("lbResult")->caption().toStdString();
    EXPECT_TRUE(d->label("lbResult")->caption().contains("1: 0.87 dB") ||
                d->label("lbResult")->caption().contains("95 %): 0.87 dB"));

    d->textBox("tbContributions")
        ->setText("Voltmeter | 0.8 | normal | 2 | 1\r\nAdapter | 0,3 | rectangular | 1.7321 | 1");
    EXPECT_FALSE(pressOk(d));
    EXPECT_TRUE(dialogs.last().text.startsWith("Contribution line 2: the value \"0,3\""))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(budgetBytes(), shipped) << "nothing written";

    d->textBox("tbContributions")->setText("Voltmeter | 0.8 | normal | 2 | 1\r\nAdapter | 0.3 | rectangular | 1");
    ASSERT_TRUE(pressOk(d));
    // Read back through the model from the budget path for App::Conducted, so the check covers the
    // file on disk and not the state of the dialog.
    const model::BudgetRead r = model::readUncertaintyBudget(model::uncertaintyBudgetPath(App::Conducted));
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_FALSE(r.budget.example);
    EXPECT_EQ(r.budget.title, "Conducted: our CDN set-up");
    ASSERT_EQ(r.budget.contributions.size(), 2u);
    // The divisor left out of the text has become the square root of 3, 1.73205, which lies within
    // 1e-4 of 1.7321.
    EXPECT_NEAR(r.budget.contributions[1].divisor, 1.7321, 1e-4);
    // Twice the root of 0.16 + 0.03 is 2 x 0.4359 = 0.872, the same sum the label showed rounded
    // to 0.87.
    EXPECT_NEAR(r.budget.expandedDb(), 0.872, 0.005);
}

}  // namespace
