/*
 * Turns the "key = value" text that describes a SCPI instrument into a checked ModelFile, and
 * fills its command templates with values. Control runs from readModelFile, which bounds what is
 * read from disk, to parseModelFile, which first collects the lines into a hash by key and then
 * pulls typed values out through Reader. Reader keeps only the first failure, so the parsing can
 * run straight on and ask once at the end whether the result may be handed out. Commands are split
 * into literal and placeholder parts while parsing, so a wrong placeholder is refused there and
 * fill only has to join the parts.
 */
#include "scpidrivers/model/modelfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <functional>

#include "platform/files/programfolder.h"

namespace tarvo::scpi {

namespace {

// The messages in parseModelFile spell out "1000 characters" and "64 KiB" by hand, so a change
// here must be made there too. The template limit is put into its message from the constant.
constexpr int MaxLineBytes = 1000;
constexpr int MaxTemplateBytes = 200;
constexpr int MaxFileBytes = 64 * 1024;

// Which instruments a key belongs to.
enum Applies : unsigned {
    // One bit for each kind, so that a key can belong to several: Gen | Meter is 1 + 2 + 4 = 7,
    // which matches a generator, a power meter and a field meter but not a multimeter (8). A new
    // kind needs a free bit here, a place in Every and a case in kindBit.
    Gen = 1,
    Power = 2,
    Field = 4,
    Dmm = 8,
    Counter = 16,
    Meter = Power | Field,
    Monitored = Dmm | Counter,
    Every = Gen | Meter | Monitored
};

unsigned kindBit(InstrumentKind k) {
    switch (k) {
        case InstrumentKind::Generator: return Gen;
        case InstrumentKind::PowerMeter: return Power;
        case InstrumentKind::FieldMeter: return Field;
        case InstrumentKind::Multimeter: return Dmm;
        case InstrumentKind::Counter: return Counter;
    }
    // Reached only by a value outside the enumeration. No key's mask shares a bit with 0, so such
    // a kind would have each of its keys refused.
    return 0;
}

struct PlaceholderName {
    const char* name;
    Placeholder value;
};
// Read in both directions: command() looks up the value by name and placeholderName() the name by
// value, for messages. The names must be lower case because command() lowers the text between the
// braces before comparing. A new placeholder needs a row here, a case in fill() and a place in the
// lists below for the commands that may use it.
const PlaceholderName PlaceholderNames[] = {
    {"ch", Placeholder::Channel},    {"hz", Placeholder::Hz},       {"khz", Placeholder::KHz},
    {"mhz", Placeholder::MHz},       {"dbm", Placeholder::Dbm},     {"depth", Placeholder::Depth},
    {"period", Placeholder::Period}, {"width", Placeholder::Width},
};

QString placeholderName(Placeholder p) {
    for (const PlaceholderName& n : PlaceholderNames)
        if (n.value == p) return QString::fromLatin1(n.name);
    return {};
}

using Allowed = std::vector<Placeholder>;
// These lists say what a command may use, not what it must: a template without any placeholder
// passes them all. An empty list makes the message say that the command takes no value.
const Allowed NoValues{};
const Allowed FrequencyValues{Placeholder::Hz, Placeholder::KHz, Placeholder::MHz};
// Differs from FrequencyValues by the channel alone, so "{ch}" is accepted in a meter's
// "frequency" and refused in a generator's, though both are written under the same key.
const Allowed ChannelFrequencyValues{Placeholder::Channel, Placeholder::Hz, Placeholder::KHz, Placeholder::MHz};
const Allowed ChannelValues{Placeholder::Channel};
const Allowed LevelValues{Placeholder::Dbm};
const Allowed AmValues{Placeholder::Depth, Placeholder::Hz, Placeholder::KHz};
const Allowed PulseValues{Placeholder::Hz, Placeholder::KHz, Placeholder::Period, Placeholder::Width};

// A word a key accepts and the enumeration value it stands for, cast to int so that one function
// serves several enumerations. The text must be lower case, since word() lowers the file's text
// before comparing.
struct Word {
    const char* text;
    int value;
};

// One line's key and value, with where it stood.
struct Entry {
    // Trimmed, but in the case the file has it: command texts and device paths are used as
    // written, and the methods that ignore case lower it themselves.
    QString value;
    int line = 0;
};

// Gives typed access to the collected entries. A method that meets a bad value records the failure
// and returns something empty or leaves the output alone, so callers need not test after each
// call, but nothing read may be used before failed() has been asked.
class Reader {
public:
    Reader(QString name, QHash<QString, Entry> entries) : name_(std::move(name)), entries_(std::move(entries)) {}

