#include "runcore/rowchecks.h"

#include "model/runsteps.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "runcore/runend.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tarvo::runcore {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString mhz(float f) { return QString::number(double(f), 'f', 3); }

// The boxes shown while they live go to the service that was in use, each with its row's heading first
// (rowBoxHeading); the text of the last is kept as the check gave it. The other dialogs pass unchanged.
class RowBoxes : public DialogService {
public:
    // inner_ has to be read before the body installs this object; read afterwards it would be this
    // object, and a box would call itself without end.
    RowBoxes(QString rowName, QString consequence)
        : inner_(&dialogs()), rowName_(std::move(rowName)), consequence_(std::move(consequence)) {
        setDialogService(this);
    }
    ~RowBoxes() override {
        if (&dialogs() == this) setDialogService(inner_);
    }
    RowBoxes(const RowBoxes&) = delete;
    RowBoxes& operator=(const RowBoxes&) = delete;

    const QString& lastBox() const { return lastBox_; }

    int MsgBox(const QString& text, int style, const QString& title) override {
        lastBox_ = text;
        // a blank line between the heading and the box's own text (which may begin with one)
        const QString gap = text.startsWith(kCrLf) ? kCrLf : kCrLf + kCrLf;
        return inner_->MsgBox(rowBoxHeading(rowName_, style, consequence_) + gap + text, style, title);
    }
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     bool* cancelled) override {
        return inner_->InputBox(prompt, title, defaultText, cancelled);
    }
    bool showOpen(CommonDialog& d) override { return inner_->showOpen(d); }
    bool showSave(CommonDialog& d) override { return inner_->showSave(d); }
    bool showColor(CommonDialog& d) override { return inner_->showColor(d); }
    bool showPrinter(CommonDialog& d) override { return inner_->showPrinter(d); }

private:
    DialogService* inner_;
    QString rowName_;
    QString consequence_;
    QString lastBox_;
};

// The row whose start is under way: the pass the run's progress is at in a multi-scan test; none otherwise.
std::optional<int> rowUnderWay(const RunContext& ctx) {
    const RunProgress& p = ctx.progress();
    if (!ctx.settings().MultiScan || !p.begun() || p.kind() != PassKind::Row) return std::nullopt;
    return p.pass();
}

}  // namespace

QString multiScanRowName(const model::TestSettings& s, int index) {
    const auto i = std::size_t(std::clamp(index, 0, model::TestSettings::MsSlots - 1));
    const QString where =
        s.MsCWOn[i] ? QStringLiteral("CW ") + mhz(s.MsCWFreq[i]) + QStringLiteral(" MHz")
                    : mhz(s.MsStartFreq[i]) + QStringLiteral(" - ") + mhz(s.MsStopFreq[i]) + QStringLiteral(" MHz");
    return QStringLiteral("Multi-scan row %1 (%2)").arg(index + 1).arg(where);
}

QString rowBoxHeading(const QString& rowName, int style, const QString& consequence) {
    // The low four bits of a style choose the buttons and the icon lies above them: vbExclamation
    // is 48 and 48 & 15 = 0, OK alone, while a Yes/No question with its icon is 4 + 32 = 36 and 36
    // & 15 = 4.
    if ((style & 15) != vbOKOnly) return rowName + QLatin1Char(':');
    return rowName + QStringLiteral(" cannot run: ") + consequence + QLatin1Char('.');
}

// ---- the row's own start --------------------------------------------------------------------------------------

class RowChecks::Boxes : public RowBoxes {
    using RowBoxes::RowBoxes;
};

RowChecks::RowChecks(RunContext& ctx) : ctx_(ctx) {
    const std::optional<int> row = rowUnderWay(ctx);
    // With another check object registered this one stays inactive: its boxes still get their
    // heading from the outer one, and its own lastBox() stays empty.
    if (!row || ctx.rowChecks) return;
    rowName_ = multiScanRowName(ctx.settings(), *row);
    boxes_ = std::make_unique<Boxes>(rowName_, QStringLiteral("the test ends here"));
    ctx.rowChecks = this;
}

RowChecks::~RowChecks() {
    // An inactive object must not unregister the active one, hence the comparison. boxes_ is
    // destroyed after this body, so the dialog service is given back last.
    if (ctx_.rowChecks == this) ctx_.rowChecks = nullptr;
}

QString RowChecks::refusal(const QString& why) const {
    const QString refused = rowName_ + QStringLiteral(" refused at its start");
    const QString reason = oneLine(why);
    return reason.isEmpty() ? refused : refused + QStringLiteral(": ") + reason;
}

QString RowChecks::lastBox() const { return boxes_ ? boxes_->lastBox() : QString(); }

void noteRowRefused(RunContext& ctx) {
    // Has to come before the run's end: in Ending or Idle nothing is noted. When the checks showed
    // no box, the text handed on is empty.
    if (!ctx.rowChecks || ctx.phase() == RunPhase::Idle || ctx.phase() == RunPhase::Ending) return;
    noteFaultEnd(ctx, ctx.rowChecks->lastBox());
}

// ---- every row at the START ---------------------------------------------------------------------------------------

bool everyRowFits(RunContext& ctx, const RowFits& fits) {
    const model::TestSettings& s = ctx.settings();
    if (!s.MultiScan) return true;
    bool all = true;
    for (int index = 0; index < model::scanRowsInUse(s); ++index) {
        // A fresh copy for each row, so nothing loaded or changed for one row reaches the next or
        // the run's own settings.
        model::TestSettings row = s;
        model::loadScanRow(row, index);
        bool fit = false;
        {
            // Lives for this one call: the former service is back before the Check Line box below,
            // which therefore shows without the row's heading.
            const RowBoxes named(multiScanRowName(s, index), QStringLiteral("the test does not start"));
            fit = fits(row, index);
        }
        if (fit) continue;
        all = false;
        MsgBox(QStringLiteral(" Check Line ") + vb::Str(index + 1) + QStringLiteral(" in MULTISCAN Setup"),
               vbExclamation, QStringLiteral("Checking Tables"));
    }
    return all;
}

}  // namespace tarvo::runcore
