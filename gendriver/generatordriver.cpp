/*
 * Turns texts written into the items into generator commands and puts the answers back into the
 * items. A change enters through itemChanged or itemDoubleClicked, runHandler picks the handler,
 * and the handler reads its item, checks or converts the text and calls CommandSet, or ScanUpload
 * for scan tables. The flag handling_ is shared by the entry points: while it is set, item changes
 * made by the driver itself start no further handler. start() comes first and either shows help,
 * gives the capability reply or switches RF off before setting the depth.
 */
#include "gendriver/generatordriver.h"

#include "gendriver/valuetext.h"

#include <cmath>

namespace tarvo::gendriver {

namespace {

struct ModulationWord {
    const char* word;
    int type;
    // When set, the word also makes modTypeChanged write PulseYes into the Expander item.
    bool pulseAnswer;
};

// Words may share a type: INT and INT1KHZ are both 1. EXT has type 0, so 0 is a valid result and
// an unknown word needs a negative one. PULSE is type 5 but gives no pulse answer.
const ModulationWord ModulationWords[] = {
    {"INT", 1, false},     {"INT1KHZ", 1, false}, {"INT400HZ", 2, false}, {"INT50HZ", 3, false}, {"INT2HZ", 4, false},
    {"PULSE", 5, false},   {"1HZPULSE", 6, true}, {"200PLS8", 7, true},   {"100PLS2", 8, true},  {"100PLS24", 9, true},
    {"217PLS8", 10, true}, {"1KPLS2", 11, true},  {"EXT", 0, false},
};

// The comparison is exact, so callers pass the upper-cased, trimmed text that word() gives. The
// pointer leads into the constant table and stays valid.
const ModulationWord* findModulation(const QString& word) {
    for (const ModulationWord& m : ModulationWords) {
        if (word == QLatin1String(m.word)) return &m;
    }
    return nullptr;
}

// Fixed answers of the interpreter that need no generator traffic.
struct FixedAnswer {
    const char* word;
    const char* answer;
};
const FixedAnswer FixedAnswers[] = {
    {"PULSE", "PULSE YES"},
    {"1HZPULSE", "1HZPULSE YES"},
    {"MOD400", "MOD400 YES"},
    {"REL", "1.4"},
};

const QString PulseYes = QStringLiteral("1HZPULSE YES");
// Length limit of the identity text, counted after the four characters that identityText skips.
constexpr int IdentityChars = 15;

}  // namespace

int modulationTypeFor(const QString& word) {
    const ModulationWord* m = findModulation(word);
    return m ? m->type : -1;
}

bool answersPulseCapability(const QString& word) {
    const ModulationWord* m = findModulation(word);
    return m && m->pulseAnswer;
}

// The members are built in the order the class declares them, and that order matters: bus_ takes
// its devices from parts_, commands_ refers to bus_, and scanUpload_ refers to commands_. The
// items, ui and timing pointers are dereferenced here, so they must be set. The driver deletes
// none of the parts, and the model is held by reference, so all of them must outlive it.
GeneratorDriver::GeneratorDriver(const GenModel& model, const StartOptions& options, Parts parts)
    : model_(model),
      options_(options),
      parts_(std::move(parts)),
      bus_(model, options.bus, options.comPort, parts_.serial, parts_.usb,
           BusLayer::Hooks{
               [this] { return parts_.items->text(Item::Text1) == QLatin1String("F"); },
               [this](const QString& text) { parts_.items->setText(Item::Status, text); },
               [this](const QString& text) { parts_.ui->showBox(text, QString(), BoxIcon::Plain); },
               parts_.serialPath,
           }),
      commands_(model, bus_, *parts_.items, *parts_.timing),
      scanUpload_(commands_, *parts_.ui, options.scanAddressPrefix) {}

void GeneratorDriver::start() {
    // Set before any item is written, because a store that reports its changes would otherwise
    // call back into itemChanged.
    handling_ = true;
    switch (options_.action) {
        case StartAction::Help:
            parts_.ui->showBox(helpLines().join(QLatin1Char('\n')), model_.helpTitle, BoxIcon::Information);
            break;
        case StartAction::Info: parts_.items->setText(Item::Expander, model_.capabilityReply); break;
        case StartAction::Run:
            if (options_.busAccepted) {
                startUpWithRfOff();
            } else {
                // No usable bus was named: nothing is sent, and the failure shows in the status.
                commands_.setAnswer(errorText(status::SerialOpenFailed), status::SerialOpenFailed);
            }
            break;
    }
    handling_ = false;
}

// The start-up depth goes out with RF off: a generator found with RF on (its last driver killed with the
// test program, as a power cut of the PC leaves a powered generator) switches it off first, and one that
// takes no RF off is set nothing (the failure stays in the items).
void GeneratorDriver::startUpWithRfOff() {
    commands_.rfOff();
    // The outcome of rfOff is read back from the Ok item as text; anything but the Ok code ends
    // the start-up here.
    if (parts_.items->text(Item::Ok) != QString::number(status::Ok)) return;
    commands_.sendCommand("#SMDE 80*", "MDE=OK", "MDE=SERR");
}

void GeneratorDriver::itemChanged(Item item) {
    if (handling_) return;
    // With the link inactive only Text1 and an EXIT in the Expander item get through.
    if (!options_.linkActive && item != Item::Text1 && !isExitCommand(item)) return;
    runHandler(item);
}

// "EXIT" is honoured even while the items are inactive, so the test program can always end
// a driver it started, whatever its command line said.
bool GeneratorDriver::isExitCommand(Item item) const {
    return item == Item::Expander && word(Item::Expander) == QLatin1String("EXIT");
}

void GeneratorDriver::itemDoubleClicked(Item item) {
    if (handling_ || item == Item::Ok || item == Item::Status || item == Item::Text1) return;
    runHandler(item);
}

// Callers test handling_ first; this method sets it for the length of one handler and clears it
// afterwards.
void GeneratorDriver::runHandler(Item item) {
    handling_ = true;
    switch (item) {
        case Item::Freq: frequencyChanged(); break;
        case Item::Level: levelChanged(); break;
        case Item::ModPer: modDepthChanged(); break;
        case Item::IntExt: modTypeChanged(); break;
        case Item::ModOnOff: modOnOffChanged(); break;
        case Item::RFOffOn: rfChanged(); break;
        case Item::Text1: keepOpenChanged(); break;
        case Item::Expander: interpret(); break;
        case Item::Ok:
        case Item::Status: break;
    }
    handling_ = false;
}

QString GeneratorDriver::word(Item item) const { return parts_.items->text(item).toUpper().trimmed(); }

void GeneratorDriver::frequencyChanged() {
    const float mhz = float(readNumber(commaToPoint(parts_.items->text(Item::Freq))));
    commands_.setFrequency(mhz);
}

// A level that is no number, or that lies above what the generator model can give, never
// reaches the instrument (read as a number it would go out as 0 dBm, or as a level the model
// refuses): it is refused as a command the generator never acknowledged, and nothing is sent.
void GeneratorDriver::levelChanged() {
    const std::optional<double> level = numberOnly(commaToPoint(parts_.items->text(Item::Level)));
    // The narrowing can turn a finite double into infinity, as with 1e39, so the finite test below
    // looks at the float. It also stops minus infinity, which the comparison with the maximum
    // would let through. With a maximum of 10, the text "10" is sent and "10.5" is refused.
    const float dbm = level ? float(*level) : 0.0f;
    if (!level || !std::isfinite(dbm) || dbm > model_.maxLevelDbm) {
        commands_.setAnswer(errorText(status::NoAcknowledge), status::NoAcknowledge);
        return;
    }
    commands_.setLevel(dbm);
}

void GeneratorDriver::modDepthChanged() {
    const int depth = roundHalfEven16(readNumber(commaToPoint(parts_.items->text(Item::ModPer))));
    // A depth outside 0 to 100, such as 101, sends nothing and leaves the items as they were.
    if (depth >= 0 && depth <= 100) commands_.setModDepth(depth);
}

void GeneratorDriver::modTypeChanged() {
    const QString w = word(Item::IntExt);
    const int type = modulationTypeFor(w);
    if (type < 0) return;
    commands_.setModulationType(type);
    // Written after the command, so this is the text left in the Expander item. For example,
    // 200PLS8 sends type 7 and then leaves "1HZPULSE YES".
    if (answersPulseCapability(w)) parts_.items->setText(Item::Expander, PulseYes);
}

void GeneratorDriver::modOnOffChanged() {
    const QString w = word(Item::ModOnOff);
    if (w == QLatin1String("OFF")) {
        commands_.modulationOff();
    } else if (w == QLatin1String("ON")) {
        // The type in the IntExt item goes out before modulation is switched on. If that word is
        // unknown, no type is sent but modulation is still switched on.
        modTypeChanged();
        commands_.modulationOn();
    }
}

void GeneratorDriver::rfChanged() {
    const QString w = word(Item::RFOffOn);
    // Texts other than OFF and ON send nothing.
    if (w == QLatin1String("OFF"))
        commands_.rfOff();
    else if (w == QLatin1String("ON"))
        commands_.rfOn();
}

void GeneratorDriver::keepOpenChanged() {
    // The raw text is compared, as in the hook given to bus_: a lower-case "f" or added blanks do
    // not count.
    if (parts_.items->text(Item::Text1) == QLatin1String("F")) bus_.openBus(true, busmode::OpenEvenWhenHeld);
}

void GeneratorDriver::interpret() {
    ItemStore& items = *parts_.items;
    // Taken as a copy, since several branches overwrite the Expander item. A word that matches no
    // branch changes nothing.
    const QString w = word(Item::Expander);
    for (const FixedAnswer& fixed : FixedAnswers) {
        if (w == QLatin1String(fixed.word)) {
            items.setText(Item::Expander, QString::fromLatin1(fixed.answer));
            return;
        }
    }
    if (w == QLatin1String("EXIT")) {
        // The bus is closed before the program is asked to end.
        bus_.closeBus();
        parts_.ui->exitProgram();
    } else if (w == QLatin1String("S/N?")) {
        const QString serial = commands_.readSerialNumber();
        items.setText(Item::Expander, serial);
    } else if (w == QLatin1String("IS_ILOK?")) {
        if (commands_.ilokQueryAvailable())
            commands_.askIlok();
        else
            commands_.setAnswer(QStringLiteral("NO_ILOK"), status::Ok);
    } else if (w == QLatin1String("SEND SCAN")) {
        scanUpload_.sendScan(parts_.scanFolder);
    } else if (w == QLatin1String("DRIVER_VER")) {
        commands_.setAnswer(model_.driverVersion, status::Ok);
    } else if (w == QLatin1String("CHKDEVICE")) {
        checkDevice();
    } else if (w == QLatin1String("RF?")) {
        commands_.queryRF();
    } else if (w == QLatin1String("USRP?")) {
        commands_.queryUserPort();
    }
}

QString GeneratorDriver::identityText() const {
    // With the reply "IDN=Q51,123;x" the semicolon is at position 11, the text is cut to
    // "IDN=Q51,123", and skipping four characters gives "Tarvo Q51,123". Without a semicolon the
    // whole reply is used, up to the length limit.
    QString reply = bytesToText(commands_.replyBuffer());
    const qsizetype semicolon = reply.indexOf(QLatin1Char(';'));
    if (semicolon >= 1) reply.truncate(semicolon);
    return QStringLiteral("Tarvo ") + reply.mid(4, IdentityChars);
}

void GeneratorDriver::checkDevice() {
    ItemStore& items = *parts_.items;
    items.setText(Item::Expander, QString());
    // Cleared so that a 1 left by an earlier command cannot pass for the result of this check.
    items.setText(Item::Ok, QString());
    if (!bus_.openBus(true, busmode::Open)) {
        commands_.reportBusError();
        return;
    }
    commands_.checkIdentity();
    bus_.openBus(true, busmode::Close);
    // The identity text is built from the reply buffer after the bus call above, so the reply must
    // still be in the buffer at this point.
    if (readNumber(items.text(Item::Ok)) == 1.0) commands_.setAnswer(identityText(), status::Ok);
}

void GeneratorDriver::sendScanButton() {
    // Keeps item changes from starting another command while the pages are going out.
    handling_ = true;
    scanUpload_.upload(1);
    handling_ = false;
}

void GeneratorDriver::closing() { bus_.closeBus(); }

void GeneratorDriver::ownerGone() {
    handling_ = true;
    // Help and info starts sent the generator nothing, and without an accepted bus it cannot be
    // reached, so those cases only close the bus.
    if (options_.action == StartAction::Run && options_.busAccepted) {
        commands_.rfOff();
        commands_.modulationOff();
    }
    bus_.closeBus();
    handling_ = false;
}

}  // namespace tarvo::gendriver
