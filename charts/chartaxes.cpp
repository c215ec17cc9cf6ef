// The level axes of a test window's chart: the range lists, the reference boxes, the unit option,
// the reference position and the display panel's unit groups.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "charts/windowchart_p.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::charts {

using namespace detail;

namespace {

constexpr float kConductedImpedance = 150.0f;  // ohm: the current a test voltage drives
constexpr float kTableFieldFactor = 1.8f;      // a radiated calibration levels to 1.8 x the test level

// The first matching band wins and both ends are inclusive, so a level on a boundary shared by two
// bands gets the earlier one. A level that fits none gets otherLevels. The result refers into
// `rows` and lives no longer than it.
const LevelBand& bandOf(const ChartRows& rows, float level) {
    for (const LevelBand& b : rows.levelBands)
        if (b.low <= level && level <= b.high) return b;
    return rows.otherLevels;
}

// Unlike bandOf there is no fallback: a current outside the bands gives nullptr, and SetARangeList
// then leaves the span, the list and the icon alone.
const CurrentBand* currentBandOf(const ChartRows& rows, float current) {
    for (const CurrentBand& b : rows.currentBands)
        if (b.low <= current && current <= b.high) return &b;
    return nullptr;
}

// The band's span, or the first larger one of its list that keeps `current` within `mostShare` of it.
QString spanWithHeadroom(const CurrentBand& band, float current, float mostShare) {
    // A share of 0 or less turns the headroom check off. With a label worth 0.1 A and a share of
    // 0.8, currents up to 0.08 A keep the label; 0.09 A goes on to the list.
    if (mostShare <= 0 || current <= mostShare * model::ParseUnitValue(band.label)) return band.label;
    // The search stops at the first item that fits, so the result is the smallest span only if the
    // items stand in ascending order.
    for (const QString& item : band.items)
        if (current <= mostShare * model::ParseUnitValue(item)) return item;
    // No item leaves enough room: the band's own label is used all the same.
    return band.label;
}

// Callers set the box's text after this call, because the old items are cleared first. A window
// without the list is skipped.
void refill(Form& w, const QString& name, const QStringList& items) {
    auto* list = w.combo(name);
    if (!list) return;
    list->clear();
    for (const QString& item : items) list->addItem(item);
}

QStringList numberItems(const std::vector<int>& values) {
    QStringList items;
    for (int v : values) items << QString::number(v);
    return items;
}

}  // namespace

// ==== range lists ==================================================================================

void WindowChart::SetLevelRangeList(float level) {
    Form& w = *form_;
    // In windows with this flag the call has no effect unless optdBm(1) is selected; neither the
    // record nor the boxes change.
    if (rows_.levelListNeedsFieldOption && !optionSet(w, QStringLiteral("optdBm"), 1)) return;
    model::DisplaySetting& d = display();
    const LevelBand& band = bandOf(rows_, level);
    const bool field = rows_.secondAxis == SecondAxis::Field;
    // While a table is being made the field axis takes the band's separate span. The voltage axis
    // uses the ordinary one in either case.
    const float span = field && isSet(store().MakingTable) ? band.spanMakingTable : band.span;
    const QString list = field ? QStringLiteral("cbVMRange") : QStringLiteral("cbVRange");
    const QString reference = field ? QStringLiteral("tbVMReference") : QStringLiteral("tbVReference");
    (field ? d.VMRef : d.VRef) = level;
    (field ? d.VMSpan : d.VSpan) = span;
    refill(w, list, numberItems(band.items));
    setTextOf(w, list, numberText(span));
    // The radiated reference box commits what it is given at once (its Change handler).
    setTextOf(w, reference, numberText(level));
    // The axes are computed from the display record, so the new reference and span must be stored
    // before this call.
    SetGraphYScale();
    redrawChart();
}