    QString error;
    bool failed() const { return !error.isEmpty(); }

    void fail(const QString& key, const QString& why) {
        if (failed()) return;
        const auto it = entries_.constFind(key);
        error = it == entries_.constEnd() ? name_ + QStringLiteral(": ") + why
                                          : name_ + QStringLiteral(" line %1: ").arg(it->line) + why;
    }
    bool has(const QString& key) const { return entries_.contains(key); }
    // Gives an empty string for a key that is absent. Since parseModelFile refuses a key without a
    // value, empty here means absent.
    QString text(const QString& key) const { return entries_.value(key).value; }

    // Nothing comes back both for an absent optional key and for an unknown word; only failed()
    // tells them apart. Callers therefore assign only when there is a value and otherwise keep the
    // default in ModelFile.
    std::optional<int> word(const QString& key, std::initializer_list<Word> words, bool required) {
        if (!has(key)) {
            if (required) fail(key, QStringLiteral("\"%1\" is missing").arg(key));
            return std::nullopt;
        }
        const QString v = text(key).toLower();
        QStringList names;
        for (const Word& w : words) {
            if (v == QLatin1String(w.text)) return w.value;
            names << QString::fromLatin1(w.text);
        }
        fail(key, QStringLiteral("%1 \"%2\" is not one of: %3").arg(key, text(key), names.join(QStringLiteral(", "))));
        return std::nullopt;
    }

    // Both limits are included. When the key is absent or wrong, *out keeps what it held, which is
    // how the defaults in ModelFile survive.
    void integer(const QString& key, int low, int high, int* out) {
        if (!has(key)) return;
        bool ok = false;
        const int v = text(key).toInt(&ok);
        if (!ok || v < low || v > high)
            fail(
                key,
                QStringLiteral("%1 \"%2\" is not a whole number from %3 to %4").arg(key, text(key)).arg(low).arg(high));
        else
            *out = v;
    }

    void number(const QString& key, bool required, double* out) {
        if (!has(key)) {
            if (required) fail(key, QStringLiteral("\"%1\" is missing").arg(key));
            return;
        }
        bool ok = false;
        const double v = text(key).toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::fabs(v) > 1e12)
            fail(key, QStringLiteral("%1 \"%2\" is not a number").arg(key, text(key)));
        else
            *out = v;
    }

