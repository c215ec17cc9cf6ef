#pragma once
// Instrument control through driver programs, for one test application. The conducted, automotive and
// radiated copies are this one class with their differences as data (apptraits.h).
//
//   DriverLink& link = driverLink(App::Conducted);
//   link.setWindow(&conductedWindow);        // the main window and its run
//   store().GenDriverOk = link.linkGenerator();
//   link.setFreq(150.0f); link.setLevel(-10.0f); link.rfOn();
//
// Every failure of an instrument during a run ends in communicationError(): RF off (tried again while the
// generator does not confirm it), one message naming the driver and its reply, the run ended, the drivers
// told "EXIT". A fault that a resend cured is noted in the status line and the test's event log. A driver
// another program holds is never linked nor told "EXIT" (driverholds.h).

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "driverlink/apptraits.h"
#include "driverlink/clientbox.h"
#include "driverlink/driverholds.h"
#include "driverlink/driverreply.h"
#include "driverlink/hooks.h"
#include "driverlink/meterreading.h"
#include "driverlink/replies.h"
#include "driverlink/settling.h"
#include "driverlink/startline.h"
#include "platform/exchange/process.h"

namespace tarvo::driverlink {

// The meter groups as the applications use them.
enum class Meter {
    One,  // meter-1 boxes: conducted power meter, automotive field meter, radiated meter 1
    Two,  // meter-2 boxes: automotive power meter, radiated second power meter
};

// The instrument a window test is about.
enum class TestKind { Generator, Meter1, Meter2 };

class DriverLink {
public:
    DriverLink(App app, BoxSet& boxes);

    App app() const { return app_; }
    const AppTraits& traits() const { return traits_; }
    // The application's main window; a window that closes sets nullptr (the link then reports to no
    // window: settings empty, read-outs dropped).
    void setWindow(LinkWindow* window) {
        LinkWindow* next = window ? window : &nullWindow_;
        if (next != window_) readouts_ = {};
        window_ = next;
    }
    LinkWindow& window() const { return *window_; }
    BoxSet& boxes() { return boxes_; }

    // ---- links (1 linked, 0 not); the callers store the result in the link flag
    int linkGenerator();                                      // from the settings
    int linkMeter(Meter meter, const QString& driverName);    // from the settings; name as passed
    int linkGeneratorInstrument(const InstrumentView& inst);  // radiated window tests
    int linkMeterInstrument(const InstrumentView& inst);      // radiated window tests (meter 1)

    // ---- generator commands: each tells its caller whether the communication-error routine (or the
    //      automotive power limit) ended the run, so a step stops there
    Outcome setFreq(float mhz, bool force = false);  // second power meter: setFreq2
    Outcome setFreq2(float mhz);                     // radiated second power meter
    Outcome setLevel(float dbm);
    // The level of a step that has just asked the interlock itself (askInterlockAsLevel): it does not ask
    // again before it goes out, nor does the RF on that follows a level in the automotive copy while RF
    // is on already.
    Outcome setLevelInterlockAsked(float dbm);
    // The interlock question a level brings (asked before it, or in the automotive copy by the RF on after
    // it), for a level a step holds back until later (the next point's, kept for after its frequency and
    // then sent by setLevelInterlockAsked): an open interlock is told and holds the step as that level's
    // question would have (interlockReported() then says so).
    Outcome askInterlockAsLevel();
    float startLevel() const;    // conducted and automotive
    QString setSwitchOffTime();  // automotive and radiated field probes
    bool checkILok();            // true: the interlock is active (a failure: runEndings() moved on)
    // The interlock question overlapped with the settling (a calibration at the instruments' pace; off
    // unless a run sets it): each frequency, level and RF on of the generator pokes the question once it
    // has gone out (in place of the question a level asks before it), and so does a check that found the
    // interlock shut: a question is always out. The step's next checkILok() takes that answer instead of
    // asking again and waiting the prescribed time. The next setting takes it first, before its own answer
    // takes the driver's box, and goes out only with the interlock shut; an answer another command took
    // the box from is asked again. RF on always asks anew, and RF off forgets a question asked before it.
    void setInterlockOverlap(bool on);
    bool interlockOverlapped() const { return overlapInterlock_; }
    // A question asked after a setting waits for its answer to be taken.
    bool interlockAskedAhead() const { return interlockAskedAtMs_.has_value(); }
    // The last interlock question, level or RF on found the interlock open and told the operator.
    bool interlockReported() const;
    // The answer of a question asked before now says nothing of the interlock since (a reading may have
    // been taken across an opening after it): the next checkILok() asks anew.
    void forgetInterlockAnswer() { interlockAskedAtMs_.reset(); }
    // How many times RF went off (an RF off sent, whatever moved it: a pause, an interlock opening, an
    // end): a reading taken before one is no reading of the field after it.
    int rfOffs() const { return rfOffs_; }
    // How many frequencies went out to the generator: a point recorded since the last one is the point at
    // the frequency the generator holds.
    int frequencySends() const { return frequencySends_; }
    Outcome rfOn();
    Outcome rfOff();  // "OFF", then its status: unacknowledged is a failure
    // RF off that reaches the instrument whatever the link or the driver last sent: the driver's RF item
    // emptied first, so its "OFF" is a change the driver acts on (a freshly started driver's item reads "OFF"
    // while the generator may hold RF on).
    Outcome rfOffAnew();
    Outcome modOn();
    Outcome modOff();
    Outcome sendModulationWord(int index);  // the type procedures, index 1..12
    Outcome setModul(int resend);
    Outcome genClear();