void WindowChart::SetARangeList(float value) {
    // A window without current bands has no current axis to set up.
    if (rows_.currentBands.empty()) return;
    Form& w = *form_;
    model::DisplaySetting& d = display();
    // Windows driven by a test voltage pass volts: 3 V becomes 3 / 150 = 0.02 A. The bands, ASpan
    // and ARef all work in amperes.
    const float current = rows_.currentFromTestLevel ? value / kConductedImpedance : value;
    if (const CurrentBand* band = currentBandOf(rows_, current)) {
        const QString span = spanWithHeadroom(*band, current, rows_.currentAxisMostShare);
        d.ASpan = model::ParseUnitValue(span);
        refill(w, QStringLiteral("cbARange"), band->items);
        setTextOf(w, QStringLiteral("cbARange"), span);
        ShowUnitIcon(w, band->icon);
    }
    // The factor is read back from the box's text, so the new span has to be in the box by now.
    // The reference box, the unit label and the scales below all divide by it or name its prefix.
    factor() = model::UnitFactor(textOf(w, QStringLiteral("cbARange")));
    // Stored even when no band matched, so the reference follows the current while the span stays
    // as it was.
    d.ARef = current;
    showCurrentReference(current);
    setTextOf(w, QStringLiteral("lbRng"), model::UnitPrefixOf(factor()) + QLatin1Char('A'), 11);
    SetGraphYScale();
    redrawChart();
}

// The current reference box: Imax (conducted) or the current at the reference line (automotive).
void WindowChart::showCurrentReference(float current) {
    const model::DisplaySetting& d = display();
    // Imax shows the current itself in the display unit. Otherwise the box shows the value on the
    // reference line: a span of 0.1 A with a factor of 0.001 and RefDivision 5 gives 0.1 / 0.001 /
    // 10 * 5 = 50.
    const QString text = rows_.currentReference == CurrentReference::Imax
                             ? formatted(current / factor(), QStringLiteral("###.0"))
                             : numberText(d.ASpan / factor() / 10 * d.RefDivision);
    setTextOf(*form_, QStringLiteral("tbAReference"), text);
}

// Pushes the display record to the chart's axes, then writes the level reference and span back
// into their boxes. Change the record before calling, as box text not yet committed is overwritten
// here. Callers follow up with redrawChart or ChangeFrequency.
void WindowChart::SetGraphYScale() {
    Form& w = *form_;
    const model::DisplaySetting& d = display();
    applyScales();
    setTextOf(w, QStringLiteral("tbReference"), numberText(d.RefLevel));
    QStringList spans;
    for (int s = 10; s <= 120; s += 10) spans << QString::number(s);
    refill(w, QStringLiteral("cbRange"), spans);
    setTextOf(w, QStringLiteral("cbRange"), numberText(d.LevelSpan));
}

void WindowChart::applyScales() {
    Form& w = *form_;
    const model::DisplaySetting& d = display();
    // The unit text and the current numbers below come from the same factor() and must change
    // together, or the axis would show the wrong magnitude.
    chart().CurrentUnit = model::UnitPrefixOf(factor()) + QLatin1Char('A');
    switch (rows_.scales) {
        case ScalePreset::Radiated: {
            // Only the value handed to the axis is scaled, VMRef itself stays: a reference of 10
            // is drawn as 18 while a table is being made.
            const float field = isSet(store().MakingTable) ? d.VMRef * kTableFieldFactor : d.VMRef;
            ApplyRadScales(w, d.RefLevel, d.RefDivision, d.LevelSpan, field, d.VMSpan);
            break;
        }
        case ScalePreset::Conducted:
        case ScalePreset::Automotive: {
            // The current axis runs from 0 on the bottom line to its span on the top line.
            const float span = d.ASpan / factor();
            // One tenth of the span per division, counted from the bottom line: a span of 100 with
            // RefDivision 5 puts 50 on the reference line.
            const float reference = span / 10 * d.RefDivision;
            if (rows_.scales == ScalePreset::Conducted)
                ApplyCondScales(w, d.RefLevel, d.RefDivision, d.LevelSpan, d.VRef, d.VSpan, reference, span);
            else
                ApplyAutoScales(w, d.RefLevel, d.RefDivision, d.LevelSpan, d.VMRef, d.VMSpan, d.VRef, d.VSpan,
                                reference, span);
            break;
        }
    }
}

