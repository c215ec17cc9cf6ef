/*
 * Builds the text blocks a run adds to its report and drives the small window in which the
 * operator notes an event. A caller takes the window from LogUi() and fills it through one of the
 * Init calls; showPointHeld() may then correct the boxes, and Save() reads them back for the
 * marker, the journal, the report and the trace. The report blocks are appended to the store's
 * TestLogFile. The store's TestStartTime has two meanings: a time of day while the test runs, and
 * elapsed seconds once endTestTime() has run, so the order of the time calls and the end blocks
 * matters.
 */
#include "shell/eventlog.h"

#include "charts/graphlib.h"
#include "driverlink/hooks.h"
#include "model/conversions.h"
#include "model/numtext.h"
#include "model/results.h"
#include "model/runjournal.h"
#include "model/runtimes.h"
#include "model/testending.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvo::shell {

namespace {

// Becomes null by itself when the window is destroyed. The closing paths also clear it by hand,
// because the destruction comes later than the close.
QPointer<EventLogWindow> g_log;

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
const QString kMissing = QStringLiteral("-----");
// A level text and the generator's tenth of a dB name the same level within this (half a tenth, and the
// text's own rounding).
constexpr float kSameLevelDb = 0.0505f;

QString valueLine(const QString& label, const QString& value) {
    return TAB + vb::LSetK(label, 24) + vb::RSetK(value, 14) + CRLF;
}

// The two tests are not opposites: an empty box passes neither, so it gets no line in an event
// block, while a box holding just the mark passes only the second.
bool hasReading(const QString& box) { return !box.isEmpty() && box != kMissing; }
bool isMissingMark(const QString& box) { return !box.isEmpty() && box.contains(kMissing); }

QString timeOfDayText(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }
// The time of day now, on the run's clock (model::runTimes).
QString timeOfDay() { return timeOfDayText(model::runTimes().now()); }

// Takes its text by value because FixDecimal changes the text in place; the caller's string stays
// as it was.
QString pointText(QString text) {
    model::FixDecimal(text);
    return text;
}

// The number a read-out text begins with ("80.800 MHz"); none for an empty text or the missing mark.
std::optional<float> numberOfReadout(const QString& text) {
    const QString t = pointText(text).trimmed();
    // The mark must be caught before Val, which would read it as 0 and so pass a missing reading
    // off as a real level of 0.
    if (t.isEmpty() || t.contains(QLatin1String("-----"))) return std::nullopt;
    return float(vb::Val(t));
}

QString cell(const QString& text, int width = 20) { return vb::RSetK(text, width); }
QString num(float v, const char* pattern) { return pointText(vb::Format(v, QString::fromLatin1(pattern))); }

ControlTable logTable() {
    ControlTable t{row::frame("frLog").at(60, 45, 4095, 4815).caption("Test Log")};
    const char* boxes[] = {"tbTime", "tbFreq", "tbLev", "tbFld", "tbFwd", "tbRev"};
    const char* labels[] = {"Time", "Frequency", "Level", "Field", "Forward", "Reverse"};
    for (int i = 0; i < 6; ++i) {
        // Rows are 390 twips apart: row 0 starts at 300 and row 5 at 2250, which ends at 2565,
        // just above the comment box at 2700. The index i also numbers the labels, and init()
        // renames label 3, so Field has to stay the fourth entry.
        const double top = 300 + i * 390;
        t.add(row::label("lbInfo", i).in("frLog").at(120, top + 30, 1200, 255).caption(QString::fromLatin1(labels[i])));
        t.add(row::textBox(QString::fromLatin1(boxes[i])).in("frLog").at(1380, top, 2580, 315).text("").locked());
    }
    t.add(row::textBox("tbCommentLog").in("frLog").at(120, 2700, 3840, 1995).text("").multiLine());
    t.add(row::button("cmdSave").at(2415, 4965, 795, 375).caption("Save"));
    t.add(row::button("cmdClose").at(3240, 4965, 795, 375).caption("Close"));
    return t;
}

}  // namespace

void logInstrumentEvent(const QString& line) {
    const GlobalStore& s = store();
    // An active measurement is not enough: the making of a table and a manual measurement are
    // ruled out separately, so their events stay out of the test's report.
    const bool testRunning = isSet(s.MeasureActive) && !isSet(s.MakingTable) && !isSet(s.ManualMeasure);
    if (!testRunning || s.TestLogFile.isEmpty()) return;
    model::AppendToFile(s.TestLogFile, line, false);
}

