// tarvo-bench: what the simulated bench gives, changes to it at run time, and laying out a program
// folder on it (see testbench/README.md).
//
//   tarvo-bench [--bench FILE] model --freq MHZ --level DBM [--position N]
//   tarvo-bench [--bench FILE] level --freq MHZ (--field V/M [--position N] | --voltage V | --current A |
//                                    --bci-current A | --stripline V/M | --forward DBM)
//   tarvo-bench [--bench FILE] set KEY VALUE
//   tarvo-bench [--bench FILE] readings
//   tarvo-bench [--bench FILE] reset-eut
//   tarvo-bench lay-out FOLDER [--build BUILD_FOLDER] [--whole-program] [--keep] [--demo]

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

#include "testbench/benchmeter/replies.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/eut.h"
#include "testbench/fixture/layout.h"

using namespace tarvo::testbench;

namespace {

// Command-line front end to the simulated bench: the arguments are split into words and options,
// and the first word picks the command. Laying out a folder needs no bench file, and the two
// commands that change the bench work directly on its path. The others read the file into one
// BenchModel and print lines from it to stdout. Errors go to stderr. The exit code is 0 on
// success, 1 when the request was understood but failed or cannot be reached, and 2 (Usage) when
// the command line itself is wrong.
constexpr int Usage = 2;

const char* const UsageText =
    "usage: tarvo-bench [--bench FILE] model --freq MHZ --level DBM [--position N]\n"
    "       tarvo-bench [--bench FILE] level --freq MHZ (--field V/M [--position N] | --voltage V | --current A |\n"
    "                                        --bci-current A | --stripline V/M | --forward DBM)\n"
    "       tarvo-bench [--bench FILE] set KEY VALUE\n"
    "       tarvo-bench [--bench FILE] readings\n"
    "       tarvo-bench [--bench FILE] reset-eut\n"
    "       tarvo-bench lay-out FOLDER [--build BUILD_FOLDER] [--whole-program] [--keep] [--demo]\n"
    "The bench file is FILE, else $TARVO_BENCH_FILE, else Var/Bench.ini of the current folder (the default\n"
    "bench when there is none).\n";

// Returns the exit code as well as printing, so a command can end with "return usage(...)". The
// text goes to stderr, which keeps stdout free for results a script may parse.
int usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "tarvo-bench: %s\n", why);
    std::fputs(UsageText, stderr);
    return Usage;
}

// "--name value" options and the words between them.
struct Arguments {
    QStringList words;
    QMap<QString, QString> values;
    QStringList flags;
};

// "level --freq 80 --field 10" gives words {level} and values {--freq: 80, --field: 10}. Option
// names are not checked here, so an unknown one is stored with its value and not reported. A
// repeated option keeps its last value.
std::optional<Arguments> parse(const QStringList& args) {
    // Options that stand alone. One missing from this list would swallow the word after it as its
    // value, or make the parse fail when it comes last.
    static const QStringList flagNames{QStringLiteral("--whole-program"), QStringLiteral("--keep"),
                                       QStringLiteral("--demo")};
    Arguments out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (flagNames.contains(a)) {
            out.flags << a;
        } else if (a.startsWith(QLatin1String("--"))) {
            if (i + 1 >= args.size()) return std::nullopt;
            // Stepping past the value here keeps the loop from reading it as a word or option, so
            // "--level -10" works.
            out.values[a] = args[++i];
        } else {
            out.words << a;
        }
    }
    return out;
}

