/*
 * Edits the EUT monitoring record of one settings file, which is kept in a file of its own whose
 * path is derived from the settings path. On load the record is read and show() spreads it over
 * the channel frames and the bottom boxes. Clicks on the combos and options only enable or disable
 * boxes; they change no data. OK gathers the boxes back into a record through shown() and
 * channelShown(), has the model check it as a whole, and writes it. Until then nothing is stored,
 * and Cancel just unloads.
 */
#include "dialogs/eutmonitoring.h"

#include "dialogs/dialogstate.h"
#include "platform/forms/table.h"
#include "runcore/runcontrols.h"

#include <cmath>

namespace tarvo::setup {

namespace {

using model::ChannelKind;
using model::Criterion;
using model::EutMonitoring;
using model::MonitorChannel;
using model::OnNogo;

// All in twips. Channel frames repeat every 1680 and are 1620 high, which leaves a gap of 60. The
// 600 under the bottom frames hold the buttons: 120 above them, 375 of button, 105 below.
constexpr double Width = 12240;
constexpr double FrameHeight = 1620;
constexpr double FrameStep = 1680;
constexpr double BottomTop = 60 + SetEutMonitoring::Slots * FrameStep;
constexpr double BottomHeight = 1620;
constexpr double Height = BottomTop + BottomHeight + 600;

// The position in each list carries the meaning: the chosen index is compared with NotUsed,
// Instrument, Command and Operator, and a criterion's index is cast straight to Criterion.
// Reordering or inserting items changes what a choice stands for.
const QStringList kKindItems = {"Not used", "Instrument", "Command", "Operator"};
const QStringList kCriterionItems = {"None", "Within a window", "Above a threshold", "Below a threshold"};

// The boxes of a channel frame, and what uses them.
enum class Use { Used, Instrument, Command, WithValue, Low, High };
// Pairs a box with its label so that both are enabled or disabled together, by the one rule in
// use.
struct ChannelBox {
    const char* label;  // its label control
    const char* box;    // the box (a text box or a combo)
    Use use;
};
// Both names of a row must exist in every channel frame, because channelChosen() uses what it
// finds without a check. The kind combo is left out on purpose of this table's effect: it stays
// enabled, or an unused channel could not be turned on.
const ChannelBox kChannelBoxes[] = {
    {"lbName", "tbName", Use::Used},
    {"lbDriver", "tbDriver", Use::Instrument},
    {"lbModel", "tbModel", Use::Instrument},
    {"lbProgram", "tbProgram", Use::Command},
    {"lbArguments", "tbArguments", Use::Command},
    {"lbTimeLimit", "tbTimeLimit", Use::WithValue},
    {"lbCriterion", "cboCriterion", Use::WithValue},
    {"lbLow", "tbLow", Use::Low},
    {"lbHigh", "tbHigh", Use::High},
    {"lbUnit", "tbUnit", Use::WithValue},
};

// The box of each key of the file, for the focus after a refusal.
struct KeyBox {
    // The key as the model's check reports it; it is compared without regard to case.
    const char* key;
    const char* box;
};
// A box that the model's check can complain about needs a row here, or its refusal names no box to
// put the focus on.
const KeyBox kKeyBoxes[] = {
    {"Name", "tbName"},
    {"Driver", "tbDriver"},
    {"Model", "tbModel"},
    {"Program", "tbProgram"},
    {"Argument", "tbArguments"},
    {"TimeLimit", "tbTimeLimit"},
    {"Criterion", "cboCriterion"},
    {"Low", "tbLow"},
    {"High", "tbHigh"},
    {"Unit", "tbUnit"},
    {"DuringDwell", "tbEvery"},
    {"SearchStep", "tbSearchStep"},
    {"FineStep", "tbFineStep"},
    {"Recovery", "tbRecovery"},
    {"Floor", "tbFloor"},
};

// Lays out one channel frame; positions are relative to the frame. The index i makes each control
// one of an array, so the same name with another slot reaches another frame. Slots count from 0
// and captions from 1: slot 0 is "Channel 1". Labels are set 30 lower than the top they are given,
// so a label and a box with the same top line up.
ControlTable channelRows(int i) {
    const QString frame = QStringLiteral("fraChannel(%1)").arg(i);
    auto label = [&](const char* name, double l, double t, double w, const char* text) {
        return row::label(name, i).in(frame).at(l, t + 30, w, 255).caption(text);
    };
    auto box = [&](const char* name, double l, double t, double w) {
        return row::textBox(name, i).in(frame).at(l, t, w, 315);
    };
    return {
        row::frame("fraChannel", i)
            .at(120, 60 + i * FrameStep, Width - 240, FrameHeight)
            .caption(QStringLiteral("Channel %1").arg(i + 1)),
        // the channel: its name, kind and time limit; an instrument's driver and model; a command's
        // program and arguments
        label("lbName", 120, 240, 660, "Name"),
        box("tbName", 780, 240, 2700).maxLength(MonitorChannel::MostNameChars),
        label("lbKind", 3600, 240, 600, "Kind"),
        row::comboBox("cboKind", i).in(frame).at(4200, 240, 1560, 315).style(2).list(kKindItems),
        label("lbTimeLimit", 5880, 240, 960, "Time limit"),
        box("tbTimeLimit", 6840, 240, 900).alignment(1),
        label("lbTimeLimitUnit", 7800, 240, 420, "ms"),
        label("lbDriver", 120, 630, 660, "Driver"),
        box("tbDriver", 780, 630, 2700),
        label("lbModel", 3600, 630, 960, "Model file"),
        box("tbModel", 4560, 630, 3180),
        label("lbProgram", 120, 1020, 660, "Program"),
        box("tbProgram", 780, 1020, 2700),
        label("lbArguments", 3600, 1020, 960, "Arguments"),
        box("tbArguments", 4560, 1020, 3180).size(3180, 510).multiLine().toolTip("One argument a line"),
        // the criterion of a value
        label("lbCriterion", 8400, 240, 900, "Criterion"),
        row::comboBox("cboCriterion", i).in(frame).at(9300, 240, 2460, 315).style(2).list(kCriterionItems),
        label("lbLow", 8400, 630, 900, "Low"),
        box("tbLow", 9300, 630, 1020).alignment(1),
        label("lbUnit", 10440, 630, 480, "Unit"),
        box("tbUnit", 10920, 630, 840).maxLength(MonitorChannel::MostUnitChars),
        label("lbHigh", 8400, 1020, 900, "High"),
        box("tbHigh", 9300, 1020, 1020).alignment(1),
    };
}

ControlTable bottomRows() {
    // Makes one search parameter as a row of label, box and unit. The rows start at 240, 570, 900
    // and 1230; the last box, 315 high, ends at 1545, just inside the frame's 1620.
    auto param = [](const char* label, const char* box, const char* unit, double top, const char* text,
                    const char* unitText) {
        return ControlTable{
            row::label(label).in("fraOnNogo").at(2520, top + 30, 1260, 255).caption(text),
            row::textBox(box).in("fraOnNogo").at(3780, top, 720, 315).alignment(1),
            row::label(unit).in("fraOnNogo").at(4560, top + 30, 2100, 255).caption(unitText),
        };
    };
    ControlTable t{
        row::frame("fraWhen").at(120, BottomTop, 5160, BottomHeight).caption("When"),
        row::option("optWhen", 0).in("fraWhen").at(180, 270, 4860, 255).caption("At the end of each point's dwell"),
        row::option("optWhen", 1).in("fraWhen").at(180, 600, 2880, 255).caption("Also during the dwell, every"),
        row::textBox("tbEvery").in("fraWhen").at(3120, 570, 900, 315).alignment(1),
        row::label("lbEveryUnit").in("fraWhen").at(4080, 600, 420, 255).caption("ms"),
        row::frame("fraOnNogo").at(5400, BottomTop, Width - 5520, BottomHeight).caption("On NOGO"),
        row::option("optOnNogo", 0).in("fraOnNogo").at(180, 270, 2220, 255).caption("Record and go on"),
        row::option("optOnNogo", 1).in("fraOnNogo").at(180, 600, 2220, 255).caption("Pause"),
        row::option("optOnNogo", 2).in("fraOnNogo").at(180, 930, 2220, 255).caption("Threshold search"),
    };
    t.add(param("lbSearchStep", "tbSearchStep", "lbSearchStepUnit", 240, "Step", "dB"));
    t.add(param("lbFineStep", "tbFineStep", "lbFineStepUnit", 570, "Fine step", "dB"));
    t.add(param("lbRecovery", "tbRecovery", "lbRecoveryUnit", 900, "Recovery time", "ms"));
    t.add(param("lbFloor", "tbFloor", "lbFloorUnit", 1230, "Floor", "dB under the test level"));
    t.add({
        row::button("cmdOK").at(Width - 2880, BottomTop + BottomHeight + 120, 1320, 375).caption("OK"),
        row::button("cmdCancel").at(Width - 1440, BottomTop + BottomHeight + 120, 1320, 375).caption("Cancel"),
    });
    return t;
}

ControlTable eutMonitoringTable() {
    ControlTable t;
    for (int i = 0; i < SetEutMonitoring::Slots; ++i) t.add(channelRows(i));
    t.add(bottomRows());
    return t;
}

// Tells whether a box matters for the chosen kind and criterion. An instrument with "Above a
// threshold" (item 2) uses Low but not High, "Within a window" (item 1) uses both, and an operator
// channel uses only its name. channelShown() asks this too, so a bound is read exactly when its
// box is enabled.
bool isUsed(Use use, int kindItem, int criterionItem) {
    const bool withValue = kindItem == SetEutMonitoring::Instrument || kindItem == SetEutMonitoring::Command;
    switch (use) {
        case Use::Used: return kindItem != SetEutMonitoring::NotUsed;
        case Use::Instrument: return kindItem == SetEutMonitoring::Instrument;
        case Use::Command: return kindItem == SetEutMonitoring::Command;
        case Use::WithValue: return withValue;
        case Use::Low: return withValue && (criterionItem == 1 || criterionItem == 2);
        case Use::High: return withValue && (criterionItem == 1 || criterionItem == 3);
    }
    return false;
}

// Never gives NotUsed: a record holds only channels in use, and showChannel() picks NotUsed itself
// for a frame without one.
int kindItemOf(ChannelKind k) {
    return k == ChannelKind::Instrument ? SetEutMonitoring::Instrument
           : k == ChannelKind::Command  ? SetEutMonitoring::Command
                                        : SetEutMonitoring::Operator;
}

// An unused item would come out as Operator here, so unused frames have to be skipped beforehand,
// as shown() does.
ChannelKind kindOfItem(int item) {
    return item == SetEutMonitoring::Instrument ? ChannelKind::Instrument
           : item == SetEutMonitoring::Command  ? ChannelKind::Command
                                                : ChannelKind::Operator;
}

// The items of cboCriterion are the criteria in their order.
Criterion criterionOfItem(int item) { return item < 0 ? Criterion::None : Criterion(item); }

QString numberText(double v) { return model::monitoringNumber(v); }

// The arguments one a line, as typed; the empty lines after the last one are none.
QStringList argumentsOf(const QString& text) {
    // The text "-a\r\n\r\nb\r\n\r\n" gives "-a", "" and "b": an empty line between others is kept
    // as an empty argument, and only those at the end are dropped.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Carriage returns go first; otherwise a last line holding just one would not count as empty.
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Both paths are kept: path_ is the file read and written, while settingsPath_ is what ok() uses
// to ask whether a run forbids the change.
SetEutMonitoring::SetEutMonitoring(const QString& settingsPath, QWidget* parent)
    : Form(QStringLiteral("SetEutMonitoring"), parent),
      settingsPath_(settingsPath),
      path_(model::eutMonitoringPath(settingsPath)) {
    registerDialogReset();
    setCaption(QStringLiteral("EUT monitoring"));
    build(eutMonitoringTable());
    setClientSizeTwips(Width, Height);
    onLoad([this] {
        const model::MonitoringRead read = model::readEutMonitoring(path_);
        // What could be read is put on the screen before any problem is told, so the boxes are
        // filled behind the message.
        show(read.monitoring);
        if (!read.problem.isEmpty()) MsgBox(read.problem, vbOKOnly | vbExclamation);
    });
    // Kind and criterion share one handler because the use of the bounds depends on both.
    onClick("cboKind", [this](int slot) { channelChosen(slot); });
    onClick("cboCriterion", [this](int slot) { channelChosen(slot); });
    onClick("optWhen", [this](int) { whenChosen(); });
    onClick("optOnNogo", [this](int) { onNogoChosen(); });
    onClick("cmdOK", [this] { ok(); });
    onClick("cmdCancel", [this] { unload(); });
}

// Channels fill the frames from the first one on, and frames beyond the record are shown as
// unused. A gap therefore does not survive saving: with frames 1 and 3 in use, the next load shows
// the two channels in frames 1 and 2.
void SetEutMonitoring::show(const EutMonitoring& m) {
    for (int slot = 0; slot < Slots; ++slot)
        showChannel(slot, slot < int(m.channels.size()) ? &m.channels[std::size_t(slot)] : nullptr);
    // An interval of 0 stands for checking at the end of the dwell only; the box is then left
    // empty rather than showing 0.
    option("optWhen", m.duringDwellEveryMs > 0 ? 1 : 0)->setValue(true);
    textBox("tbEvery")->setText(m.duringDwellEveryMs > 0 ? QString::number(m.duringDwellEveryMs) : QString());
    // The option's index is the value of OnNogo, so the order of the three buttons has to follow
    // that enumeration.
    option("optOnNogo", int(m.onNogo))->setValue(true);
    textBox("tbSearchStep")->setText(numberText(m.searchStepDb));
    textBox("tbFineStep")->setText(numberText(m.fineStepDb));
    textBox("tbRecovery")->setText(QString::number(m.recoveryMs));
    textBox("tbFloor")->setText(numberText(m.floorDb));
    // Called outright so that the enabled boxes match the options just set.
    whenChosen();
    onNogoChosen();
}

void SetEutMonitoring::showChannel(int slot, const MonitorChannel* c) {
    // A frame without a channel gets the values of a fresh MonitorChannel, so a channel turned on
    // later starts from its defaults and not from what was shown before.
    const MonitorChannel shownChannel = c ? *c : MonitorChannel{};
    const bool used = c != nullptr;
    textBox("tbName", slot)->setText(shownChannel.name);
    textBox("tbDriver", slot)->setText(shownChannel.driver);
    textBox("tbModel", slot)->setText(shownChannel.model);
    textBox("tbProgram", slot)->setText(shownChannel.program);
    textBox("tbArguments", slot)->setText(shownChannel.arguments.join(QLatin1Char('\n')));
    textBox("tbTimeLimit", slot)->setText(QString::number(shownChannel.timeLimitMs));
    // A bound that the criterion does not use is shown blank, so its stored number is not mistaken
    // for one that counts.
    const bool low = shownChannel.criterion == Criterion::Window || shownChannel.criterion == Criterion::Above;
    const bool high = shownChannel.criterion == Criterion::Window || shownChannel.criterion == Criterion::Below;
    textBox("tbLow", slot)->setText(low ? numberText(shownChannel.low) : QString());
    textBox("tbHigh", slot)->setText(high ? numberText(shownChannel.high) : QString());
    textBox("tbUnit", slot)->setText(shownChannel.unit);
    // Both combos are set without a click, so the boxes are enabled once, by the call below, when
    // kind and criterion are both in place.
    combo("cboCriterion", slot)->selectWithoutClick(int(shownChannel.criterion));
    combo("cboKind", slot)->selectWithoutClick(used ? kindItemOf(shownChannel.kind) : NotUsed);
    channelChosen(slot);
}

void SetEutMonitoring::channelChosen(int slot) {
    const int kind = combo("cboKind", slot)->listIndex();
    const int criterion = combo("cboCriterion", slot)->listIndex();
    // Disabling leaves the text alone, so switching the kind back brings the earlier entries into
    // use again. Text left in a disabled box is not saved, since channelShown() reads only what
    // the kind uses.
    for (const ChannelBox& b : kChannelBoxes) {
        const bool on = isUsed(b.use, kind, criterion);
        find(QLatin1String(b.label), slot)->setEnabled(on);
        find(QLatin1String(b.box), slot)->setEnabled(on);
    }
    // The time limit has a third control, its unit, which the table of label and box pairs cannot
    // hold.
    const bool timed = isUsed(Use::WithValue, kind, criterion);
    find(QStringLiteral("lbTimeLimitUnit"), slot)->setEnabled(timed);
}

void SetEutMonitoring::whenChosen() {
    const bool every = option("optWhen", 1)->value();
    textBox("tbEvery")->setEnabled(every);
    label("lbEveryUnit")->setEnabled(every);
}

void SetEutMonitoring::onNogoChosen() {
    // Only the enabling follows the choice; the texts stay, and shown() reads them whichever
    // option is set.
    const bool search = option("optOnNogo", 2)->value();
    for (const char* name :
         {"lbSearchStep", "tbSearchStep", "lbSearchStepUnit", "lbFineStep", "tbFineStep", "lbFineStepUnit",
          "lbRecovery", "tbRecovery", "lbRecoveryUnit", "lbFloor", "tbFloor", "lbFloorUnit"})
        find(QLatin1String(name))->setEnabled(search);
}

// Returns nullopt so that callers can refuse and leave in one statement, whichever optional they
// return. The focus moves after the message has been closed, and only to a box that exists and is
// enabled.
std::nullopt_t SetEutMonitoring::refuse(const QString& why, const QString& box, int slot) {
    MsgBox(why, vbOKOnly | vbExclamation);
    if (forms::Control* c = findOptional(box, slot); c && c->enabled()) c->setFocus();
    return std::nullopt;
}

// Reads one frame back into a channel, or tells the first fault and returns nullopt. Fields that
// the kind does not use keep the defaults of MonitorChannel, whatever their boxes hold.
std::optional<MonitorChannel> SetEutMonitoring::channelShown(int slot) {
    const QString prefix = QStringLiteral("Channel %1: ").arg(slot + 1);
    MonitorChannel c;
    const int kind = combo("cboKind", slot)->listIndex();
    c.kind = kindOfItem(kind);
    c.name = textBox("tbName", slot)->text().trimmed();
    if (c.kind == ChannelKind::Instrument) {
        c.driver = textBox("tbDriver", slot)->text().trimmed();
        c.model = textBox("tbModel", slot)->text().trimmed();
    }
    if (c.kind == ChannelKind::Command) {
        c.program = textBox("tbProgram", slot)->text().trimmed();
        c.arguments = argumentsOf(textBox("tbArguments", slot)->text());
    }
    // A channel that yields no value is complete here; its time limit, unit, criterion and bounds
    // are not read.
    if (!c.hasValue()) return c;
    bool whole = false;
    const QString limit = textBox("tbTimeLimit", slot)->text().trimmed();
    // Text that is empty, has a fraction such as "1.5" or is too large for an int clears the flag.
    // Only the form of the number is judged here, not its range.
    c.timeLimitMs = limit.toInt(&whole);
    if (!whole)
        return refuse(prefix + QStringLiteral("the time limit \"%1\" is not a whole number of ms").arg(limit),
                      QStringLiteral("tbTimeLimit"), slot);
    c.criterion = criterionOfItem(combo("cboCriterion", slot)->listIndex());
    c.unit = textBox("tbUnit", slot)->text().trimmed();
    struct Bound {
        const char* box;
        const char* what;
        double* into;
        Use use;
    };
    // One loop serves both bounds: each entry names its box, the word for the message, the field
    // to fill and the rule that says whether it is used.
    for (const Bound& b : {Bound{"tbLow", "low", &c.low, Use::Low}, Bound{"tbHigh", "high", &c.high, Use::High}}) {
        if (!isUsed(b.use, kind, int(c.criterion))) continue;
        const QString text = textBox(QLatin1String(b.box), slot)->text().trimmed();
        bool number = false;
        *b.into = text.toDouble(&number);
        if (!number || !std::isfinite(*b.into))
            return refuse(prefix + QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(b.what), text),
                          QLatin1String(b.box), slot);
    }
    return c;
}

// Gathers the whole dialog into a record. The boxes are parsed one after another and the first bad
// one ends the attempt, so the user gets one message at a time; the model's check runs only when
// every box that is read has parsed.
std::optional<EutMonitoring> SetEutMonitoring::shown() {
    EutMonitoring m;
    // Unused frames are skipped, so a channel's place in the record can differ from its frame.
    // With frames 0 and 2 in use, channel 1 of the record maps to slot 2, and its problem is
    // reported as "Channel 3".
    std::vector<int> slotOf;  // the frame of each channel of the record
    for (int slot = 0; slot < Slots; ++slot) {
        if (combo("cboKind", slot)->listIndex() <= NotUsed) continue;
        const std::optional<MonitorChannel> c = channelShown(slot);
        if (!c) return std::nullopt;
        m.channels.push_back(*c);
        slotOf.push_back(slot);
    }
    struct Real {
        const char* box;
        const char* what;
        double* into;
    };
    // With the other option set, tbEvery is not read and the interval keeps the record's default.
    if (option("optWhen", 1)->value()) {
        bool whole = false;
        const QString text = textBox("tbEvery")->text().trimmed();
        m.duringDwellEveryMs = text.toInt(&whole);
        // Zero is refused as well: show() takes an interval of 0 for the first option, so the
        // choice would be lost on the next load.
        if (!whole || m.duringDwellEveryMs <= 0)
            return refuse(QStringLiteral("The check during the dwell is every so many ms: \"%1\" is not a whole "
                                         "number of ms")
                              .arg(text),
                          QStringLiteral("tbEvery"));
    }
    // Record is the fallback when neither of the other two options is set.
    m.onNogo = option("optOnNogo", 2)->value()   ? OnNogo::ThresholdSearch
               : option("optOnNogo", 1)->value() ? OnNogo::Pause
                                                 : OnNogo::Record;
    // the search's parameters are kept whatever NOGO does, so they are read and checked always
    for (const Real& r : {Real{"tbSearchStep", "search step", &m.searchStepDb},
                          Real{"tbFineStep", "fine step", &m.fineStepDb}, Real{"tbFloor", "floor", &m.floorDb}}) {
        const QString text = textBox(QLatin1String(r.box))->text().trimmed();
        bool number = false;
        *r.into = text.toDouble(&number);
        if (!number || !std::isfinite(*r.into))
            return refuse(QStringLiteral("The %1 \"%2\" is not a number").arg(QLatin1String(r.what), text),
                          QLatin1String(r.box));
    }
    const QString recovery = textBox("tbRecovery")->text().trimmed();
    bool whole = false;
    m.recoveryMs = recovery.toInt(&whole);
    if (!whole)
        return refuse(QStringLiteral("The recovery time \"%1\" is not a whole number of ms").arg(recovery),
                      QStringLiteral("tbRecovery"));
    // The model judges the record as a whole and names the channel and the keys at fault; the code
    // below turns these into a frame number and a box.
    if (const std::optional<model::MonitoringProblem> p = model::eutMonitoringProblem(m)) {
        // A negative channel marks a problem of the record in general, which has no frame and gets
        // no "Channel" prefix.
        const int slot = p->channel >= 0 ? slotOf[std::size_t(p->channel)] : -1;
        const QString why = slot >= 0 ? QStringLiteral("Channel %1: %2").arg(slot + 1).arg(p->why) : p->why;
        QString box;
        for (const KeyBox& k : kKeyBoxes)
            if (!p->keys.isEmpty() && p->keys.last().compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
                box = QLatin1String(k.box);
        QString said = why;
        // Matters for a reason without the prefix, which would otherwise start the message as the
        // model worded it.
        said[0] = said[0].toUpper();
        return refuse(said, box, slot);
    }
    return m;
}

// The run is asked first, before any box is read, so during a refused change the user is not made
// to correct entries that could not be saved. Each failure returns before unload(), which leaves
// the dialog open with its entries for another try.
void SetEutMonitoring::ok() {
    if (runcore::sideFileChangeRefusedWhileRunning(settingsPath_, QStringLiteral("The EUT monitoring is not saved")))
        return;
    const std::optional<EutMonitoring> m = shown();
    if (!m) return;
    files::FileError err;
    if (!model::writeEutMonitoring(path_, *m, &err)) {
        MsgBox(QStringLiteral("The EUT monitoring cannot be written to %1: %2").arg(path_, err.text()),
               vbOKOnly | vbCritical);
        return;
    }
    unload();
}

// The settings path is also the dialog's key. Asking for the same file brings the open dialog to
// the front with its entries; asking for another unloads it first, and entries not confirmed with
// OK are dropped.
SetEutMonitoring* showEutMonitoringDialog(const QString& settingsPath) {
    return showDialogOf<SetEutMonitoring>(
        DialogSlot::EutMonitoring, [&] { return new SetEutMonitoring(settingsPath); }, settingsPath);
}

SetEutMonitoring* eutMonitoringDialog() { return openDialogOf<SetEutMonitoring>(DialogSlot::EutMonitoring); }

}  // namespace tarvo::setup