namespace {
// The driver link notes its instrument events in this event log.
[[maybe_unused]] const bool kInstrumentEventsLogged = (driverlink::setEventLog(logInstrumentEvent), true);
}  // namespace

namespace {
constexpr double kDaySeconds = 86400.0;
// A reading of the clock in seconds within a day: a float holds them to a hundredth of a second.
double clockSecondsOfDay(qint64 clockMs) { return std::fmod(double(clockMs) / 1000.0, kDaySeconds); }
double testClockSeconds() { return clockSecondsOfDay(Clock::instance().nowMs()); }
}  // namespace

// The stamp is the second of the day, not a full date: a start 90061 s into the clock's count is
// stored as 3661.
void beginTestTime() {
    model::runTimes().begin();
    store().TestStartTime = float(clockSecondsOfDay(model::runTimes().startMs()));
}

// Overwrites the start stamp with a duration. From here on elapsedSinceStart() must not be given
// this field until testTimeGoesOn() or beginTestTime() has stamped it again.
void endTestTime() {
    model::runTimes().end();
    store().TestStartTime = float(model::runTimes().elapsedSeconds());
}

// Works the stamp out again from the start that runTimes still holds, since endTestTime() replaced
// the one in the store.
void testTimeGoesOn() {
    model::runTimes().goOn();
    store().TestStartTime = float(clockSecondsOfDay(model::runTimes().startMs()));
}

// The added day carries the count over midnight: a start at 86390 s read at 10 s gives -86380,
// then 20 s. The outer fmod brings a difference that was already positive back below a day, so 50
// becomes 86450 and then 50 again.
float elapsedSinceStart(float startSeconds) {
    return float(std::fmod(std::fmod(testClockSeconds() - startSeconds, kDaySeconds) + kDaySeconds, kDaySeconds));
}

QString transferImpedanceText(const QString& forward, const QString& monitor) {
    QString p = forward.section(QLatin1Char(' '), 0, 0);
    model::FixDecimal(p);
    const double powerDbm = vb::Val(p);
    const float currentMa = model::AutoParseCurrent(monitor);
    // Written as a negated comparison so that a current that is not a number is turned away
    // together with zero and negative ones, before the division.
    if (!(currentMa > 0)) return kMissing;
    const double z = std::sqrt(double(model::DbmToWatt(float(powerDbm))) * 50.0) / (currentMa / 1000.0);
    return num(float(z), "##0.00") + QStringLiteral(" ohm");
}

QString eventBlockText(model::App app, qint32 method, int k, const QString& time, const QString& elapsed,
                       const EventReadings& r, const QString& note) {
    QString out = QStringLiteral("Event log n") + QString::number(k) + QStringLiteral(" - Time: ") + time +
                  QStringLiteral(" - Elapsed Time: ") + elapsed + CRLF;
    const bool automotive = app == model::App::Automotive;
    const bool closedLoop = automotive && method == 3;
    const bool bci = automotive && (method == 2 || method == 3);
    out += valueLine(QStringLiteral("Generator Frequency:"), r.freq);
    out += valueLine(QStringLiteral("Generator Level:"), r.level);
    const bool iFault = closedLoop && hasReading(r.field);
    if (iFault) out += valueLine(QStringLiteral("I fault:"), r.field);
    const bool pFault = bci && hasReading(r.forward);
    if (pFault)
        out += valueLine(QStringLiteral("P fault:"), r.forward);
    else if (!bci && hasReading(r.forward))
        out += valueLine(QStringLiteral("Forward Level:"), r.forward);
    // Needs both figures printed above it. A current that cannot be used still gives the line,
    // with the missing mark as its value.
    if (closedLoop && iFault && pFault)
        out += valueLine(QStringLiteral("Transfer Impedance:"), transferImpedanceText(r.forward, r.field));
    if (hasReading(r.reverse))
        out += valueLine(closedLoop ? QStringLiteral("P Reverse:") : QStringLiteral("Reverse Level:"), r.reverse);
    if (app == model::App::Radiated && hasReading(r.field)) out += valueLine(QStringLiteral("Field Level:"), r.field);
    if (app == model::App::Conducted && hasReading(r.field))
        out += valueLine(QStringLiteral("Monitor Level:"), r.field);
    // The tests above pass over a box holding only the mark. Outside Automotive it is printed here
    // after all, below the field or monitor line, so the report shows that the reading was
    // missing; an automotive block leaves it out.
    if (!automotive && isMissingMark(r.forward)) out += valueLine(QStringLiteral("Forward Level:"), r.forward);
    if (!automotive && isMissingMark(r.reverse)) out += valueLine(QStringLiteral("Reverse Level:"), r.reverse);
    QString n = note;
    // Further lines of a note are indented by two tabs, which keeps them under the first line and
    // apart from the block's own lines.
    n.replace(CRLF, CRLF + TAB + TAB);
    // The comment box starts out with "Note: ", so the prefix is added only when the operator has
    // removed it; otherwise it would appear twice.
    out += TAB + (n.left(5) == QLatin1String("Note:") ? n : QStringLiteral("Note: ") + n) + CRLF;
    return out;
}