    // RF is on at the generator as the link last switched it (and the generator confirmed).
    bool rfIsOn() const;

    // ---- settling (settling.h): a run sets its choice at its start; with the default every wait keeps
    //      its prescribed length
    void setSettling(const Settling& settling) { settle_.setSettling(settling); }
    const Settling& settling() const { return settle_.settling(); }
    // A run found its instruments slower than the settle time: the rest of the run waits `ms`.
    void lengthenSettleTime(int ms) { settle_.lengthen(ms); }
    // A wait a run makes itself after a setting (a fixed wait, the levelling timer's interval): the
    // prescribed length, or with the settling on confirmation what is left of the settle time since the
    // last confirmed setting.
    int settledWaitMs(int prescribedMs) const;
    int settledIntervalMs(int prescribedMs) const;
    void waitSettled(int prescribedMs);

    // How many times the communication-error routine was entered (or the power limit stopped a run):
    // a step that chains commands compares it before and after.
    int runEndings() const { return runEndings_; }

    // ---- meter readings, shown on the read-outs: failed() means the communication-error routine ran
    //      and ended the run; a reading the meter's driver refused is Refused when the run takes it
    //      (RunHooks::takesRefusedReading), else the meter's fault
    MeterReading powerMeterReading(bool wantForwardDbm = false);  // conducted (meter 1), automotive (meter 2)
    MeterReading fieldMeterReading();                             // automotive and radiated meter 1
    MeterReading powerMeter2Reading();                            // radiated second power meter
    // The same as floats (MeterReading::legacy: ReadFailed, OverRange, NoValue or the value), for the
    // callers not yet on the values.
    float readPowerMeter(bool wantForwardDbm = false) { return powerMeterReading(wantForwardDbm).legacy(); }
    float readFieldMeter() { return fieldMeterReading().legacy(); }
    float readPowerMeter2() { return powerMeter2Reading().legacy(); }
    // What the read-outs show now (lbFwdMeas, lbRevMeas, lbMonitorMeas), as the link last showed them;
    // forgotten with the window.
    const ShownReadouts& readouts() const { return readouts_; }

    // ---- checks and tests
    int chkDev();                     // generator device check -> GenDriverOk
    int chkMeterDriver(Meter meter);  // EXIT and relink -> the meter's flag
    QString testDriver(TestKind kind, const InstrumentView& inst);
    QString testDevice(TestKind kind, const InstrumentView& inst, bool show);
    QString checkChosenInstrument(const InstrumentView* inst, bool show);
    // The last link was refused because another program holds its driver (driverholds.h): the operator
    // has been told, and nothing was started or linked.
    bool linkRefusedInUse() const { return refusedInUse_; }
    // The first chosen instrument (generator, power meter, field meter) whose driver another program
    // holds now: "the driver "TarvoQ51" of "BENCH Q51" is in use by another program on this computer
    // (process 4242)", and that program (what frees the driver: inUseRemedyText); none when none.
    struct InstrumentInUse {
        QString text;
        DriverHolder holder;
    };
    std::optional<InstrumentInUse> chosenInstrumentInUse() const;

    // The driver process the link started last for a group of boxes (nullptr when it started none): a
    // caller whose use of a freshly started driver failed ends it, so none is left behind.
    exchange::StartedProcess* startedDriver(BoxGroup group);