    // A command: printable ASCII; "{name}" for a value the key allows; no other brace.
    Template command(const QString& key, const Allowed& allowed, bool required) {
        if (!has(key)) {
            if (required) fail(key, QStringLiteral("the command \"%1\" is missing").arg(key));
            return {};
        }
        // Nothing is lost in this conversion, because parseModelFile has already refused lines
        // with bytes outside ASCII.
        const QByteArray bytes = text(key).toLatin1();
        if (bytes.size() > MaxTemplateBytes) {
            fail(key, QStringLiteral("the command %1 is longer than %2 characters").arg(key).arg(MaxTemplateBytes));
            return {};
        }
        std::vector<Template::Part> parts;
        QByteArray literal;
        // Text gathers in `literal` until a brace opens; then the literal is stored, followed by
        // the placeholder. "FREQ {mhz} MHz" becomes three parts: "FREQ ", the value MHz and "
        // MHz". A brace cannot be escaped, so no command can send one.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '}') {
                fail(key, QStringLiteral("the command %1 has a \"}\" without its \"{\"").arg(key));
                return {};
            }
            if (c != '{') {
                literal += c;
                continue;
            }
            const qsizetype close = bytes.indexOf('}', i);
            if (close < 0) {
                fail(key, QStringLiteral("the command %1 has a \"{\" without its \"}\"").arg(key));
                return {};
            }
            // The name runs to the nearest "}", so a second "{" inside it becomes part of the
            // name: "{h{z}" looks up "h{z" and is refused as unknown.
            const QString name = QString::fromLatin1(bytes.mid(i + 1, close - i - 1)).toLower();
            std::optional<Placeholder> value;
            for (const PlaceholderName& n : PlaceholderNames)
                if (name == QLatin1String(n.name)) value = n.value;
            // An unknown name and a known one that this command may not use end in the same
            // message, which lists what the command does take.
            if (!value || std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
                QStringList names;
                for (Placeholder p : allowed) names << QLatin1Char('{') + placeholderName(p) + QLatin1Char('}');
                fail(key, QStringLiteral("the command %1 cannot take {%2}%3")
                              .arg(key, name,
                                   names.isEmpty() ? QStringLiteral(" (it takes no value)")
                                                   : QStringLiteral(" (it takes ") + names.join(QStringLiteral(", ")) +
                                                         QLatin1Char(')')));
                return {};
            }
            // The literal must be stored before the placeholder to keep the order of the command.
            // It is skipped when empty, as at the start of a command or between two adjoining
            // placeholders.
            if (!literal.isEmpty()) parts.push_back({literal, std::nullopt});
            literal.clear();
            parts.push_back({{}, value});
            // The loop's own increment then steps past the "}". Without this the name would be
            // read again as literal text and its "}" refused as unmatched.
            i = close;
        }
        if (!literal.isEmpty()) parts.push_back({literal, std::nullopt});
        if (parts.empty()) fail(key, QStringLiteral("the command %1 is empty").arg(key));
        return Template(std::move(parts));
    }

    // A comma list of words of letters, digits, "-", "_" and "/".
    QStringList list(const QString& key) {
        QStringList out;
        if (!has(key)) return out;
        for (const QString& piece : text(key).split(QLatin1Char(','))) {
            const QString w = piece.trimmed();
            // An empty piece is refused rather than skipped, so "A,,B" and "A," both fail, and one
            // bad piece gives up the whole list. The ASCII test below is needed beside
            // isLetterOrNumber, which also accepts letters and digits of other scripts.
            bool good = !w.isEmpty() && w.size() <= 40;
            for (const QChar c : w)
                good =
                    good && c.unicode() < 128 &&
                    (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('/'));
            if (!good) {
                fail(key, QStringLiteral("%1: \"%2\" is not a name").arg(key, w));
                return {};
            }
            // The words come out in upper case whatever the file has, so "usb, rs232" gives USB
            // and RS232.
            out << w.toUpper();
        }
        return out;
    }

    // A VXI-11 device name: letters, digits, ",", "_", "." ("inst0", "gpib0,5").
    QString vxi11Device(const QString& key) {
        const QString v = text(key);
        bool good = !v.isEmpty() && v.size() <= 64;
        for (const QChar c : v)
            good = good && c.unicode() < 128 &&
                   (c.isLetterOrNumber() || c == QLatin1Char(',') || c == QLatin1Char('_') || c == QLatin1Char('.'));
        if (!good) fail(key, QStringLiteral("device \"%1\" is not a VXI-11 device name such as inst0").arg(v));
        return v;
    }

    // A host name or address: letters, digits, ".", "-", ":" (IPv6), nothing else.
    QString host(const QString& key) {
        const QString v = text(key);
        bool good = !v.isEmpty() && v.size() <= 253;
        for (const QChar c : v)
            good = good && c.unicode() < 128 &&
                   (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(':'));
        if (!good) fail(key, QStringLiteral("host \"%1\" is not a host name or address").arg(v));
        return v;
    }

private:
    QString name_;
    QHash<QString, Entry> entries_;
};

