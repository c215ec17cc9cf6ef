// Linking a group of client boxes to a driver, and starting the driver when nobody answers.
#include "driverlink/driverlink_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "driverlink/driverholds.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/process.h"

namespace tarvo::driverlink {

namespace {

// Only trailing blanks go from the name: "GEN1  " with "|FORM1" gives "GEN1|FORM1", while a
// leading blank stays in the topic.
QString topicOf(const QString& driverName, const QString& suffix) { return trimRight(driverName) + suffix; }

// An entry of `folder` named `name` without regard to case: exact spelling first, else the first match
// in byte order.
QString findEntry(const QString& folder, const QString& name, bool wantDir) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    // An exact name of the wrong kind, such as a file where a folder is wanted, does not end the
    // search; the scan below still looks for a match of the right kind.
    const QFileInfo exact(dir.filePath(name));
    if (exact.exists() && (wantDir ? exact.isDir() : exact.isFile())) return exact.filePath();
    QStringList entries =
        dir.entryList((wantDir ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // Sorted again by plain character value, which is independent of locale: where both "GEN1" and
    // "Gen1" exist and neither is the exact spelling, "GEN1" wins because capitals sort before
    // small letters.
    std::sort(entries.begin(), entries.end());
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

}  // namespace

// Looks the driver up in two steps, folder and then file, each without regard to case. The name
// has to be a single path component: separators, "." and ".." are turned down so that it cannot
// lead out of the folder. An empty result means not found, and linkPlanSteps reports it as the
// plan's missing failure.
QString findDriverProgram(const QString& programFolder, const QString& subFolder, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    const QString folder = findEntry(programFolder, subFolder, true);
    if (folder.isEmpty()) return {};
    QString program = findEntry(folder, name, false);
    // The name as given goes first, so a file "gen1" is taken before "gen1.exe".
    if (program.isEmpty()) program = findEntry(folder, name + QStringLiteral(".exe"), false);
    return program;
}

QString trimRight(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace()) --end;
    return s.left(end);
}

// Makes one link attempt and returns its error number, 0 when linked. The old link is dropped
// before topic and item change, and the mode is set last because that is the step whose result
// tells whether a driver answered for the new pair.
int DriverLink::linkOneBox(const QString& boxName, const QString& item, const QString& topic) {
    toldExit_ = false;  // a driver linked again: its failures are faults again
    ClientBox& box = boxes_.box(boxName);
    box.setLinkMode(LinkNone);
    box.setLinkTopic(topic);
    box.setLinkItem(item);
    // A stored mode of 0 counts as not chosen and gives a manual link.
    const int mode = store().DdeLinkMode != 0 ? store().DdeLinkMode : LinkManual;
    return box.setLinkMode(mode);
}

// A communication error goes to the driver fault routine, which gets only the title, so plans of
// that kind leave the text empty. Other failures just show a message box.
void DriverLink::report(const LinkPlan& plan, const Failure& failure) {
    if (failure.commError)
        driverFault({.driver = plan.pathName, .title = failure.title, .err = exchange::ErrNoServer});
    else
        services().msgBox(failure.text, vbCritical, failure.title);
}

// Starts the program and keeps trying to link the box of `retry` until it answers. True means that
// this step is already linked, so the caller goes on to the next one; false covers no switches, a
// failed start and a driver that never answered.
bool DriverLink::startDriver(const LinkPlan& plan, const QString& program, const LinkStep& retry) {
    const std::optional<QString> switches = startSwitches(plan.start);
    if (!switches) return false;  // the rules start nothing for this name
    exchange::StartedProcess process;
    if (!services().startProgram(program, startArguments(*switches, services().ownArguments()), &process)) return false;
    // Give the new driver time to open its window, but stop as soon as it has gone.
    QElapsedTimer waited;
    waited.start();
    // Each pass is a real link attempt, so success is noticed within about one 15 ms pause of the
    // driver being ready. A timeout of 0 makes no attempt here.
    while (waited.elapsed() < services().driverStartTimeoutMs) {
        const int err = linkOneBox(retry.box, retry.item, retry.topic);
        if (err == 0) {
            // The process is kept by box group from here on, so a later step that fails in
            // linkPlanSteps does not end it.
            started_[static_cast<size_t>(plan.group)] = std::move(process);
            return true;
        }
        // Only "no server" is worth waiting on; another error means that waiting will not help.
        // Without a valid process there is nothing to ask whether it is alive, so the loop then
        // runs to the timeout.
        if (err != exchange::ErrNoServer || (process.isValid() && !process.isAlive())) break;
        QThread::msleep(15);
    }
    // A driver started here that never came up is not left behind (holding its port).
    if (process.isValid()) process.end();
    return false;
}

// Returns 1 when every step linked, else 0. Since a refusal also gives 0, refusedInUse_ tells the
// two apart and is cleared at the start of each run.
int DriverLink::runLinkPlan(const LinkPlan& plan) {
    // A driver another program holds is never linked (it drives that program's bench): told, nothing
    // started. A hold this link takes goes again when the link fails.
    const QString driver = trimRight(plan.pathName).trimmed();
    refusedInUse_ = false;
    // Has to be asked before holdDriver, after which a hold just taken would look like an earlier
    // one. A hold from before survives a failed link here.
    const bool heldBefore = holdsDriver(driver);
    if (const std::optional<DriverHolder> other = holdDriver(driver, app_)) {
        refuseInUse(driver, *other);
        return 0;
    }
    const int linked = linkPlanSteps(plan);
    if (linked == 0 && !heldBefore) letGoOfDriver(driver);
    return linked;
}

// The text from inUseText must hold at least one character, since its first is replaced by a
// capital to open the sentence.
void DriverLink::refuseInUse(const QString& driver, const DriverHolder& holder) {
    refusedInUse_ = true;
    QString text = inUseText(driver, holder);
    text[0] = text[0].toUpper();
    services().msgBox(text + QStringLiteral(".\r\n") + inUseRemedyText(holder), vbExclamation, QString());
}

// Links the boxes in plan order and stops at the first that fails. The driver is started at most
// once per plan, at the first box that finds no server; boxes linked before a failure are not
// unlinked here.
int DriverLink::linkPlanSteps(const LinkPlan& plan) {
    // With 0 stored, tellMeterFrequency finds a difference from any positive frequency and sends
    // it again before a plain "GETVALUE".
    frequencyTold_[static_cast<size_t>(plan.group)] = 0;  // a driver linked anew has been told nothing
    services().yield();
    bool startTried = false;
    for (const LinkStep& step : plan.steps) {
        int err = linkOneBox(step.box, step.item, step.topic);
        if (err == 0) continue;
        // Errors other than "no server" end the plan without a report from here, and no program is
        // started for them.
        if (err != exchange::ErrNoServer) return 0;
        if (!startTried) {
            // Stays set for the remaining steps: if the first box started the driver and the third
            // finds no server, the plan goes straight to its second failure.
            startTried = true;
            const QString program =
                findDriverProgram(services().programFolder(), plan.folder, trimRight(plan.pathName));
            if (program.isEmpty()) {
                report(plan, plan.missing);
                return 0;
            }
            if (startDriver(plan, program, step)) continue;
            // One last attempt, which also covers the cases where startDriver had nothing to start
            // or could not start it.
            err = linkOneBox(step.box, step.item, step.topic);
            if (err == 0) continue;
            if (err != exchange::ErrNoServer) return 0;
        }
        // The started driver does not answer either.
        if (!plan.debugName.isEmpty()) debugLine(plan.debugName + QStringLiteral(": Err=") + QString::number(err));
        report(plan, plan.second);
        return 0;
    }
    return 1;
}

// Fills in what both generator links share. The first box gets its own topic suffix and the others
// the second one; bus settings and failure texts are left to the caller.
DriverLink::LinkPlan DriverLink::generatorPlan(const QString& driverName, const QString& firstSuffix,
                                               const QString& otherSuffix) const {
    LinkPlan plan;
    plan.group = BoxGroup::Generator;
    plan.folder = QStringLiteral("Generators");
    plan.pathName = driverName;
    const auto& specs = boxes_.groupSpecs(BoxGroup::Generator);
    for (size_t i = 0; i < specs.size(); ++i)
        plan.steps.push_back({QString::fromLatin1(specs[i].box), itemFor(specs[i], app_),
                              topicOf(driverName, i == 0 ? firstSuffix : otherSuffix)});
    plan.start.rule = app_ == App::Radiated ? StartRule::RadGenerator : StartRule::Generator;
    plan.start.driverName = driverName;
    return plan;
}

int DriverLink::linkGenerator() {
    const LinkSettings s = window_->settings();
    const QString& name = s.generator.driverName;
    LinkPlan plan = generatorPlan(name, QStringLiteral("|FORM1"), traits_.otherTopicSuffix);
    plan.start.busType = s.generator.busType;
    plan.start.comPort = s.generator.comPort;
    plan.start.busAddress = s.generator.busAddress;
    plan.missing = {true, name, {}};
    plan.second = {true, name, {}};
    if (traits_.debugLines) plan.debugName = traits_.prefix + QStringLiteral("LinkGenerator");
    return runLinkPlan(plan);
}

// Links a generator picked as an instrument rather than the one in the settings. Its failures are
// message boxes, so they do not pass through the driver fault routine.
int DriverLink::linkGeneratorInstrument(const InstrumentView& inst) {
    LinkPlan plan = generatorPlan(inst.fileName, QStringLiteral("|Form1"), QStringLiteral("|Form1"));
    plan.start.busType = inst.busType;
    plan.start.comPort = inst.comPort;
    plan.start.busAddress = inst.busAddress;
    plan.missing = {false, inst.fileName, QStringLiteral("DDE Driver not found\r")};
    plan.second = {false, inst.instrName, QStringLiteral("DDE Driver does not answer\r")};
    return runLinkPlan(plan);
}

// Gathers what depends on application and meter number: boxes, program folder, start rule and
// settings record. Meter one is a field meter in the automotive application, always a power meter
// in the conducted one, and follows meter1IsPowerMeter in the radiated one.
DriverLink::MeterRole DriverLink::meterRole(Meter meter) const {
    const LinkSettings s = window_->settings();
    MeterRole r;
    r.group = meter == Meter::One ? BoxGroup::Meter1 : BoxGroup::Meter2;
    r.command = meter == Meter::One ? QStringLiteral("TxtPMExpander") : QStringLiteral("TxtPM2Expander");
    r.reading = meter == Meter::One ? QStringLiteral("TxTPmlev") : QStringLiteral("TxTPM2lev");
    r.status = meter == Meter::One ? QStringLiteral("TxtPMOk") : QStringLiteral("TxtPM2Ok");
    r.record = meter == Meter::One ? s.meter1 : s.meter2;
    switch (app_) {
        case App::Conducted:
            r.folder = QStringLiteral("Power Meters");
            r.rule = StartRule::CondPowerMeter;
            r.isPowerMeter = true;
            break;
        case App::Automotive:
            r.isPowerMeter = meter == Meter::Two;
            r.folder = r.isPowerMeter ? QStringLiteral("Power Meters") : QStringLiteral("Field Meters");
            r.rule = r.isPowerMeter ? StartRule::AutoPowerMeter : StartRule::AutoFieldMeter;
            break;
        case App::Radiated:
            r.isPowerMeter = meter == Meter::Two || s.meter1IsPowerMeter;
            r.folder = r.isPowerMeter ? QStringLiteral("Power Meters") : QStringLiteral("Field Meters");
            r.rule = meter == Meter::One ? StartRule::RadMeter : StartRule::RadPowerMeter2;
            break;
    }
    return r;
}

// Returns a reference into the global store, so assigning to the result changes the driver's flag
// itself. In the conducted application both meters share one flag.
qint16& DriverLink::meterFlag(Meter meter) const {
    GlobalStore& g = store();
    switch (app_) {
        case App::Conducted: return g.PmDriverOk;
        case App::Automotive: return meter == Meter::One ? g.MeterDriverOk : g.PmDriverOk;
        case App::Radiated: return meter == Meter::One ? g.MeterDriverOk : g.Pm2DriverOk;
    }
    return g.PmDriverOk;
}

// The command box comes first, so it is the one that normally finds the driver absent and has it
// started. The program is looked up by `nameArg`, while the reading boxes take their topic from
// the settings.
DriverLink::LinkPlan DriverLink::meterPlan(Meter meter, const QString& nameArg) const {
    const LinkSettings s = window_->settings();
    const MeterRole role = meterRole(meter);
    const QString suffix = app_ == App::Radiated ? QStringLiteral("|Form1") : QStringLiteral("|FORM1");
    // The radiated links name the first topic after the name given; the others after the settings.
    const QString firstTopic = topicOf(app_ == App::Radiated ? nameArg : role.record.driverName, suffix);
    // With "PMB" given and "PMA" in the settings, a radiated plan links the command box to
    // "PMB|Form1" and the other boxes to "PMA|Form1".
    const QString boxTopic = topicOf(role.record.driverName, suffix);
    LinkPlan plan;
    plan.group = role.group;
    plan.folder = role.folder;
    plan.pathName = nameArg;
    plan.steps.push_back({role.command, QStringLiteral("TxtExpander"), firstTopic});
    for (const BoxSpec& spec : boxes_.groupSpecs(role.group))
        plan.steps.push_back({QString::fromLatin1(spec.box), itemFor(spec, app_), boxTopic});
    plan.start = {role.rule,
                  nameArg,
                  role.record.busType,
                  role.record.comPort,
                  role.record.busAddress,
                  s.selPowerMeter.serialNumbers};
    plan.missing = {true, nameArg, {}};
    plan.second = {true, nameArg, {}};
    // The radiated meters replace the default second failure: meter one keeps the fault routine
    // but is titled by instrument name, meter two gets a message box.
    if (app_ == App::Radiated && meter == Meter::One) plan.second = {true, role.record.instrName, {}};
    if (app_ == App::Radiated && meter == Meter::Two)
        plan.second = {false, role.record.instrName, QStringLiteral("DDE Driver does not respond\r")};
    if (traits_.debugLines) plan.debugName = traits_.prefix + QStringLiteral("LinkPowerMeter");
    return plan;
}

int DriverLink::linkMeter(Meter meter, const QString& driverName) { return runLinkPlan(meterPlan(meter, driverName)); }

// Links an instrument through the boxes of meter one, whatever its kind. Unlike meterPlan, every
// box here takes the same topic, built from the instrument's file name.
int DriverLink::linkMeterInstrument(const InstrumentView& inst) {
    const LinkSettings s = window_->settings();
    // Case is ignored but blanks are not, and any other type text is looked for under "Field
    // Meters".
    const bool power = inst.instrType.toLower() == QLatin1String("power meter");
    const QString topic = topicOf(inst.fileName, QStringLiteral("|Form1"));
    LinkPlan plan;
    plan.group = BoxGroup::Meter1;
    plan.folder = power ? QStringLiteral("Power Meters") : QStringLiteral("Field Meters");
    plan.pathName = inst.fileName;
    plan.steps.push_back({QStringLiteral("TxtPMExpander"), QStringLiteral("TxtExpander"), topic});
    for (const BoxSpec& spec : boxes_.groupSpecs(BoxGroup::Meter1))
        plan.steps.push_back({QString::fromLatin1(spec.box), itemFor(spec, app_), topic});
    // Bus data comes from the instrument, but the serial numbers come from the power meter
    // selected in the settings.
    plan.start = {StartRule::RadMeterInstrument, inst.fileName, inst.busType, inst.comPort, inst.busAddress,
                  s.selPowerMeter.serialNumbers};
    plan.missing = {false, inst.instrName, QStringLiteral("DDE Driver not found\r")};
    plan.second = {false, inst.instrName, QStringLiteral("DDE Driver does not respond\r")};
    return runLinkPlan(plan);
}

}  // namespace tarvo::driverlink