// A point whose current was zero or unreadable has no transfer impedance to show.
QString transferImpedanceCell(const BciTestValue& v) {
    return v.RefCurrent > 0 ? num(v.TransferImpedance, "##0.00") : kMissing;
}

QString testValuesText(qint16 standardPart) {
    const GlobalStore& s = store();
    // every line of the block, the heading row and each value row included, ends with CR LF
    QString out = QStringLiteral("Test values:") + CRLF;
    // Parts 0 and 1 each have a table; any other value leaves the block with its "Test values:"
    // line alone. Headings and values share the column widths, here seven of 20 characters and one
    // of 25, so a column added to one must be added to the other.
    if (standardPart == 0) {
        for (const char* h : {"F reference(MHz)", "P Gen.(MHz)", "I Limit(mA)", "I reference(mA)", "P reference(dBm)",
                              "P cw limit(dBm)", "P reverse(dBm)"})
            out += cell(QString::fromLatin1(h));
        out += cell(QStringLiteral("Transfer Impedance(ohm)"), 25) + CRLF;
        for (const BciTestValue& v : s.BciTestValues) {
            // An entry with frequency 0 counts as unused and gets no row; the loop goes on, so
            // entries after it are still printed.
            if (v.RefFreq == 0) continue;
            out += cell(num(v.RefFreq, "####0.000")) + cell(num(v.GenLevel, "##0.00")) +
                   cell(num(v.CurrentLimit, "####0.000")) + cell(num(v.RefCurrent, "####0.000")) +
                   cell(num(v.RefPower, "##0.00")) + cell(num(v.CwPowerLimit, "##0.00")) +
                   cell(num(v.ReversePower, "##0.00")) + cell(transferImpedanceCell(v), 25) + CRLF;
        }
    } else if (standardPart == 1) {
        for (const char* h :
             {"Frequency(MHz)", "P Gen.(dBm)", "P Forward(dBm)", "P Reverse(dBm)", "Test Net Power(dBm)"})
            out += cell(QString::fromLatin1(h));
        out += CRLF;
        for (const StripTestValue& v : s.StripTestValues) {
            if (v.Freq == 0) continue;
            out += cell(num(v.Freq, "####0.000")) + cell(num(v.GenLevel, "##0.00")) + cell(num(v.FwdPower, "##0.00")) +
                   cell(num(v.RevPower, "##0.00")) + cell(num(v.NetPower, "##0.00")) + CRLF;
        }
    }
    return out;
}

// Callers should ask here each time and not keep the pointer, because the window destroys itself
// after closing.
EventLogWindow* LogUi() {
    if (!g_log) g_log = new EventLogWindow();
    return g_log;
}

EventLogWindow* existingLogUi() { return g_log; }

void closeEventLog() {
    // A window that is loaded but hidden is left alone; unloadWhenHidden() deals with that one.
    if (g_log && g_log->isVisible()) g_log->CloseLog();
}

EventLogWindow::EventLogWindow(QWidget* parent) : Form(QStringLiteral("LogUi"), parent) {
    setWindowFlag(Qt::Dialog);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setCaption(QStringLiteral("Tarvo Fendra - Log"));
    build(logTable());
    onClick("cmdSave", [this] { Save(); });
    onClick("cmdClose", [this] { CloseLog(); });
    // closing the window by its frame is its Close: the run stays paused
    onQueryUnload([this](bool&, int) {
        // CloseLog() sets finished_ before it closes, so the work below is done only when the
        // window is closed by its frame.
        if (finished_) return;
        finished_ = true;
        if (g_log == this) g_log = nullptr;
    });
    onLoad([this] {
        // Set once, as the window loads, so the box shows when the pause opened the log. Save()
        // reads the clock again, and the report carries the time of saving.
        textBox("tbTime")->setText(timeOfDay());
        setClientSizeTwips(4215 + store().FormWidthCorrection, 5910);
    });
    load();
}