    // ---- ending things
    void exitDrivers();
    // The exit of the application's window: endRunWithRfOff, then the drivers are told "EXIT". A
    // generator is never left radiating when the program goes.
    void exitWithRfOff();
    // The first half of an exit: a run that is on ends through its run hooks (abortForExit: RF off,
    // confirmed; on failure the communication-error path), and RF that is still on as far as the link
    // knows is switched off and confirmed too. The launcher's exit runs it for every application before
    // any driver hears "EXIT" (the applications share the launcher's client boxes).
    void endRunWithRfOff();
    // An exit is asked: a run that is on is held for the question (RunHooks::holdForExitQuestion: paused,
    // RF off), and stays paused when the exit is declined.
    void holdRunForExitQuestion();
    // The communication-error routine. The standard text (an empty message) is a fault of the generator:
    // the box adds the line of its driver and reply. A message of the caller's own is shown as given.
    void communicationError(const QString& title, const QString& message);
    bool inCommunicationError() const { return inErrorRoutine_; }
    // What the box of the failure that is ending the run said (the communication-error routine, the
    // power limit), while that end runs; empty otherwise. The test's report names it.
    const QString& failureEndingRun() const { return failureEndingRun_; }
    // An unattended plan ends the run it is running (one paused for the operator, who is not there), as
    // the operator's Abort ends it (RunHooks::abortForExit), saying why; while that end runs,
    // unattendedEnding() has the why (the test's report names the plan as who ended it).
    void endRunUnattended(const QString& why);
    const std::optional<QString>& unattendedEnding() const { return unattendedEnding_; }

    // Back to the link of a freshly started program: no window, nothing sent yet, no error routine.
    void reset();

    // The frequency last sent to the generator (the meters are told this one).
    float lastSentFrequency() const;
    // The level last sent to the generator, dBm as the run asked for it (the command carries it to the
    // tenth); none since the link was reset.
    std::optional<float> lastSentLevel() const { return lastSentLevel_; }
    // The frequency a meter's driver was last told ("FREQ f"), 0 when none since it was linked.
    float frequencyToldTo(Meter meter) const;

    // `text` with a line for each meter the run has read: its driver's name and its last reading
    // (readingLine). The boxes of a level the levelling could not take (out of range, the power limit)
    // name so the meters whose readings it followed.
    QString withReadings(const QString& text) const;

    // The automotive forward and reverse powers of the last reading (dBm with couplings; -199 missing).
    float autoFwdDbm() const { return autoFwdDbm_; }
    float autoRevDbm() const { return autoRevDbm_; }
    QString testDriverOf(const InstrumentView& inst);

private:
    struct LinkStep {
        QString box, item, topic;
    };
    struct Failure {
        bool commError = true;  // the communication-error routine, else a message box
        QString title;
        QString text;
    };
    // A fault of one driver, for the communication-error routine: its box names the driver and its reply.
    struct Fault {
        QString driver{};   // the driver's name (blanks around it do not count)
        QString title{};    // the box's title
        QString message{};  // "" for the standard text
        int err = 0;        // the exchange error met; 0 after a status that failed
        QString status{};   // the status that failed
    };
    struct LinkPlan {
        BoxGroup group = BoxGroup::Generator;
        QString folder;    // driver folder under the program folder
        QString pathName;  // the driver name as passed (program path, start-line model words)
        std::vector<LinkStep> steps;
        StartLineInput start;
        Failure missing, second;
        QString debugName;  // conducted: "CondLinkGenerator" ...
    };
    struct MeterRole {
        BoxGroup group;
        QString command, reading, status;
        DriverRecord record;
        QString folder;
        StartRule rule;
        bool isPowerMeter = false;
    };
    struct Transfer;

    // links
    int runLinkPlan(const LinkPlan& plan);
    int linkPlanSteps(const LinkPlan& plan);
    void refuseInUse(const QString& driver, const DriverHolder& holder);
    int linkOneBox(const QString& box, const QString& item, const QString& topic);
    bool startDriver(const LinkPlan& plan, const QString& program, const LinkStep& retry);
    void report(const LinkPlan& plan, const Failure& failure);
    LinkPlan generatorPlan(const QString& driverName, const QString& firstSuffix, const QString& otherSuffix) const;
    LinkPlan meterPlan(Meter meter, const QString& nameArg) const;
    MeterRole meterRole(Meter meter) const;
    qint16& meterFlag(Meter meter) const;

