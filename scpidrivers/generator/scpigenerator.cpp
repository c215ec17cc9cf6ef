/*
 * Serves a signal generator's items: a text poked into an item becomes a command line filled from
 * the model file, and the outcome goes into TxtOK, TxtExpander and TxtStatus. pokeItem() stores
 * the text, handle() picks the handler by item name, and the handler checks the stored text and
 * goes through the session to report(). The modulation handlers compare what is wished (modWord_,
 * depth_, modulationOn_) with what the instrument is known to hold (modulationSent_,
 * modulationConnection_), to skip a line already in force and to end one kind before another
 * starts.
 */
#include "scpidrivers/generator/scpigenerator.h"

#include "scpidrivers/common/driverstart.h"

namespace tarvo::scpi {

namespace {

struct ItemStart {
    const char* name;
    const char* text;
};
// The items in the maker's driver's order, with their start texts.
const ItemStart Items[] = {{"txtfreq", "100"},    {"TxtLevel", "-60"},   {"TxtModOnOff", "OFF"}, {"TxtIntExt", "INT"},
                           {"TxtModPer", "VOID"}, {"TxtRFOffOn", "OFF"}, {"TxtExpander", ""},    {"TxtOK", ""},
                           {"TxtStatus", ""},     {"Text1", "Text1"}};

struct ModulationWord {
    const char* word;
    Modulation modulation;
};
constexpr ModulationKind Am = ModulationKind::Am, Pulse = ModulationKind::Pulse, External = ModulationKind::External;
// A row holds the kind, the rate in hertz and the part of each period a pulse is on. EXT has rate
// 0, which applyModulation() takes as having no period.
const ModulationWord ModulationWords[] = {
    {"INT", {Am, 1000, 0}},           {"INT1KHZ", {Am, 1000, 0}},
    {"INT400HZ", {Am, 400, 0}},       {"INT50HZ", {Am, 50, 0}},
    {"INT2HZ", {Am, 2, 0}},           {"PULSE", {Pulse, 1000, 0.5}},
    {"1HZPULSE", {Pulse, 1, 0.5}},    {"200PLS8", {Pulse, 200, 0.125}},
    {"100PLS2", {Pulse, 100, 0.5}},   {"100PLS24", {Pulse, 100, 1.0 / 24}},
    {"217PLS8", {Pulse, 217, 0.125}}, {"1KPLS2", {Pulse, 1000, 0.5}},
    {"EXT", {External, 0, 0}},
};

const QString DriverVersion = QStringLiteral("SCPI 1.0");

}  // namespace

std::optional<Modulation> modulationFor(const QString& word) {
    for (const ModulationWord& m : ModulationWords)
        if (word == QLatin1String(m.word)) return m.modulation;
    return std::nullopt;
}

QStringList modulationWords() {
    QStringList words;
    for (const ModulationWord& m : ModulationWords) words << QLatin1String(m.word);
    return words;
}

ScpiGenerator::ScpiGenerator(const ModelFile* model, Session* session, const QString& problem, bool info)
    : model_(model), session_(session), problem_(problem), info_(info) {
    // Stored without passing through handle(), so these start texts send nothing. They go first
    // because the texts below replace the empty ones of TxtExpander and TxtStatus.
    for (const ItemStart& i : Items) setText(QLatin1String(i.name), QLatin1String(i.text));
    if (info_ && model_)
        setText(QStringLiteral("TxtExpander"), meterside::capabilityText(model_->buses, model_->minMhz, model_->maxMhz,
                                                                         model_->minLevel, model_->maxLevel));
    if (!problem_.isEmpty()) setText(QStringLiteral("TxtStatus"), problem_);
}

bool ScpiGenerator::hasItem(const QString& item) const { return items_.contains(item.toLower()); }

QString ScpiGenerator::itemText(const QString& item) const { return text(item); }

void ScpiGenerator::pokeItem(const QString& item, const QString& text) {
    // Stored before anything else, because the handlers take their input from the item and not
    // from an argument.
    setText(item, text);
    const bool exit = item.compare(QLatin1String("TxtExpander"), Qt::CaseInsensitive) == 0 &&
                      text.trimmed().compare(QLatin1String("EXIT"), Qt::CaseInsensitive) == 0;
    // EXIT is dealt with ahead of the info_ test, so a driver started for information can be ended
    // too.
    if (exit) {
        if (session_) session_->close();
        if (server_) server_->quitAfterReply(0);
        return;
    }
    if (!info_) handle(item.toLower());
}

// Expects the name in lower case. report() writes through setText() and not pokeItem(), so its
// text in TxtExpander does not come back here as a command.
void ScpiGenerator::handle(const QString& item) {
    if (item == QLatin1String("txtfreq"))
        frequencyChanged();
    else if (item == QLatin1String("txtlevel"))
        levelChanged();
    else if (item == QLatin1String("txtrfoffon"))
        rfChanged();
    else if (item == QLatin1String("txtmodonoff"))
        modulationChanged();
    else if (item == QLatin1String("txtmodper"))
        modDepthChanged();
    else if (item == QLatin1String("txtintext"))
        modTypeChanged();
    else if (item == QLatin1String("txtexpander"))
        interpret();
}

// The outcome as the maker's driver writes it.
void ScpiGenerator::report(const Result& r, const QString& okText) {
    // A success also clears the reason of an earlier failure. An empty Result counts as success,
    // which is how answers that needed no instrument are given.
    setText(QStringLiteral("TxtOK"), QString::number(r.status));
    setText(QStringLiteral("TxtExpander"), r.ok() ? okText : errorText(r.status));
    setText(QStringLiteral("TxtStatus"), r.ok() ? QString() : r.failure);
    if (!r.ok() && failureLog_) failureLog_(r.failure);
}

bool ScpiGenerator::usable() {
    // Handlers that pass this test use model_ without testing it: openSession() gives no session
    // when there is no model.
    if (session_) return true;
    report(Result::failed(status::NoConnection, problem_));
    return false;
}

void ScpiGenerator::frequencyChanged() {
    if (!usable()) return;
    // A comma is taken as the decimal mark, so "80,5" becomes "80.5" and "1,000" becomes "1.000",
    // not a thousand.
    const QString t = text(QStringLiteral("txtfreq")).replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> mhz = numberWithUnit(t.toLatin1(), "MHz");
    if (!mhz || *mhz < model_->minMhz || *mhz > model_->maxMhz) {
        report(Result::failed(status::Refused,
                              QStringLiteral("frequency \"%1\" is not a number from %2 to %3 MHz: nothing sent")
                                  .arg(t.trimmed())
                                  .arg(model_->minMhz)
                                  .arg(model_->maxMhz)));
        return;
    }
    Values v;
    v.mhz = *mhz;
    report(session_->setting(fill(model_->frequency, v)));
}

// A level that is no number, or lies outside the model file's range, never reaches the instrument.
void ScpiGenerator::levelChanged() {
    if (!usable()) return;
    const QString t = text(QStringLiteral("TxtLevel")).replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> dbm = numberWithUnit(t.toLatin1(), "dBm");
    if (!dbm || *dbm < model_->minLevel || *dbm > model_->maxLevel) {
        report(Result::failed(status::Refused,
                              QStringLiteral("level \"%1\" is not a number from %2 to %3 dBm: nothing sent")
                                  .arg(t.trimmed())
                                  .arg(model_->minLevel)
                                  .arg(model_->maxLevel)));
        return;
    }
    Values v;
    v.dbm = *dbm;
    report(session_->setting(fill(model_->level, v)));
}

// RF on with the interlock open is not sent: the answer is "ILOK", as the maker's generator gives it.
void ScpiGenerator::rfChanged() {
    const QString w = word(QStringLiteral("TxtRFOffOn"));
    if (w != QLatin1String("ON") && w != QLatin1String("OFF")) return;
    if (!usable()) return;
    // OFF goes out ahead of the interlock query, so switching RF off does not depend on the
    // interlock's answer.
    if (w == QLatin1String("OFF")) {
        report(session_->setting(fill(model_->rfOff, {})));
        return;
    }
    if (model_->interlock.isSet()) {
        Number n;
        const Result r = session_->queryNumber(fill(model_->interlock, {}), ReplyUnit::Plain, &n);
        if (!r.ok()) {
            report(r);
            return;
        }
        // Just an exact 0 lets RF on; an over-range mark or an empty value answers ILOK like a 1
        // does. The status reported is success, so the caller has to look at TxtExpander to learn
        // that RF was not switched on.
        if (n.overRange || n.value != 0.0) {
            report({}, QStringLiteral("ILOK"));
            return;
        }
    }
    report(session_->setting(fill(model_->rfOn, {})));
}

// Whether the driver knows what the instrument's modulation is: it set it on the connection still open.
bool ScpiGenerator::modulationKnown() const {
    // This holds after an end line too: modulationSent_ then has no kind, which means known to be
    // off.
    return modulationSent_ && session_->connected() && modulationConnection_ == session_->connections();
}

// A modulation line sent and confirmed; what the instrument holds is then known, after a failure not.
Result ScpiGenerator::sendModulation(const QByteArray& line, std::optional<ModulationKind> on) {
    const Result r = session_->setting(line);
    if (r.ok())
        modulationSent_ = SentModulation{line, on};
    else
        modulationSent_.reset();
    // Read after setting() has returned, so that a connection opened during that call would be the
    // one noted.
    modulationConnection_ = session_->connections();
    return r;
}

// The chosen word's modulation switched on. A line the instrument already holds is not sent again; a
// modulation of another kind that may be on is ended first.
Result ScpiGenerator::applyModulation() {
    const std::optional<Modulation> m = modulationFor(modWord_);
    if (!m) return {};
    const Template& t = model_->modulationOn(m->kind);
    if (!t.isSet())
        return Result::failed(status::Refused,
                              QStringLiteral("%1: the model file gives no command for %2").arg(model_->path, modWord_));
    Values v;
    // Here mhz carries the modulation rate, not the carrier: 1000 Hz gives 0.001.
    v.mhz = m->rateHz / 1e6;
    v.depth = depth_;
    // The test keeps EXT, whose rate is 0, from dividing by zero. For 217PLS8 the period is 1/217
    // s, about 4.61 ms, and the width an eighth of it, about 0.576 ms.
    if (m->rateHz > 0) {
        v.periodS = 1.0 / m->rateHz;
        v.widthS = v.periodS * m->duty;
    }
    const QByteArray line = fill(t, v);
    const bool known = modulationKnown();
    // Filled lines are compared, not words: going from INT to INT1KHZ fills the same line and
    // sends nothing, while a new depth that changes the line is sent.
    if (known && modulationSent_->line == line) return {};
    // the end of another modulation that is on; when that is not known, of every other one whose end is
    // not this one's too
    const QByteArray ownEnd = fill(model_->modulationOff(m->kind), {});
    QList<QByteArray> ends;
    // Known to be AM and now a pulse: AM's end is listed. Known to be off: none. Not known: the
    // ends that differ from this kind's own, so a model file with one end for all kinds lists
    // none.
    for (const ModulationKind other : ModulationKinds) {
        const QByteArray end = fill(model_->modulationOff(other), {});
        if (other == m->kind || end.isEmpty() || ends.contains(end)) continue;
        if (known ? modulationSent_->on == other : end != ownEnd) ends << end;
    }
    // Ends go out before the new line, since an end sent after it could switch the new modulation
    // off.
    for (const QByteArray& end : ends)
        if (const Result r = sendModulation(end, std::nullopt); !r.ok()) return r;
    return sendModulation(line, m->kind);
}

// Modulation off: the end of the modulation that is on; when the driver does not know which, the end of
// every modulation the model file gives. Nothing when the instrument's modulation is known to be off.
Result ScpiGenerator::endModulation() {
    QList<QByteArray> ends;
    if (modulationKnown()) {
        if (modulationSent_->on) ends << fill(model_->modulationOff(*modulationSent_->on), {});
    } else {
        for (const ModulationKind kind : ModulationKinds) {
            const QByteArray end = fill(model_->modulationOff(kind), {});
            if (!end.isEmpty() && !ends.contains(end)) ends << end;
        }
    }
    // Stopping at the first failure matters: a later line that succeeded would mark the modulation
    // as known although one end was not confirmed.
    for (const QByteArray& end : ends)
        if (const Result r = sendModulation(end, std::nullopt); !r.ok()) return r;
    return {};
}

void ScpiGenerator::modulationChanged() {
    const QString w = word(QStringLiteral("TxtModOnOff"));
    if (w != QLatin1String("ON") && w != QLatin1String("OFF")) return;
    if (!usable()) return;
    // Set before sending, so after a failed ON a later change of word or AM depth tries again.
    modulationOn_ = w == QLatin1String("ON");
    report(modulationOn_ ? applyModulation() : endModulation());
}

void ScpiGenerator::modDepthChanged() {
    const QString t = text(QStringLiteral("TxtModPer")).replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> depth = numberWithUnit(t.toLatin1(), "%");
    if (!depth || *depth < 0 || *depth > 100) return;  // as the maker's driver: a depth out of 0-100 is ignored
    // Kept even when nothing can be sent now, for the next applyModulation(). A text such as VOID
    // ends above and leaves the earlier depth.
    depth_ = *depth;
    if (!usable()) return;
    const std::optional<Modulation> m = modulationFor(modWord_);
    if (modulationOn_ && m && m->kind == ModulationKind::Am) report(applyModulation());
}

void ScpiGenerator::modTypeChanged() {
    const QString w = word(QStringLiteral("TxtIntExt"));
    const std::optional<Modulation> m = modulationFor(w);
    if (!m) return;
    modWord_ = w;
    if (!usable()) return;
    // The pulse answer below has to come after this report, which would otherwise write over it in
    // TxtExpander. TxtOK and TxtStatus keep the outcome.
    if (modulationOn_) report(applyModulation());
    // the test program asks whether the driver offers the pulses
    if (m->kind == ModulationKind::Pulse && w != QLatin1String("PULSE") && model_->pulseOn.isSet())
        setText(QStringLiteral("TxtExpander"), QStringLiteral("1HZPULSE YES"));
}

void ScpiGenerator::checkInterlock() {
    // NO_ILOK answers both a closed interlock and a model file without an interlock command; in
    // the second case the instrument is not asked.
    if (!model_->interlock.isSet()) {
        report({}, QStringLiteral("NO_ILOK"));
        return;
    }
    Number n;
    const Result r = session_->queryNumber(fill(model_->interlock, {}), ReplyUnit::Plain, &n);
    if (!r.ok())
        report(r);
    else
        report(r, n.overRange || n.value != 0.0 ? QStringLiteral("ILOK") : QStringLiteral("NO_ILOK"));
}

void ScpiGenerator::interpret() {
    const QString w = word(QStringLiteral("TxtExpander"));
    if (w == QLatin1String("DRIVER_VER")) {
        report({}, DriverVersion);
        return;
    }
    // what the driver offers, answered without the instrument
    if (model_) {
        // These answers change TxtExpander alone. Without the command in the model file no YES is
        // written and the question itself stays in the item.
        const bool pulse = model_->pulseOn.isSet(), am = model_->amOn.isSet();
        if (w == QLatin1String("PULSE") && pulse)
            return setText(QStringLiteral("TxtExpander"), QStringLiteral("PULSE YES"));
        if (w == QLatin1String("1HZPULSE") && pulse)
            return setText(QStringLiteral("TxtExpander"), QStringLiteral("1HZPULSE YES"));
        if (w == QLatin1String("MOD400") && am)
            return setText(QStringLiteral("TxtExpander"), QStringLiteral("MOD400 YES"));
    }
    if (w == QLatin1String("CHKDEVICE")) {
        if (!usable()) return;
        const Result r = session_->checkIdentity();
        // At most 60 characters of the reply become the answer; on a failure report() puts the
        // error text there instead.
        report(r, QString::fromLatin1(r.reply).left(60));
    } else if (w == QLatin1String("IS_ILOK?")) {
        if (!usable()) return;
        checkInterlock();
    }
}

}  // namespace tarvo::scpi
