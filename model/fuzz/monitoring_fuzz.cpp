// EUT monitoring files (<settings>.monitoring): any bytes. What the reader takes is a record the program
// can use and write: every name plain (no control character, no "(" or ")", no blank at its ends, within
// its length, unique among the channels), a driver and a model plain file names, every number finite
// and in its range; written by the program it reads back as the same record, line for line. What it
// refuses leaves monitoring off and says which line of which file, on one line.
#include "fuzzfolder.h"
#include "model/eutmonitoring.h"

#include <cmath>
#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

bool noControl(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

bool plain(const QString& text) {
    return noControl(text) && !text.contains(QLatin1Char('(')) && !text.contains(QLatin1Char(')')) &&
           text == text.trimmed();
}

bool plainFileName(const QString& name) {
    return !name.isEmpty() && noControl(name) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") && name != QLatin1String("..");
}

void requireUsable(const EutMonitoring& m) {
    require(!eutMonitoringProblem(m));
    require(m.channels.size() <= std::size_t(EutMonitoring::MostChannels));
    for (const double v : {m.searchStepDb, m.fineStepDb, m.floorDb}) require(std::isfinite(v));
    require(m.fineStepDb <= m.searchStepDb);
    for (std::size_t i = 0; i < m.channels.size(); ++i) {
        const MonitorChannel& c = m.channels[i];
        require(!c.name.isEmpty() && c.name.size() <= MonitorChannel::MostNameChars && plain(c.name));
        for (std::size_t j = 0; j < i; ++j) require(m.channels[j].name.compare(c.name, Qt::CaseInsensitive) != 0);
        require(c.unit.size() <= MonitorChannel::MostUnitChars && plain(c.unit));
        require(std::isfinite(c.low) && std::isfinite(c.high));
        if (c.kind == ChannelKind::Instrument) require(plainFileName(c.driver) && plainFileName(c.model));
        if (c.kind == ChannelKind::Command) {
            require(!c.program.trimmed().isEmpty() && noControl(c.program));
            for (const QString& argument : c.arguments) require(noControl(argument));
        }
        if (c.criterion == Criterion::Window) require(c.low <= c.high);
        if (!c.hasValue()) require(c.criterion == Criterion::None);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const QByteArray valid = [] {
        EutMonitoring m;
        m.onNogo = OnNogo::ThresholdSearch;
        m.duringDwellEveryMs = 200;
        MonitorChannel supply;
        supply.name = QStringLiteral("Supply current");
        supply.kind = ChannelKind::Instrument;
        supply.driver = QStringLiteral("TarvoScpiMeter");
        supply.model = QStringLiteral("GenericScpiMultimeter.scpi");
        supply.criterion = Criterion::Window;
        supply.low = 0.1;
        supply.high = 0.5;
        supply.unit = QStringLiteral("A");
        MonitorChannel check;
        check.name = QStringLiteral("Check");
        check.kind = ChannelKind::Command;
        check.program = QStringLiteral("/opt/lab/eutcheck");
        check.arguments = {QStringLiteral("--port"), QStringLiteral(" 2 ")};
        check.criterion = Criterion::Above;
        check.low = 11;
        check.unit = QStringLiteral("V");
        MonitorChannel op;
        op.name = QStringLiteral("Operator");
        m.channels = {supply, check, op};
        QByteArray bytes;
        for (const QString& line : eutMonitoringLines(m)) bytes += line.toUtf8() + "\r\n";
        return bytes;
    }();
    const QByteArray file = fuzzing::recordInput(valid, data, size);
    const QString path = folder.put(QStringLiteral("Var/Fuzz.tst.monitoring"), file);
    const MonitoringRead read = readEutMonitoring(path);
    if (!read.problem.isEmpty()) {
        // refused: monitoring off, the reason on one line naming the file
        require(read.monitoring == EutMonitoring{});
        require(!read.problem.contains(QLatin1Char('\n')) && !read.problem.contains(QLatin1Char('\r')));
        require(read.problem.startsWith(path));
        require(read.problem == parseEutMonitoring(file, path).problem);
        return 0;
    }
    const EutMonitoring& m = read.monitoring;
    requireUsable(m);
    // written by the program, read back: the same record; its lines written again: the same lines
    const QString again = folder.path() + QStringLiteral("/Var/Again.tst.monitoring");
    require(writeEutMonitoring(again, m));
    const MonitoringRead back = readEutMonitoring(again);
    require(back.problem.isEmpty());
    require(back.monitoring == m);
    require(eutMonitoringLines(back.monitoring) == eutMonitoringLines(m));
    for (const MonitorChannel& c : m.channels) {
        (void)criterionText(c);
        (void)valueIsGo(c, c.low);
    }
    return 0;
}