// An absent option and one whose text is not a number both come back empty, so "--freq abc" is
// answered like a missing --freq.
std::optional<double> number(const Arguments& a, const char* name) {
    if (!a.values.contains(QLatin1String(name))) return std::nullopt;
    bool ok = false;
    const double v = a.values.value(QLatin1String(name)).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Six significant digits; a reader comparing with the exact value has to allow a relative rounding
// error of up to 5e-6.
void print(const char* name, double value) { std::printf("%s %.6g\n", name, value); }

int model(const BenchModel& m, const Arguments& a) {
    const auto f = number(a, "--freq"), g = number(a, "--level");
    // The frequency must be above zero, while the level may have either sign because it is in dBm.
    if (!f || !g || *f <= 0) return usage("model needs --freq MHZ and --level DBM");
    // Position 0 stands for the probe position configured in the bench file; a fraction is cut
    // off, so 2.7 becomes 2.
    const int position = int(number(a, "--position").value_or(0));
    print("frequency-mhz", *f);
    print("generator-dbm", *g);
    print("gain-db", m.gainDb(*f));
    print("forward-dbm", m.forwardDbm(*f, *g));
    print("forward-w", dbmToWatts(m.forwardDbm(*f, *g)));
    print("reverse-dbm", m.reverseDbm(*f, *g));
    print("net-dbm", m.netDbm(*f, *g));
    print("forward-port-dbm", m.forwardPortDbm(*f, *g));
    print("reverse-port-dbm", m.reversePortDbm(*f, *g));
    // Prints the position in effect rather than the 0 that stands for it, so the field below can
    // be tied to a real position.
    print("position", position > 0 ? position : m.config().probePosition);
    print("field-vpm", m.radiatedField(*f, *g, position));
    print("conducted-jig-dbm", m.conductedJigDbm(*f, *g));
    print("conducted-voltage-v", m.conductedVoltage(*f, *g, true));
    print("conducted-voltage-50-v", m.conductedVoltage(*f, *g, false));
    print("conducted-current-a", m.conductedCurrent(*f, *g));
    print("conducted-probe-dbm", m.conductedProbeDbm(*f, *g));
    print("bci-injected-dbm", m.bciInjectedDbm(*f, *g));
    print("bci-current-a", m.bciCurrent(*f, *g));
    print("bci-probe-dbm", m.bciProbeDbm(*f, *g));
    print("stripline-field-vpm", m.striplineField(*f, *g));
    return 0;
}

int level(const BenchModel& m, const Arguments& a) {
    // The order here decides which target counts when several are given: with both --voltage and
    // --field, the field is solved and the voltage ignored.
    static const std::pair<const char*, Quantity> targets[] = {
        {"--field", Quantity::RadiatedField},      {"--voltage", Quantity::ConductedVoltage},
        {"--current", Quantity::ConductedCurrent}, {"--bci-current", Quantity::BciCurrent},
        {"--stripline", Quantity::StriplineField}, {"--forward", Quantity::ForwardPower},
    };
    const auto f = number(a, "--freq");
    if (!f || *f <= 0) return usage("level needs --freq MHZ");
    for (const auto& [option, quantity] : targets) {
        const auto target = number(a, option);
        if (!target) continue;
        // The position is handed over for whichever quantity was chosen, though the usage text
        // offers it with --field alone.
        const auto g = m.levelFor(quantity, *target, *f, int(number(a, "--position").value_or(0)));
        if (!g) {
            // This is an answer, so it goes to stdout; exit code 1 sets it apart from a solved
            // level (0) and a wrong command line (2).
            std::printf("unreachable\n");
            return 1;
        }
        print("generator-dbm", *g);
        return 0;
    }
    return usage("level needs the quantity wanted (--field, --voltage, ...)");
}

// What every meter of the bench would answer now, from the generator's published state.
int readings(const BenchModel& m, const QString& benchPath) {
    // The state path in the bench file is relative to the folder above the one holding that file:
    // for /p/Var/Bench.ini, Temp/generator.state means /p/Temp/generator.state. An absolute state
    // path is used as it is.
    const QString folder = QFileInfo(benchPath).absoluteDir().absolutePath() + QStringLiteral("/..");
    const auto state = readState(QDir(folder).filePath(m.config().statePath));
    if (state)
        std::printf("generator %.6g MHz %.6g dBm RF %s%s\n", state->freqMhz, state->levelDbm,
                    state->rfOn ? "on" : "off", state->interlock ? " interlock open" : "");
    else
        std::printf("generator not running (no state published)\n");
    // Without a published state the meters still answer, from a default-constructed generator
    // state.
    const GeneratorState s = state.value_or(GeneratorState{});
    for (const MeterConfig& meter : m.config().meters) {
        QString reply;
        if (meter.kind == MeterKind::Field) {
            reply = fieldReply(m.probeField(meter.bench, s), meter);
        } else {
            // One level per configured channel, in channel order, since the reply is built from
            // the list as a whole.
            QList<std::optional<double>> levels;
            for (Port p : meter.channels) levels << m.portDbm(meter.bench, p, s);
            reply = powerReply(levels, meter);
        }
        std::printf("%s %s\n", qPrintable(meter.name), qPrintable(reply));
    }
    if (!m.config().eut) return 0;
    // the EUT as its check program sees it (and followed up to now, as a reader does)
    QString error;
    // Works from the bench path, not from the model in hand, and at the bench's own time. A
    // failure is printed as an unknown EUT and leaves the exit code at 0.
    const std::optional<EutReading> eut = readEutOfBench(benchPath, benchNowMs(benchPath), &error);
    if (eut)
        std::printf("EUT %.3f V %s\n", eut->supplyV, qPrintable(eut->description()));
    else
        std::printf("EUT unknown: %s\n", qPrintable(error));
    return 0;
}

int layOut(const Arguments& a) {
    // The command itself is the first word, so two words mean lay-out plus one folder.
    if (a.words.size() != 2) return usage("lay-out needs the folder");
    LayoutOptions options;
    options.buildDir = a.values.value(QStringLiteral("--build"));
    options.wholeProgram = a.flags.contains(QStringLiteral("--whole-program"));
    options.keepExisting = a.flags.contains(QStringLiteral("--keep"));
    // Without --demo the bench text keeps the default that LayoutOptions gives it.
    if (a.flags.contains(QStringLiteral("--demo"))) options.benchText = demoBenchText();
    QString error;
    if (!layOutProgramFolder(a.words[1], options, &error)) {
        std::fprintf(stderr, "tarvo-bench: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // The first argument is the program's own path and would otherwise be taken for the command.
    args.removeFirst();
    const auto a = parse(args);
    if (!a || a->words.isEmpty()) return usage();
    const QString command = a->words.first();
    if (command == QLatin1String("lay-out")) return layOut(*a);

    // --bench wins over the environment variable, which wins over the default. The default is
    // relative, so it depends on the folder the tool is started in.
    QString benchPath = a->values.value(QStringLiteral("--bench"), qEnvironmentVariable("TARVO_BENCH_FILE"));
    if (benchPath.isEmpty()) benchPath = QStringLiteral("Var/Bench.ini");
    if (command == QLatin1String("reset-eut")) {
        QString error;
        if (!resetEutOfBench(benchPath, &error)) {
            std::fprintf(stderr, "tarvo-bench: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("set")) {
        // Counts the command too: "set TarvoHx75.form over-range" is three words. The check comes
        // before the bench file is touched.
        if (a->words.size() != 3) return usage("set needs KEY VALUE");
        QString error;
        if (!setBenchValue(benchPath, a->words[1], a->words[2], &error)) {
            std::fprintf(stderr, "tarvo-bench: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    QString error;
    // From here on the commands need a readable bench. An unknown command is noticed after this
    // read, so a bench file that fails to read is reported first, with exit code 1.
    const auto config = readBenchFile(benchPath, &error);
    if (!config) {
        std::fprintf(stderr, "tarvo-bench: %s\n", qPrintable(error));
        return 1;
    }
    const BenchModel m(*config);
    if (command == QLatin1String("model")) return model(m, *a);
    if (command == QLatin1String("level")) return level(m, *a);
    if (command == QLatin1String("readings")) return readings(m, benchPath);
    return usage("unknown command");
}