// ==== commits ======================================================================================

void WindowChart::commitLevelSpan() {
    // The commits share one pattern: read the box, leave everything untouched if the text is
    // unusable, store the value, write it back in standard form, then update the chart.
    Form& w = *form_;
    const QString text = textOf(w, QStringLiteral("cbRange"));
    qint16 span = 0;
    if (!readWholeNumber(text, span)) return;
    // This tests the number in the text, not the converted span. Written as a negation, it turns
    // away NaN as well as zero and negative values.
    if (rows_.levelSpanMustBePositive && !(readNumber(text) > 0)) return;
    display().LevelSpan = span;
    setTextOf(w, QStringLiteral("cbRange"), numberText(span));
    SetLevelSpan(w, span);
    redrawChart();
}

void WindowChart::commitFieldSpan() {
    Form& w = *form_;
    qint16 span = 0;
    if (!readWholeNumber(textOf(w, QStringLiteral("cbVMRange")), span)) return;
    display().VMSpan = span;
    setTextOf(w, QStringLiteral("cbVMRange"), numberText(span));
    SetVMSpan(w, span);
    SetGraphYScale();
    ChangeFrequency();
}

void WindowChart::commitFieldReference() {
    Form& w = *form_;
    qint16 reference = 0;
    if (!readWholeNumber(textOf(w, QStringLiteral("tbVMReference")), reference)) return;
    // The value is stored before the box is rewritten, because that write re-enters this method
    // and the nested pass works on the same number.
    display().VMRef = reference;
    setTextOf(w, QStringLiteral("tbVMReference"), numberText(reference));  // runs this commit once more
    SetVMRefLevel(w, reference);
    SetGraphYScale();
    ChangeFrequency();
}

void WindowChart::commitVoltageSpan() {
    Form& w = *form_;
    qint16 span = 0;
    if (!readWholeNumber(textOf(w, QStringLiteral("cbVRange")), span)) return;
    display().VSpan = span;
    setTextOf(w, QStringLiteral("cbVRange"), numberText(span));
    SetVSpan(w, span);
    SetGraphYScale();
    redrawChart();
}

void WindowChart::commitCurrentSpan() {
    Form& w = *form_;
    const QString text = textOf(w, QStringLiteral("cbARange"));
    if (text.isEmpty()) return;
    const float span = model::ParseUnitValue(text);
    // A current axis of span 0 (or a text that reads as none) cannot be drawn: keep the one in use.
    if (!(span > 0)) return;
    model::DisplaySetting& d = display();
    // Kept in amperes; applyScales divides by factor() when it draws.
    d.ASpan = span;
    const QString prefix = model::UnitPrefixOf(span);
    setTextOf(w, QStringLiteral("cbARange"), model::RangeLabelOf(span) + QLatin1Char('A'));
    ShowUnitIcon(w, prefix + QStringLiteral("A.bmp"));
    SetASpan(w, span);
    // Taken from the rewritten label, so the factor always matches the prefix the operator sees.
    // It must follow the text write and precede the reference box and the scales.
    factor() = model::UnitFactor(textOf(w, QStringLiteral("cbARange")));
    // The value at the reference line depends on the span and the factor, both of which have just
    // changed.
    if (rows_.currentReference == CurrentReference::AxisReference) showCurrentReference(d.ARef);
    SetGraphYScale();
    redrawChart();
}

void WindowChart::commitReference() {
    Form& w = *form_;
    const QString text = textOf(w, QStringLiteral("tbReference"));
    if (text.isEmpty()) return;
    const float level = readNumber(text);
    // Both limits are allowed. Anything outside, NaN included, leaves the record and the typed
    // text as they are.
    if (!(level >= -110 && level <= 30)) return;
    display().RefLevel = level;
    setTextOf(w, QStringLiteral("tbReference"), numberText(level));
    SetRefLevel(w, level);
    SetGraphYScale();
    redrawChart();
}

