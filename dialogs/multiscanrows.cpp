// The whole-table check of the multi-scan dialogs: closing up the rows, then checking them in order.
// A start and stop at or below 0 count as unset, so a row holding zeros is an empty row, as is a CW
// row without a CW frequency. Rows move whole (stored fields and what the row shows); the record's
// ninth slot is never read or written.
#include "dialogs/multiscan.h"

#include "platform/files/vbnum.h"
#include "store/store.h"

namespace tarvo::setup {

// A copy of one table row, held by value so that its place in the table can be overwritten while
// it is carried. The -1 defaults read as unset both in rowEmpty, which tests for at or below 0,
// and in ValidateRows, so a default Row is an empty one.
struct MultiScanDialog::Row {
    // stored
    float start = -1, stop = -1, stepFreq = -1, stepPercent = -1, dwell = -1;
    qint16 modulation = -1;
    float depth = -1;
    model::Text<50> table;
    float level = -1;
    qint16 cwOn = 0;
    float cw = -1;
    model::Text<50> limitName;
    // shown
    QString startText, stopText, stepText, stepUnit, dwellText, depthText, levelText, cwText;
    // A list index of -1 stands for no item selected, which is what ValidateRows looks for in the
    // table combo.
    int modulationItem = -1, tableItem = -1, levelItem = -1;
    bool depthEnabled = false;
    bool cwChecked = false;
};

// Reads the row without changing it. The step-unit label may be absent and is tested for; the
// other controls are used unchecked, so they must exist for each row index passed in.
MultiScanDialog::Row MultiScanDialog::takeRow(int row) const {
    const model::TestSettings& s = settings();
    const size_t r = size_t(row);
    Row x;
    x.start = s.MsStartFreq[r];
    x.stop = s.MsStopFreq[r];
    x.stepFreq = s.MsStepFreq[r];
    x.stepPercent = s.MsStepPercent[r];
    x.dwell = s.MsDwell[r];
    x.modulation = s.MsModIndex[r];
    x.depth = s.MsDepth[r];
    x.table = s.MsTableName[r];
    x.level = s.MsTestLevel[r];
    x.cwOn = s.MsCWOn[r];
    x.cw = s.MsCWFreq[r];
    // Read whatever the profile, while putRow writes it back only when the profile keeps limit
    // names.
    x.limitName = store().AutoDisplay.MsLimitFile[r];
    x.startText = textBox("TextStartFr", row)->text();
    x.stopText = textBox("TextStopFr", row)->text();
    x.stepText = textBox("TextStepFr", row)->text();
    if (const forms::Label* unit = label("PanStepUnit", row)) x.stepUnit = unit->caption();
    x.dwellText = textBox("TextDwTime", row)->text();
    x.depthText = textBox("TextDepth", row)->text();
    x.depthEnabled = textBox("TextDepth", row)->enabled();
    x.modulationItem = combo("ComboMod", row)->listIndex();
    x.tableItem = combo("ComboTable", row)->listIndex();
    x.levelItem = combo("ComboLevel", row)->listIndex();
    x.levelText = combo("ComboLevel", row)->text();
    x.cwChecked = cwRow(row);
    x.cwText = textBox("TextCW", row)->text();
    return x;
}

// The counterpart of takeRow: a field added to Row has to be handled in both, or closing up the
// rows would leave its old value behind in the row that was overwritten.
void MultiScanDialog::putRow(int row, const Row& x) {
    model::TestSettings& s = settings();
    const size_t r = size_t(row);
    s.MsStartFreq[r] = x.start;
    s.MsStopFreq[r] = x.stop;
    s.MsStepFreq[r] = x.stepFreq;
    s.MsStepPercent[r] = x.stepPercent;
    s.MsDwell[r] = x.dwell;
    s.MsModIndex[r] = x.modulation;
    s.MsDepth[r] = x.depth;
    s.MsTableName[r] = x.table;
    s.MsTestLevel[r] = x.level;
    s.MsCWOn[r] = x.cwOn;
    s.MsCWFreq[r] = x.cw;
    if (profile_.limitNamesUnderBci) store().AutoDisplay.MsLimitFile[r] = x.limitName;
    textBox("TextStartFr", row)->setText(x.startText);
    textBox("TextStopFr", row)->setText(x.stopText);
    textBox("TextStepFr", row)->setText(x.stepText);
    if (forms::Label* unit = label("PanStepUnit", row)) unit->setCaption(x.stepUnit);
    textBox("TextDwTime", row)->setText(x.dwellText);
    combo("ComboMod", row)->selectWithoutClick(x.modulationItem);
    textBox("TextDepth", row)->setEnabled(x.depthEnabled);
    textBox("TextDepth", row)->setText(x.depthText);
    combo("ComboTable", row)->selectWithoutClick(x.tableItem);
    combo("ComboLevel", row)->selectWithoutClick(x.levelItem);
    // The text is set after the item, so the box ends up with the carried text even when no item
    // is selected.
    combo("ComboLevel", row)->setText(x.levelText);
    check("CheckCW", row)->setValue(x.cwChecked ? 1 : 0);
    // The mode comes from the carried check box state, not from the stored MsCWOn. The CW text
    // follows, so the carried text is the last thing written to its box.
    SetRowMode(x.cwChecked, row);
    textBox("TextCW", row)->setText(x.cwText);
}

// A row with every field unset, showing nothing but its step-unit caption, the unit the rows step in.
MultiScanDialog::Row MultiScanDialog::emptyRow(int row) const {
    Row x;
    x.table.set(QString());
    // ValidateRows reads this text, like an empty name, as no limit chosen.
    x.limitName.set(QStringLiteral("-1"));
    if (label("PanStepUnit", row)) x.stepUnit = stepUnitText();
    return x;
}

// A CW row is judged by its frequency alone, so a start or stop left in it does not count. Any
// other row is empty only when both ends are unset: start 80 with stop 0 is in use, keeps its
// place and is later refused for its missing stop.
bool MultiScanDialog::rowEmpty(int row) const {
    const model::TestSettings& s = settings();
    const size_t r = size_t(row);
    if (cwRow(row)) return s.MsCWFreq[r] <= 0;
    return s.MsStartFreq[r] <= 0 && s.MsStopFreq[r] <= 0;
}

// The rows in use move to the top in their order; the empty rows follow.
void MultiScanDialog::closeUpRows() {
    auto usedBelow = [this](int row) {
        for (int k = row + 1; k < MultiScanRows; ++k) {
            if (!rowEmpty(k)) return true;
        }
        return false;
    };
    // With rows A, empty, empty, B, row 1 is empty and B lies below it. One shift gives A, empty,
    // B, empty and a second gives A, B, empty, empty; at row 2 nothing used is left below and the
    // loop ends.
    for (int r = 0; r < MultiScanRows; ++r) {
        if (!usedBelow(r)) break;
        // Several empty rows can follow each other, so one shift may bring up another empty row.
        // The second condition ends the loop: once only empty rows remain below, shifting would go
        // on for ever.
        while (rowEmpty(r) && usedBelow(r)) {
            // Going upwards in k reads each row before the next pass overwrites it. The last row
            // is then a duplicate of the one above, which the empty row replaces.
            for (int k = r; k < MultiScanRows - 1; ++k) putRow(k, takeRow(k + 1));
            putRow(MultiScanRows - 1, emptyRow(MultiScanRows - 1));
        }
    }
}

// The row is counted from 0 and told from 1, so row 2 is reported as 3; a negative row leaves the
// number out. The focus control must not be null. Returning RowsFailed lets the caller report and
// leave in one statement.
qint16 MultiScanDialog::failRow(const QString& text, int row, forms::Control* focus, bool select) {
    const QString message = row >= 0 ? text + vb::Str(row + 1) : text;
    MsgBox(message, vbOKOnly | vbExclamation, MultiScanTitle);
    if (auto* box = qobject_cast<forms::TextBox*>(focus); box && select)
        box->selectAll();
    else
        focus->setFocus();
    return RowsFailed;
}

// Stops at the first row that fails, leaving in MsRowCount the rows passed before it: a fault in
// the third used row leaves 2. A table with no used row passes with a count of 0.
qint16 MultiScanDialog::ValidateRows() {
    model::TestSettings& s = settings();
    s.MsRowCount = 0;
    // Closing up comes first, so the line numbers in the messages are those the operator now sees,
    // and the counted rows are the first MsRowCount of the table.
    closeUpRows();
    const bool percent = percentStep();
    for (int row = 0; row < MultiScanRows; ++row) {
        const size_t r = size_t(row);
        if (!cwRow(row)) {
            const float start = s.MsStartFreq[r], stop = s.MsStopFreq[r];
            if (start <= 0 && stop <= 0) continue;  // not in use
            if (start <= 0)
                return failRow(QStringLiteral("START Must be SPECIFIED in LINE"), row, textBox("TextStartFr", row));
            if (stop <= 0)
                return failRow(QStringLiteral("STOP Must be SPECIFIED in LINE"), row, textBox("TextStopFr", row));
            if (start > stop)
                return failRow(QStringLiteral("Start HIGHER then Stop in LINE"), row, textBox("TextStartFr", row),
                               true);
            if (start == stop)
                return failRow(QStringLiteral("Start EQUAL to Stop in LINE"), row, textBox("TextStartFr", row), true);
            // Only the step in the unit now in use is checked. Unlike start and stop, a step or
            // dwell of 0 is accepted here; just a value below 0 counts as unset.
            if ((percent ? s.MsStepPercent[r] : s.MsStepFreq[r]) < 0) {
                const bool scan = !percent && profile_.stepMessageNamesScan;
                return failRow(scan ? QStringLiteral("STEP Must be SPECIFIED in SCAN #")
                                    : QStringLiteral("STEP Must be SPECIFIED in LINE"),
                               row, textBox("TextStepFr", row));
            }
            if (s.MsDwell[r] < 0)
                return failRow(QStringLiteral("DWELL TIME Must be SPECIFIED in LINE"), row, textBox("TextDwTime", row));
        } else {
            if (s.MsCWFreq[r] <= 0) continue;  // a CW row without its frequency is an empty row
            // One dwell time serves the CW rows together, so the message carries no line number,
            // and it is required only once a CW row is in use.
            if (s.CWTime < 0)
                return failRow(QStringLiteral("C.W. Dwell Time Must be SPECIFIED"), -1, textBox("TextCWTime"));
        }
        // the row is in use
        if (s.MsModIndex[r] < 0)
            return failRow(QStringLiteral("MODULATION TYPE Must be SPECIFIED in LINE"), row, combo("ComboMod", row));
        // Index 0 needs no depth. For a higher index an unset depth is filled in with 80 and shown
        // rather than refused, while a depth of 0 stays as it is.
        if (s.MsModIndex[r] > 0 && s.MsDepth[r] < 0) {
            s.MsDepth[r] = 80;
            textBox("TextDepth", row)->setText(vb::StrSingle(80));
        }
        if (tableMode() && combo("ComboTable", row)->listIndex() < 0) {
            // Where the profile offers Cancel, choosing it returns RowsAbandoned and leaves the
            // focus alone; OK returns RowsFailed with the focus on the table combo.
            const int buttons = profile_.tableQuestionCancels ? vbOKCancel : vbOKOnly;
            const int answer = MsgBox(QStringLiteral("TABLE Must be SPECIFIED in LINE") + vb::Str(row + 1),
                                      buttons | vbExclamation, MultiScanTitle);
            if (profile_.tableQuestionCancels && answer == vbCancel) return RowsAbandoned;
            combo("ComboTable", row)->setFocus();
            return RowsFailed;
        }
        // Levels are either limit names, unset when blank or "-1", or numbers, unset below 0, so a
        // level of 0 passes.
        if (levelsAreLimitNames()) {
            const QString limit = store().AutoDisplay.MsLimitFile[r].trimmed();
            if (limit.isEmpty() || limit == QLatin1String("-1"))
                return failRow(QStringLiteral("LEVEL limit Must be SPECIFIED in LINE"), row, combo("ComboLevel", row));
        } else if (s.MsTestLevel[r] < 0) {
            return failRow(QStringLiteral("LEVEL Must be SPECIFIED in LINE"), row, combo("ComboLevel", row));
        }
        // Reached only by a row that passed its checks; empty rows have left through continue.
        ++s.MsRowCount;
    }
    return RowsPassed;
}

}  // namespace tarvo::setup
