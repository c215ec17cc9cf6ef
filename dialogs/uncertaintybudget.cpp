/*
 * Edits one method's uncertainty budget in a small form and moves it between its file and the
 * boxes. On load the file's budget, or the example one when the file gives none, goes through
 * show() into the boxes, and compute() puts the result under them. No member keeps the budget
 * after that: shown() reads and checks the boxes afresh for both compute() and ok(), so a
 * displayed result and a written file pass the same checks.
 */
#include "dialogs/uncertaintybudget.h"

#include "dialogs/dialogstate.h"
#include "platform/forms/table.h"
#include "shell/testreport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvo::setup {

namespace {

// Twips, as setClientSizeTwips() takes them. The widest controls end at 120 + 9360 = 9480, which
// leaves the same margin of 120 on the right as on the left.
constexpr double Width = 9600;
constexpr double Height = 6900;

// The code below looks the controls up by these names, so a rename has to be made in both places.
// The two "lbBudget" labels share a name and differ by their index.
ControlTable uncertaintyTable() {
    return {
        row::label("lbBudget", 0).at(120, 150, 1200, 255).caption("Title"),
        row::textBox("tbTitle").at(1380, 120, 8100, 315),
        row::checkBox("chkExample")
            .at(1380, 540, 8100, 315)
            .caption("Example values, still to be replaced by the laboratory's own"),
        row::label("lbBudget", 1)
            .at(120, 960, 9300, 255)
            .caption("Contributions: name | value in dB | normal, rectangular, triangular or U-shaped | divisor | "
                     "sensitivity"),
        row::textBox("tbContributions").at(120, 1260, 9360, 4200).multiLine(),
        row::label("lbResult").at(120, 5580, 9360, 555).caption(""),
        row::button("cmdCompute").at(120, 6360, 1320, 375).caption("Compute"),
        row::button("cmdOK").at(6840, 6360, 1260, 375).caption("OK"),
        row::button("cmdCancel").at(8220, 6360, 1260, 375).caption("Cancel"),
    };
}

// A contribution's line as the editor shows it.
QString lineOf(const model::Contribution& c) {
    // withDivisor() counts on this order, with the distribution third and the divisor fourth. A
    // line written here has all five fields and so passes through it unchanged.
    return QStringList{c.name, model::budgetNumber(c.valueDb), model::distributionText(c.distribution),
                       model::budgetNumber(c.divisor), model::budgetNumber(c.sensitivity)}
        .join(QStringLiteral(" | "));
}

// A line of four fields gets the distribution's usual divisor before its sensitivity.
QString withDivisor(const QString& line) {
    // "Cable | 0.5 | rectangular | 1" splits into four fields; the divisor goes in at index 3,
    // which moves the 1 to fifth place as the sensitivity.
    QStringList f = line.split(QLatin1Char('|'));
    model::Distribution d;
    // Any other number of fields, or an unknown distribution, goes on as typed and is left to the
    // parser to judge. d is read only after distributionOf() has returned true.
    if (f.size() != 4 || !model::distributionOf(f[2].trimmed(), d)) return line;
    f.insert(3, QStringLiteral(" ") + model::budgetNumber(model::usualDivisor(d)) + QStringLiteral(" "));
    return f.join(QLatin1Char('|'));
}

}  // namespace

UncertaintyDialog::UncertaintyDialog(model::BudgetMethod method, QWidget* parent)
    : Form(QStringLiteral("SetUncertainty"), parent), method_(method) {
    registerDialogReset();
    setCaption(QStringLiteral("Uncertainty budget - ") + model::budgetMethodText(method));
    build(uncertaintyTable());
    setClientSizeTwips(Width, Height);
    onLoad([this] {
        const model::BudgetRead read = model::readUncertaintyBudget(model::uncertaintyBudgetPath(method_));
        // An absent file and one with a problem both give the example budget. Only a problem
        // brings up a message, and the boxes are filled by then.
        show(read.found && read.problem.isEmpty() ? read.budget : model::exampleBudget(method_));
        if (!read.problem.isEmpty()) MsgBox(read.problem, vbOKOnly | vbExclamation);
        compute();
    });
    onClick("cmdCompute", [this] { compute(); });
    onClick("cmdOK", [this] { ok(); });
    onClick("cmdCancel", [this] { unload(); });
}