    // generator
    QString genName() const;
    void debugLine(const QString& line) const;
    int sendGen(const QString& box, const QString& text, bool yieldAfter = true);
    bool commandFailed(const QString& proc, int err);
    // The generator's fault: the communication-error routine, titled with its driver's name, with the
    // driver's reply.
    void generatorFault(int err = 0, const QString& status = {});
    Transfer generatorTransfer(const QString& box) const;
    bool attemptTransfer(Transfer& t, QString& debug, const Transfer* other, bool withMeterCount);
    // The run is on and not paused: the frequency and level sent hand it its next step.
    bool runStepsOn() const;
    void handStepBack(bool afterLevel);
    bool meterTakesFrequency(Meter meter, bool second) const;
    void sendFrequency(float mhz, bool force, bool second);
    void sendLevel(float dbm, bool interlockAsked = false);
    // The question before a level (none when the step has asked it already): true when the interlock
    // holds the level back (told, the step handed back).
    bool interlockHoldsLevelBack(bool askedAlready);
    // A level the interlock found open is held back: the step handed back (its next tick stops it).
    bool levelHeldBack(bool interlockOpen);
    void switchRfOn();
    void switchRfOff();
    void sendModWord(int index);
    void sendModul(int resend);
    // Runs a command and tells whether the run ended meanwhile.
    template <class Command>
    Outcome watched(Command&& command) {
        const int before = runEndings_;
        command();
        return runEndings_ != before ? Outcome::RunEnded : Outcome::Done;
    }
    void stopAtPowerLimit();
    void reportInterlock(const QString& statusText, const QString& message, bool fromRfOn);
    // The question poked after a setting while overlapped (false: the run ended on it).
    bool askInterlockAhead();
    // The interlock asked (or the answer of a question asked ahead taken); true when open (told, RF off
    // first). checkILok() is this, with a new question out after a shut answer while overlapped.
    bool askInterlock();
    // Overlapped, before a setting overwrites the driver's answer box: the answer of the question asked
    // after the last setting is taken now, and an interlock found open (now, or told before and found shut
    // by no question since) holds the setting back. True when it does.
    bool interlockHoldsSettingBack();
    int interlockAnswer(ClientBox& cmd, std::optional<qint64> askedAheadAtMs);
    void interlockQuestionFailed(const QString& debug, int err);
    void setRfButton(bool on);
    void switchModulation(bool on);
    void send1HzPulse();
    qint16& rfState() const;
    qint16& interlockTripped() const;

    // meters
    // Relinks and checks the meter when its flag is clear, then tells it the frequency in use. A result
    // when the reading must end there.
    std::optional<float> prepareReading(Meter meter, const QString& readingCommand);
    std::optional<float> tellMeterFrequency(Meter meter, const QString& readingCommand);
    // The meter's fault: the communication-error routine, titled with its driver's name, with its reply.
    void meterFault(Meter meter, int err = 0, const QString& status = {});
    // 0, an exchange error, or CutByExit when the drivers were told "EXIT" while it yielded.
    static constexpr int CutByExit = -1;
    int readOnce(Meter meter, const QString& command);
    float failReading(Meter meter, const QString& statusText);
    float refuseReading(Meter meter, const QString& statusText);
    float exchangeFailure(Meter meter, int err);
    // A reading that ended before a value (ReadFailed, ReadRefused with the refusal's status ...).
    MeterReading endedReading(float result) const;
    // The meter's name for its boxes: its instrument's, else its driver's.
    QString meterName(Meter meter) const;
    MeterReading named(Meter meter, MeterReading reading) const;
    MeterReading conductedPowerReading(bool wantForwardDbm);
    enum class ReadoutRole { Forward, Monitor };
    MeterReading overRangeReading(const QString& reply, ReadoutRole shownOn);
    MeterReading radiatedPowerMeter2Reading();
    std::optional<float> exchangeReading(Meter meter, const QString& command);
    double channelWatts(const QString& text, bool radiatedMock);
    double pmAttFactor() const;
    MeterReading automotivePowerReading();
    MeterReading fieldReading(const FieldReply& reply, bool radiated);
    MeterReading automotiveFieldReading();
    MeterReading radiatedMeter1Reading();
    MeterReading radiatedPowerReading(double fwdPeak, double revPeak, bool twoChannel, bool forwardRead);
    // The read-outs of a reading: each shows its Readout (the label, and its table-making box).
    void show(const MeterReading& reading);
    void showForward(const Readout& readout);
    void showReverse(const Readout& readout);
    void showMonitor(const Readout& readout);