void EventLogWindow::InitLoggin(Form* caller, const QString& note) { init(caller, model::App::Radiated, note); }
void EventLogWindow::InitLogginCond(Form* caller, const QString& note) { init(caller, model::App::Conducted, note); }
void EventLogWindow::InitLogginAuto(Form* caller, const QString& note) { init(caller, model::App::Automotive, note); }

void EventLogWindow::init(Form* caller, model::App app, const QString& note) {
    caller_ = caller;
    app_ = app;
    // Label 3 stands beside tbFld, which holds the field strength in a radiated test and the
    // monitor reading in the others.
    label("lbInfo", 3)->setCaption(app == model::App::Radiated ? QStringLiteral("Field") : QStringLiteral("Monitor"));
    const GlobalStore& s = store();
    if (app == model::App::Radiated) {
        // Without a caller, or without a label of that name, the text is empty, and the event
        // block then leaves that reading out.
        auto caption = [caller](const char* name) {
            auto* l = caller ? caller->label(QString::fromLatin1(name)) : nullptr;
            return l ? l->caption() : QString();
        };
        textBox("tbFreq")->setText(s.LogFreqText);
        textBox("tbLev")->setText(s.LogLevelText);
        textBox("tbFwd")->setText(caption("lbFwdMeas"));
        textBox("tbRev")->setText(caption("lbRevMeas"));
        textBox("tbFld")->setText(caption("lbMonitorMeas"));
    } else {
        // The order here is frequency, level, forward, reverse, field, which differs from the
        // member order of EventReadings, where field comes third.
        const std::array<QString, 5>& texts = model::ReadingTexts();
        textBox("tbFreq")->setText(texts[0]);
        textBox("tbLev")->setText(texts[1]);
        textBox("tbFwd")->setText(texts[2]);
        textBox("tbRev")->setText(texts[3]);
        textBox("tbFld")->setText(texts[4]);
    }
    textBox("tbCommentLog")->setText(note.isEmpty() ? QStringLiteral("Note: ") : note);
}

void EventLogWindow::showPointHeld(const QString& freq, const QString& level, bool readingsAtLevelHeld) {
    // Both given values must be read before tbFreq is overwritten below; otherwise the held
    // frequency would be compared with itself.
    const std::optional<float> givenFreq = numberOfReadout(textBox("tbFreq")->text());
    const std::optional<float> heldFreq = numberOfReadout(freq);
    const std::optional<float> givenLevel = numberOfReadout(textBox("tbLev")->text());
    const std::optional<float> heldLevel = numberOfReadout(level);
    textBox("tbFreq")->setText(freq);
    // The tolerance grows with the frequency: 0.0404 at 80.8 MHz, but never less than 0.0005. A
    // text without a number on either side counts as a different point.
    const bool sameFreq =
        givenFreq && heldFreq && std::abs(*givenFreq - *heldFreq) < 0.0005f * std::max(1.0f, *heldFreq);
    // the level the log was given, with its two decimals, against the tenth the generator holds
    const bool sameLevel = givenLevel && heldLevel && std::abs(*givenLevel - *heldLevel) <= kSameLevelDb;
    // The readings stay only when frequency, level and the caller's flag all agree. Against a held
    // -30.0 dBm a given -30.04 is the same level and -30.06 is not.
    if (sameFreq && sameLevel && readingsAtLevelHeld) return;
    textBox("tbLev")->setText(level);
    // The mark is used instead of an empty text so that blocks outside Automotive still print
    // their forward and reverse lines.
    for (const char* reading : {"tbFwd", "tbRev", "tbFld"}) textBox(reading)->setText(kMissing);
}

EventReadings EventLogWindow::readings() const {
    return {textBox("tbFreq")->text(), textBox("tbLev")->text(), textBox("tbFld")->text(), textBox("tbFwd")->text(),
            textBox("tbRev")->text()};
}