void WindowChart::unitOptionClick() {
    Form& w = *form_;
    model::DisplaySetting& d = display();
    if (optionSet(w, QStringLiteral("optdBm"), 1)) {
        MsgBox(kSeptumHint, vbOKOnly);
        d.VmUnitSelected = kTrue;
        // The level list is rebuilt from the test level in the settings, not from what the boxes
        // show.
        SetLevelRangeList(settings().TestLevel);
        return;
    }
    // Reached only when optdBm(1) is off, so the flag depends on optdBm(0) alone: selected gives
    // false, otherwise true.
    d.VmUnitSelected = toFlag(!optionSet(w, QStringLiteral("optdBm"), 0));
    setoptdBm();
}

void WindowChart::setoptdBm() {
    Form& w = *form_;
    if (optionSet(w, QStringLiteral("optdBm"), 1)) {
        SetLevelRangeList(settings().TestLevel);
        return;
    }
    model::DisplaySetting& d = display();
    // The boxes are read into the record first, because SetGraphYScale rewrites both of them from
    // it.
    d.RefLevel = readNumber(textOf(w, QStringLiteral("tbReference")));
    d.LevelSpan = readNumber(textOf(w, QStringLiteral("cbRange")));
    SetGraphYScale();
    ChangeFrequency();
}

void WindowChart::moveReference(int index) {
    model::DisplaySetting& d = display();
    // Index 0 raises the reference line by one division and index 1 lowers it, within 0 to 10. At
    // a limit, or for another index, nothing is redrawn.
    if (index == 0 && d.RefDivision < 10)
        d.RefDivision += 1;
    else if (index == 1 && d.RefDivision > 0)
        d.RefDivision -= 1;
    else
        return;
    SetRefDivision(*form_, d.RefDivision);
    SetGraphYScale();
    redrawChart();
}

// ==== unit groups ==================================================================================

void WindowChart::SetUnitDisplay(qint32 testMethod) {
    Form& w = *form_;
    // The first row that lists the method decides. A method found in no row leaves the panel as it
    // is.
    const auto row = std::find_if(rows_.unitDisplay.begin(), rows_.unitDisplay.end(), [&](const UnitDisplayRow& r) {
        return std::find(r.methods.begin(), r.methods.end(), testMethod) != r.methods.end();
    });
    if (row == rows_.unitDisplay.end()) return;
    // Window groups and row states are paired by position, so both tables must keep the same
    // order; the shorter one ends the loop.
    for (std::size_t g = 0; g < rows_.unitGroups.size() && g < row->groups.size(); ++g) {
        const UnitGroup& group = rows_.unitGroups[g];
        const GroupState state = row->groups[g];
        if (state == GroupState::Unchanged) continue;
        const bool on = state == GroupState::Enabled;
        w.setEnabled(QStringLiteral("frSettingsDisplay"), on, group.frame);
        for (int l = group.firstLabel; l <= group.lastLabel; ++l) w.setEnabled(QStringLiteral("lbRng"), on, l);
        // FrameDisabled greys the frame and its labels but leaves the list's own state alone.
        // Disabled reaches the list too.
        if (state != GroupState::FrameDisabled && !group.list.isEmpty()) w.setEnabled(group.list, on);
    }
    // This step only switches the boxes off; a row without the flag does not switch them on again.
    if (row->referencesDisabled)
        for (const QString& box : rows_.referenceBoxes) w.setEnabled(box, false);
    switch (row->icon) {
        case UnitIconChoice::Voltage: ShowUnitIcon(w, QStringLiteral("V.bmp")); break;
        case UnitIconChoice::Field: ShowUnitIcon(w, QStringLiteral("Vm.bmp")); break;
        case UnitIconChoice::CurrentRange:
            // The icon's file name is built from the prefix of the range in use: a prefix "m"
            // gives "mA.bmp".
            ShowUnitIcon(w, model::UnitPrefixOf(currentRangeFactor()) + QStringLiteral("A.bmp"));
            break;
        case UnitIconChoice::Unchanged: break;
    }
}

}  // namespace tarvo::charts