struct KeyRule {
    const char* key;
    unsigned applies;
};
// Each key a file may hold, with the kinds it makes sense for. A key missing here is refused as
// unknown before anything reads it, so a new key needs a row as well as its reading in
// parseModelFile. The connection keys say Every because they depend on "connect" rather than on
// the kind; `onlyFor` checks them there.
const KeyRule Keys[] = {
    {"kind", Every},
    {"connect", Every},
    {"host", Every},
    {"port", Every},
    {"device", Every},
    {"baud", Every},
    {"portmapper-port", Every},
    {"com", Every},
    {"timeout-ms", Every},
    {"confirm", Every},
    {"settle-ms", Every},
    {"identity", Every},
    {"identity-contains", Every},
    {"reset", Every},
    {"min-frequency-mhz", Gen | Meter},
    {"max-frequency-mhz", Gen | Meter},
    {"min-level", Every},
    {"max-level", Every},
    {"buses", Every},
    {"frequency", Gen | Meter},
    {"level", Gen},
    {"rf-on", Gen},
    {"rf-off", Gen},
    {"am-on", Gen},
    {"pulse-on", Gen},
    {"ext-on", Gen},
    {"mod-off", Gen},
    {"interlock", Gen},
    {"am-off", Gen},
    {"pulse-off", Gen},
    {"ext-off", Gen},
    {"channels", Power},
    {"sensors", Power},
    {"read", Meter | Monitored},
    {"read-unit", Meter | Monitored},
    {"answer", Meter},
};

// Compares exactly, so the key must already be lower case. Null means the key is unknown.
const KeyRule* keyRule(const QString& key) {
    for (const KeyRule& r : Keys)
        if (key == QLatin1String(r.key)) return &r;
    return nullptr;
}

bool printable(const QByteArray& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
            // A tab is let through, so keys and values may be lined up with tabs. A carriage
            // return is not, except the one at the line's end that the caller has cut off.
            if (c != '\t') return false;
        }
    return true;
}

// Every modulation given has its end, its own or mod-off; an end of its own needs its modulation.
void checkModulationEnds(Reader& r, const ModelFile& m) {
    // Refers to the templates instead of copying them, which holds because the pairs do not
    // outlive the model passed in.
    struct Pair {
        const char* on;
        const char* off;
        const Template& onCommand;
        const Template& offCommand;
    };
    const Pair pairs[] = {{"am-on", "am-off", m.amOn, m.amOff},
                          {"pulse-on", "pulse-off", m.pulseOn, m.pulseOff},
                          {"ext-on", "ext-off", m.extOn, m.extOff}};
    for (const Pair& p : pairs) {
        const QString on = QLatin1String(p.on), off = QLatin1String(p.off);
        // A template that command() refused counts as not given here. The message this may raise
        // is dropped, because the reader already holds the real failure. "mod-off" without any
        // modulation is accepted.
        if (p.offCommand.isSet() && !p.onCommand.isSet())
            r.fail(off, QStringLiteral("\"%1\" is given without \"%2\"").arg(off, on));
        else if (p.onCommand.isSet() && !p.offCommand.isSet() && !m.modOff.isSet())
            r.fail(on, QStringLiteral("\"%1\" needs \"mod-off\" or \"%2\" to end it").arg(on, off));
    }
}

}  // namespace

const Template& ModelFile::modulationOn(ModulationKind kind) const {
    switch (kind) {
        case ModulationKind::Am: return amOn;
        case ModulationKind::Pulse: return pulseOn;
        case ModulationKind::External: return extOn;
    }
    return amOn;
}

// The modulation's own end goes before the common "mod-off": with "am-off" and "mod-off" both
// given, Am ends with "am-off" and Pulse, if it has no "pulse-off", with "mod-off". A modulation
// the model lacks gives the empty template even when "mod-off" is set. The result is a reference,
// so `none` is static, and the others last only as long as the model.
const Template& ModelFile::modulationOff(ModulationKind kind) const {
    static const Template none;
    if (!modulationOn(kind).isSet()) return none;
    const Template& own = kind == ModulationKind::Am ? amOff : kind == ModulationKind::Pulse ? pulseOff : extOff;
    return own.isSet() ? own : modOff;
}

bool Template::uses(Placeholder p) const {
    // A literal part has no value, and an empty optional never equals a placeholder, so literals
    // need no test of their own.
    for (const Part& part : parts_)
        if (part.value == p) return true;
    return false;
}