void EventLogWindow::Save() {
    GlobalStore& s = store();
    // Raised before anything is written, so the report, the journal and the marker share one
    // number, and the end block can tell from a count of zero that no event was saved.
    const int k = ++s.LogEventCount;
    const QString t = timeOfDay();
    const QString h = model::SecondsToHms(float(model::runTimes().elapsedSeconds()));
    const EventReadings r = readings();
    const QString note = textBox("tbCommentLog")->text();
    const QString block = eventBlockText(app_, s.TestMethod, k, t, h, r, note);
    placeMarker(k, r, note);
    // the note is on the disk before anything else of it, as a point is: a kill after the Save keeps it
    model::theResults().addEvent({.at = {},
                                  .kind = QStringLiteral("Event log %1").arg(k),
                                  .freq = numberOfReadout(r.freq),
                                  .level = numberOfReadout(r.level),
                                  .text = note});
    model::runJournal().writeNewEntries();
    model::AppendToFile(s.TestLogFile, block, false);
    model::AddTraceEvent(model::theTrace(), pointText(r.freq), pointText(r.level), pointText(r.forward),
                         pointText(r.reverse), pointText(r.field), note, h);
    // Comes last because closing schedules the window's destruction; the texts used above were
    // copied out of the boxes first.
    CloseLog();
}

// Event k uses marker and read-out slot (k - 1) mod 10; from the eleventh event on the operator is
// asked before a marker (and its read-out) is reused.
void EventLogWindow::placeMarker(int k, const EventReadings& r, const QString& note) {
    if (k > 10) {
        // The index counts from 0 and the question from 1: event 12 falls on slot 1 and asks about
        // marker 2.
        const int n = charts::markerIndexOfEvent(k) + 1;
        const int answer =
            MsgBox(QStringLiteral("maximum number of markers reached, do you want to use the marker  n") +
                       QString::number(n) + QStringLiteral("?"),
                   vbYesNo + vbInformation, DefaultMsgTitle);
        // A refusal gives up only the marker and its read-out. The event keeps its number, and
        // Save() still writes it to the journal, the report and the trace.
        if (answer != vbYes) return;
    }
    const QString readout = charts::markerReadoutText(app_, r.freq, r.level, r.field, r.forward, r.reverse, note);
    // caller_ turns null if the calling window has been destroyed; the read-out text is then kept
    // in the store's slot without a chart to mark.
    if (caller_)
        charts::MarkEvent(*caller_, k, r.freq, readout);
    else
        store().TraceLabels[size_t(charts::markerIndexOfEvent(k))] = readout;
}

void EventLogWindow::CloseLog() {
    finished_ = true;
    close();
    // Cleared at once because the window lives on until the event loop deletes it; LogUi() would
    // otherwise hand out a window that is about to go.
    if (g_log == this) g_log = nullptr;
}

void EventLogWindow::unloadWhenHidden() {
    // A window on screen belongs to the operator and stays, and one already finished has its
    // deletion under way.
    if (isVisible() || finished_) return;
    finished_ = true;
    if (g_log == this) g_log = nullptr;
    // Deferred because the callers are this window's own methods, which still have to return.
    deleteLater();
}

void EventLogWindow::PrintTableCond(const QString& text) {
    const QString path = store().TestLogFile;
    model::AppendToFile(path, CRLF + QStringLiteral("Modified table after first sweep:") + TAB + text + CRLF + CRLF,
                        false);
    model::AppendToFile(path, CRLF + CRLF, false);
    unloadWhenHidden();
}

void EventLogWindow::printVurizorTestData() {
    // MethodOption chooses which of the two tables is printed.
    model::AppendToFile(store().TestLogFile, testValuesText(store().AutoDisplay.MethodOption), false);
    unloadWhenHidden();
}

void EventLogWindow::EndTestLog(Form*, const QString& howEnded) {
    const GlobalStore& s = store();
    // the time the test ended (its RF off, before the boxes of its end), and the elapsed time it ended with
    model::AppendToFile(
        s.TestLogFile,
        model::reportEndBlock(model::runTimes().endTime(), s.TestStartTime, {howEnded}, s.LogEventCount == 0), false);
    unloadWhenHidden();
}

// Unlike EndTestLog(), this counts from TestStartTime as a start stamp, so it fits only while
// endTestTime() has not yet replaced it.
void EventLogWindow::AbortTestLog() {
    const GlobalStore& s = store();
    // With no event saved, a line holding a single space sets the abort line off from the text
    // before it.
    QString block = s.LogEventCount == 0 ? QStringLiteral(" ") + CRLF : QString();
    block += QStringLiteral("Abort Test") + QStringLiteral(" - Time: ") + timeOfDay() +
             QStringLiteral(" - Elapsed Time: ") + model::SecondsToHms(elapsedSinceStart(s.TestStartTime)) + CRLF +
             QString(92, QLatin1Char('-'));
    model::AppendToFile(s.TestLogFile, block, false);
}

}  // namespace tarvo::shell