void UncertaintyDialog::show(const model::UncertaintyBudget& b) {
    textBox("tbTitle")->setText(b.title);
    check("chkExample")->setValue(b.example ? 1 : 0);
    QStringList lines;
    for (const model::Contribution& c : b.contributions) lines << lineOf(c);
    textBox("tbContributions")->setText(lines.join(QStringLiteral("\r\n")));
}

// Reads the title first, then the lines from the top, and stops at the first refusal, so one
// problem is told at a time. The problem pointer may be null when the caller needs only the yes or
// no.
std::optional<model::UncertaintyBudget> UncertaintyDialog::shown(QString* problem) {
    // the boxes as the file's lines, so a refused line is named as the operator sees it: line N of the list
    model::UncertaintyBudget b;
    b.title = textBox("tbTitle")->text().trimmed();
    if (const QString why = model::budgetTitleProblem(b.title); !why.isEmpty()) {
        if (problem) *problem = QStringLiteral("Title: ") + why;
        return std::nullopt;
    }
    b.example = check("chkExample")->value() == 1;
    // The pair \r\n stands first in the pattern so that it counts as one break. Taken as two, it
    // would put an empty line after each entry and spoil the line numbers in the messages.
    const QStringList lines =
        textBox("tbContributions")->text().split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        // Each line is parsed as a one-line budget file, so the editor and the file share one set
        // of rules. "x" stands in for the file name in the parser's messages.
        const model::BudgetRead read = model::parseUncertaintyBudget(
            (QStringLiteral("Contribution = ") + withDivisor(lines[i])).toUtf8(), QStringLiteral("x"));
        if (!read.problem.isEmpty()) {
            if (problem) {
                QString why = read.problem;
                why.remove(QRegularExpression(QStringLiteral("^x line 1: ")));
                *problem = QStringLiteral("Contribution line %1: %2").arg(i + 1).arg(why);
            }
            return std::nullopt;
        }
        b.contributions.push_back(read.budget.contributions.front());
    }
    return b;
}

// A problem goes into the result label and not into a message box, so this can also run while the
// form loads.
void UncertaintyDialog::compute() {
    QString problem;
    const std::optional<model::UncertaintyBudget> b = shown(&problem);
    label("lbResult")->setCaption(b ? shell::budgetResultLines(*b).join(QStringLiteral("\r\n")) : problem);
}

void UncertaintyDialog::ok() {
    QString problem;
    const std::optional<model::UncertaintyBudget> b = shown(&problem);
    if (!b) {
        MsgBox(problem, vbOKOnly | vbExclamation);
        return;
    }
    const QString path = model::uncertaintyBudgetPath(method_);
    files::FileError err;
    // The folder has to exist before the file is written. If makeFolder() fails, the write is not
    // tried, and err tells of the step that failed.
    if (!files::makeFolder(QFileInfo(path).absolutePath(), &err) || !model::writeUncertaintyBudget(*b, path, &err)) {
        MsgBox(QStringLiteral("The uncertainty budget cannot be written to %1: %2").arg(path, err.text()),
               vbOKOnly | vbCritical);
        // The form stays open with its entries, so the operator can try again.
        return;
    }
    unload();
}

UncertaintyDialog* showUncertaintyDialog(model::BudgetMethod method) {
    return showDialogOf<UncertaintyDialog>(
        DialogSlot::UncertaintyBudget, [method] { return new UncertaintyDialog(method); },
        QString::number(int(method)));
}

UncertaintyDialog* uncertaintyDialog() { return openDialogOf<UncertaintyDialog>(DialogSlot::UncertaintyBudget); }

}  // namespace tarvo::setup