// Writes the shortest plain decimal text, never an exponent: 80.5 with 9 decimals is first
// "80.500000000", then "80.5". A value that is not finite is written as 0.
QByteArray commandNumber(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point; with 0 decimals, 100 must stay "100" and not
    // become "1".
    if (text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    // A small negative value rounds to a signed zero: -0.004 with 2 decimals gives "-0.00", which
    // the cutting above leaves as "-0".
    if (text == "-0") text = "0";
    return text;
}

// Does not check whether a value suits the command; parsing did that. The three frequency forms
// all come from `mhz`, also in the modulation commands, so the caller must put there the frequency
// that the template at hand means.
QByteArray fill(const Template& t, const Values& v) {
    QByteArray out;
    for (const Template::Part& part : t.parts()) {
        if (!part.value) {
            out += part.literal;
            continue;
        }
        switch (*part.value) {
            case Placeholder::Channel: out += QByteArray::number(v.channel); break;
            // The decimals of the three units are matched: 3 in Hz, 6 in kHz and 9 in MHz all end
            // at 0.001 Hz. For 80.5 MHz the texts are "80500000", "80500" and "80.5".
            case Placeholder::Hz: out += commandNumber(v.mhz * 1e6, 3); break;
            case Placeholder::KHz: out += commandNumber(v.mhz * 1e3, 6); break;
            case Placeholder::MHz: out += commandNumber(v.mhz, 9); break;
            case Placeholder::Dbm: out += commandNumber(v.dbm, 2); break;
            case Placeholder::Depth: out += commandNumber(v.depth, 1); break;
            case Placeholder::Period: out += commandNumber(v.periodS, 9); break;
            case Placeholder::Width: out += commandNumber(v.widthS, 9); break;
        }
    }
    return out;
}

// The same words parseModelFile accepts for "kind", so a message names a kind as the file would
// write it. The two lists are separate and must be changed together.
QString kindWord(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Generator: return QStringLiteral("generator");
        case InstrumentKind::PowerMeter: return QStringLiteral("power meter");
        case InstrumentKind::FieldMeter: return QStringLiteral("field meter");
        case InstrumentKind::Multimeter: return QStringLiteral("multimeter");
        case InstrumentKind::Counter: return QStringLiteral("counter");
    }
    return {};
}

// Two kinds give "a generator or a counter". The list needs at least one kind, since an empty one
// leaves just "a ".
QString kindsText(const std::vector<InstrumentKind>& kinds) {
    QStringList words;
    for (InstrumentKind k : kinds) words << kindWord(k);
    return QStringLiteral("a ") + words.join(QStringLiteral(" or a "));
}

QString unitWord(ReplyUnit unit) {
    switch (unit) {
        case ReplyUnit::Dbm: return QStringLiteral("dBm");
        case ReplyUnit::Watt: return QStringLiteral("W");
        case ReplyUnit::MilliWatt: return QStringLiteral("mW");
        case ReplyUnit::MicroWatt: return QStringLiteral("uW");
        case ReplyUnit::VoltPerMetre: return QStringLiteral("V/m");
        case ReplyUnit::Volt: return QStringLiteral("V");
        case ReplyUnit::Ampere: return QStringLiteral("A");
        case ReplyUnit::Hertz: return QStringLiteral("Hz");
        case ReplyUnit::Plain: return QString();
    }
    return {};
}