    // faults
    void driverFault(const Fault& fault);
    void errorRoutine(const QString& title, const QString& message, const Fault* fault);
    DriverReply driverReply(const QString& driver, int err = 0, const QString& status = {}) const;
    void noteCuredResend(const QString& driver, const DriverReply& fault);
    void switchRfOffForTheBox();
    void switchModulationOffForTheBox();

    // "EXIT" poked through `box`, unless another program holds the driver it is linked to (that driver
    // drives the other program's bench): 0, or the poke's exchange error (ErrNoChannel when not poked).
    int tellExit(ClientBox& box);

    // checks
    int relinkFor(TestKind kind, const InstrumentView& inst);
    qint16& testFlag(TestKind kind) const;
    static QString commandBoxOf(TestKind kind);
    QString deviceTestPassed(TestKind kind, const InstrumentView& inst, QString report, bool show);
    std::optional<TestKind> kindOf(const InstrumentView& inst) const;

    App app_;
    const AppTraits& traits_;
    BoxSet& boxes_;
    LinkWindow nullWindow_;
    LinkWindow* window_ = &nullWindow_;
    int lastModIndex_ = 0;
    float lastModDepth_ = 0;
    bool haveSentFreq_ = false;
    float lastSentFreq_ = 0;
    std::optional<float> lastSentLevel_;
    std::array<float, 3> frequencyTold_{};  // by BoxGroup: the meter's last "FREQ f" (0: none)
    // By BoxGroup: the line of the meter's last reading since the drivers were last told "EXIT" ("": none).
    std::array<QString, 3> lastReadings_{};
    // Notes the reading in MeterReplyText as the meter's.
    void noteReading(Meter meter);
    bool generatorAcknowledged();
    // One event pass after a poke. The window or the program may close in it, or another handler's
    // failure end the run: either tells the drivers "EXIT". Then the exchange that yielded stops
    // there, asks nothing more of the gone drivers and reports nothing (RF went off before "EXIT");
    // false, and its caller sees the run ended.
    bool passEvents();
    int exitsTold_ = 0;          // how many times the drivers were told "EXIT"
    bool toldExit_ = false;      // the drivers were told "EXIT" and none was linked since: no error routine
    bool refusedInUse_ = false;  // the last link's driver is held by another program
    QString refusedStatus_;      // the status of the last reading a meter's driver refused
    bool inErrorRoutine_ = false;
    QString failureEndingRun_;
    std::optional<QString> unattendedEnding_;
    bool switchingRfOn_ = false;  // an RF on is under way
    bool overlapInterlock_ = false;
    int rfOffs_ = 0;                            // RF offs sent (rfOffs())
    int frequencySends_ = 0;                    // frequencies sent (frequencySends())
    std::optional<qint64> interlockAskedAtMs_;  // the question poked ahead, its answer not yet taken
    bool rfOffUnconfirmed_ = false;             // the last RF off inside the error routine was not acknowledged
    // The generator's last device check did not get through to its instrument, and the generator has
    // confirmed nothing since (no RF on has been sent either): its RF cannot be on through this link.
    bool generatorUnreached_ = false;
    int runEndings_ = 0;
    std::array<exchange::StartedProcess, 3> started_;  // by BoxGroup
    float autoFwdDbm_ = -199;
    float autoRevDbm_ = -199;
    ShownReadouts readouts_;

    // settling (linksettling.cpp)
    SettleClock settle_;
    bool generatorConfirms() const;
    // A setting went out: confirmed by its driver, or not (a wait after it is then prescribed).
    void noteSetting(bool confirmed);
    // A wait the link makes after a setting.
    void settleWait(int prescribedMs);
    // The wait after a generator setting the exchange pokes without a status: with the settling on
    // confirmation the driver's status is asked, and a confirmed setting waits what is left of the
    // settle time; else (or unconfirmed) the prescribed wait.
    void settleAfterPoke(int prescribedMs);
};

// The driver program `name` in a driver folder ("Generators", "Power Meters", "Field Meters") of the
// program folder: the program file itself, or one named with ".exe"; folder and file are found without
// regard to case. "" when there is none, or when the name holds a path separator or is "." or "..".
QString findDriverProgram(const QString& programFolder, const QString& driverFolder, const QString& name);

// The driver link of each application in the running program (all on the launcher's client boxes).
DriverLink& driverLink(App app);

// The driver links, their client boxes and the link services back to a freshly started program's (the
// reset resetProcessState() runs once any of them has been used).
void resetDriverLinks();
// Registers resetDriverLinks with resetProcessState (the accessors do it on first use).
void registerDriverLinkReset();

}  // namespace tarvo::driverlink