// Works in two passes, because the meaning of a key depends on "kind" and "connect", which may
// stand anywhere in the file. Faults of form end the first pass at once; faults of content go
// through the reader. `error` may be null and is left alone on success.
std::optional<ModelFile> parseModelFile(const QByteArray& text, const QString& name, QString* error) {
    auto failWith = [&](const QString& why) -> std::optional<ModelFile> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.size() > MaxFileBytes) return failWith(name + QStringLiteral(": longer than 64 KiB"));

    // ---- the lines: comments, blank lines, "key = value"
    QHash<QString, Entry> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        const QString where = name + QStringLiteral(" line %1: ").arg(i + 1);
        if (line.size() > MaxLineBytes) return failWith(where + QStringLiteral("longer than 1000 characters"));
        if (!printable(line)) return failWith(where + QStringLiteral("holds a character that is not printable ASCII"));
        const QString trimmed = QString::fromLatin1(line).trimmed();
        // A comment is recognised only at the start of a line. A "#" or ";" further on belongs to
        // the value, as SCPI commands may hold both.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'))) continue;
        // Splits at the first "=", so a value may hold more of them. A line that starts with "="
        // has no key and is refused along with one that has none.
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq <= 0) return failWith(where + QStringLiteral("\"%1\" is not \"key = value\"").arg(trimmed));
        const QString key = trimmed.left(eq).trimmed().toLower();
        const QString value = trimmed.mid(eq + 1).trimmed();
        if (!keyRule(key)) return failWith(where + QStringLiteral("unknown key \"%1\"").arg(key));
        if (value.isEmpty()) return failWith(where + QStringLiteral("\"%1\" has no value").arg(key));
        // A second value is refused instead of replacing the first, and the message names both
        // lines.
        if (entries.contains(key))
            return failWith(where +
                            QStringLiteral("\"%1\" is given again (first on line %2)").arg(key).arg(entries[key].line));
        entries.insert(key, {value, i + 1});
    }

    Reader r(name, entries);
    ModelFile m;
    m.path = name;
    const auto kind = r.word(QStringLiteral("kind"),
                             {{"generator", int(InstrumentKind::Generator)},
                              {"power meter", int(InstrumentKind::PowerMeter)},
                              {"field meter", int(InstrumentKind::FieldMeter)},
                              {"multimeter", int(InstrumentKind::Multimeter)},
                              {"counter", int(InstrumentKind::Counter)}},
                             true);
    // The only early return of the second pass: without a kind there is no telling which keys
    // belong.
    if (!kind) return failWith(r.error);
    m.kind = InstrumentKind(*kind);
    const unsigned bit = kindBit(m.kind);
    // keyRule cannot give null here, as only keys it knows were entered.
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        if (!(keyRule(it.key())->applies & bit))
            r.fail(it.key(), QStringLiteral("\"%1\" is not a key of a %2").arg(it.key(), kindWord(m.kind)));

    // ---- the connection
    if (const auto c = r.word(QStringLiteral("connect"),
                              {{"lan", int(Connection::Lan)},
                               {"usbtmc", int(Connection::Usbtmc)},
                               {"serial", int(Connection::Serial)},
                               {"vxi11", int(Connection::Vxi11)}},
                              true))
        m.connection = Connection(*c);
    // the connections a key belongs to, and their words for the message
    auto onlyFor = [&](const char* key, std::initializer_list<Connection> cs, const char* words) {
        // Refuses a key of another connection instead of ignoring it: "baud" with connect = lan
        // fails. If "connect" itself was wrong, the test runs against the default connection, but
        // its message is dropped behind the first one.
        if (r.has(QLatin1String(key)) && std::find(cs.begin(), cs.end(), m.connection) == cs.end())
            r.fail(QLatin1String(key),
                   QStringLiteral("\"%1\" belongs to connect = %2").arg(QLatin1String(key), QLatin1String(words)));
    };
    onlyFor("host", {Connection::Lan, Connection::Vxi11}, "lan or vxi11");
    onlyFor("port", {Connection::Lan}, "lan");
    onlyFor("device", {Connection::Usbtmc, Connection::Vxi11}, "usbtmc or vxi11");
    onlyFor("portmapper-port", {Connection::Vxi11}, "vxi11");
    onlyFor("baud", {Connection::Serial}, "serial");
    onlyFor("com", {Connection::Serial}, "serial");
    if (m.connection == Connection::Lan || m.connection == Connection::Vxi11) {
        if (!r.has(QStringLiteral("host")))
            r.fail(QStringLiteral("host"),
                   QStringLiteral("connect = %1 needs \"host\"").arg(r.text(QStringLiteral("connect")).toLower()));
        else
            m.host = r.host(QStringLiteral("host"));
    }
    if (m.connection == Connection::Lan) {
        r.integer(QStringLiteral("port"), 1, 65535, &m.port);
    } else if (m.connection == Connection::Vxi11) {
        m.device = r.has(QStringLiteral("device")) ? r.vxi11Device(QStringLiteral("device")) : QStringLiteral("inst0");
        r.integer(QStringLiteral("portmapper-port"), 1, 65535, &m.portmapperPort);
    } else if (m.connection == Connection::Usbtmc) {
        m.device = r.text(QStringLiteral("device"));
        // A missing "device" reads as empty, so one test covers both that and a name that is not
        // an absolute path. Unlike vxi11, there is no default.
        if (m.device.isEmpty() || !m.device.startsWith(QLatin1Char('/')))
            r.fail(QStringLiteral("device"),
                   QStringLiteral("connect = usbtmc needs \"device\", a path such as /dev/usbtmc0"));
    } else {
        r.integer(QStringLiteral("baud"), 0, 115200, &m.baud);
        // The range check above lets through values such as 12345, so the rates are also compared
        // one by one. Only a rate the file gives is tested, not the default.
        if (r.has(QStringLiteral("baud")) &&
            !(m.baud == 9600 || m.baud == 19200 || m.baud == 38400 || m.baud == 57600 || m.baud == 115200))
            r.fail(QStringLiteral("baud"),
                   QStringLiteral("baud %1 is not 9600, 19200, 38400, 57600 or 115200").arg(m.baud));
        r.integer(QStringLiteral("com"), 1, 255, &m.comPort);
    }
    r.integer(QStringLiteral("timeout-ms"), 10, 60000, &m.timeoutMs);

    // ---- every instrument
    if (const auto c = r.word(
            QStringLiteral("confirm"),
            {{"opc", int(Confirm::Opc)}, {"errors", int(Confirm::ErrorQueue)}, {"both", int(Confirm::Both)}}, false))
        m.confirm = Confirm(*c);
    r.integer(QStringLiteral("settle-ms"), 0, 60000, &m.settleMs);
    m.identity = r.command(QStringLiteral("identity"), NoValues, true);
    m.identityContains = r.text(QStringLiteral("identity-contains"));
    m.reset = r.command(QStringLiteral("reset"), NoValues, false);
    // A multimeter or a counter has no frequency range: the limits are not demanded, and the key
    // check above has already refused them if given.
    const bool tuned = !m.isMonitored();  // set to the test's frequency
    r.number(QStringLiteral("min-frequency-mhz"), tuned, &m.minMhz);
    r.number(QStringLiteral("max-frequency-mhz"), tuned, &m.maxMhz);
    r.number(QStringLiteral("min-level"), true, &m.minLevel);
    r.number(QStringLiteral("max-level"), true, &m.maxLevel);
    // Equal limits count as empty, and the lower one must be above 0. The level range below has no
    // such floor, since levels in dBm can be negative.
    if (!r.failed() && tuned && !(m.minMhz > 0 && m.minMhz < m.maxMhz))
        r.fail(QStringLiteral("max-frequency-mhz"), QStringLiteral("the frequency range is empty or not above 0 MHz"));
    if (!r.failed() && !(m.minLevel < m.maxLevel))
        r.fail(QStringLiteral("max-level"), QStringLiteral("the level range is empty"));
    // Without "buses" the connection decides: serial gives RS232 and the other three, lan among
    // them, give USB.
    m.buses = r.has(QStringLiteral("buses"))       ? r.list(QStringLiteral("buses"))
              : m.connection == Connection::Serial ? QStringList{QStringLiteral("RS232")}
                                                   : QStringList{QStringLiteral("USB")};

    if (m.kind == InstrumentKind::Generator) {
        m.frequency = r.command(QStringLiteral("frequency"), FrequencyValues, true);
        m.level = r.command(QStringLiteral("level"), LevelValues, true);
        m.rfOn = r.command(QStringLiteral("rf-on"), NoValues, true);
        m.rfOff = r.command(QStringLiteral("rf-off"), NoValues, true);
        m.amOn = r.command(QStringLiteral("am-on"), AmValues, false);
        m.pulseOn = r.command(QStringLiteral("pulse-on"), PulseValues, false);
        m.extOn = r.command(QStringLiteral("ext-on"), NoValues, false);
        m.amOff = r.command(QStringLiteral("am-off"), NoValues, false);
        m.pulseOff = r.command(QStringLiteral("pulse-off"), NoValues, false);
        m.extOff = r.command(QStringLiteral("ext-off"), NoValues, false);
        m.modOff = r.command(QStringLiteral("mod-off"), NoValues, false);
        m.interlock = r.command(QStringLiteral("interlock"), NoValues, false);
        checkModulationEnds(r, m);
    } else if (m.isMonitored()) {
        m.read = r.command(QStringLiteral("read"), NoValues, true);
        // The lists are built inside the call because the arrays behind them last only until the
        // statement ends; kept in a variable first, they could dangle.
        const auto unit =
            r.word(QStringLiteral("read-unit"),
                   m.kind == InstrumentKind::Multimeter
                       ? std::initializer_list<Word>{{"v", int(ReplyUnit::Volt)}, {"a", int(ReplyUnit::Ampere)}}
                       : std::initializer_list<Word>{{"hz", int(ReplyUnit::Hertz)}},
                   true);
        if (unit) m.readUnit = ReplyUnit(*unit);
        m.answer = AnswerForm::Reading;
    } else {
        const bool power = m.kind == InstrumentKind::PowerMeter;
        if (power) r.integer(QStringLiteral("channels"), 1, 3, &m.channels);
        m.sensors = r.list(QStringLiteral("sensors"));
        // Depends on "channels" having been read just before. Fewer sensors than channels is
        // allowed, as is none. For a field meter "sensors" is not a valid key, so the list is
        // empty here.
        if (m.sensors.size() > m.channels)
            r.fail(QStringLiteral("sensors"), QStringLiteral("more sensors than the %1 channel(s)").arg(m.channels));
        m.meterFrequency = r.command(QStringLiteral("frequency"), ChannelFrequencyValues, false);
        m.read = r.command(QStringLiteral("read"), ChannelValues, true);
        const auto unit = r.word(QStringLiteral("read-unit"),
                                 power ? std::initializer_list<Word>{{"dbm", int(ReplyUnit::Dbm)},
                                                                     {"w", int(ReplyUnit::Watt)},
                                                                     {"mw", int(ReplyUnit::MilliWatt)},
                                                                     {"uw", int(ReplyUnit::MicroWatt)}}
                                       : std::initializer_list<Word>{{"v/m", int(ReplyUnit::VoltPerMetre)}},
                                 true);
        if (unit) m.readUnit = ReplyUnit(*unit);
        if (power) {
            if (const auto a = r.word(QStringLiteral("answer"),
                                      {{"watts", int(AnswerForm::Watts)}, {"dbm", int(AnswerForm::Dbm)}}, false))
                m.answer = AnswerForm(*a);
        } else {
            // Fixed for a field meter. The key may still be written, but only as "v/m" in either
            // case, so it confirms the form and cannot change it.
            m.answer = AnswerForm::Field;
            if (r.has(QStringLiteral("answer")) && r.text(QStringLiteral("answer")).toLower() != QLatin1String("v/m"))
                r.fail(QStringLiteral("answer"), QStringLiteral("a field meter answers in V/m"));
        }
    }
    // The single point where the reader's failures count. Until here `m` may mix values from the
    // file with defaults, so it must not be returned earlier.
    if (r.failed()) return failWith(r.error);
    return m;
}

std::optional<ModelFile> readModelFile(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        if (error) *error = path + QStringLiteral(": no model file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // One byte more than the limit is enough for parseModelFile to see that a file is too long:
    // 65537 is over 65536. A huge file is thus refused without being loaded whole.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    return parseModelFile(bytes, name, error);
}

QString modelFilePathFor(const QString& programPath) {
    const QFileInfo program(programPath);
    QString base = program.fileName();
    // Cuts only ".exe", in any case, instead of taking a base name, so other dots stay:
    // "Supply.EXE" leads to "Supply.scpi", and "Supply.v2" to "Supply.v2.scpi". The result lies in
    // the program's own folder, whatever the working directory is.
    if (base.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) base.chop(4);
    const QString wanted = program.absoluteDir().filePath(base + QStringLiteral(".scpi"));
    return files::resolveNoCase(wanted);
}

}  // namespace tarvo::scpi
