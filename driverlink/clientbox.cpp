/*
 * Gives each hidden client box a text and a link to one item of a driver, and keeps the boxes in
 * one set where they are found by name. The topic has to be in place before setLinkMode() opens
 * the link, and the item before poke() sends the text or request() replaces it with the driver's
 * answer. These three return 0 or an exchange error code. A reset closes the links and clears
 * topic, item and timeout, but leaves the texts.
 */
#include "driverlink/clientbox.h"

#include "driverlink/driverlink.h"
#include "platform/exchange/client.h"
#include "platform/exchange/errors.h"

namespace tarvo::driverlink {

namespace {

// Box name first, then the driver's item, and the two can differ: the box "TxtModIntExt" talks to
// the item "TxtIntExt".
const std::vector<BoxSpec> kGenerator{
    {"TxtFreq", "TxtFreq", BoxGroup::Generator},         {"TxtLevel", "TxtLevel", BoxGroup::Generator},
    {"TxtModPer", "TxtModPer", BoxGroup::Generator},     {"TxtModOnOff", "TxtModOnOff", BoxGroup::Generator},
    {"TxtModIntExt", "TxtIntExt", BoxGroup::Generator},  {"TxtRFOnOFF", "TxtRFOffON", BoxGroup::Generator},
    {"TxtExpander", "TxtExpander", BoxGroup::Generator}, {"TxtOk", "TxtOK", BoxGroup::Generator}};
const std::vector<BoxSpec> kMeter1{{"TxtPMExpander", "TxtExpander", BoxGroup::Meter1},
                                   {"TxTPmlev", "TxtLevel", BoxGroup::Meter1},
                                   {"TxtSensor", "TxtSensor", BoxGroup::Meter1},
                                   {"TxtPMFreq", "TxtFreq", BoxGroup::Meter1},
                                   {"TxtPMOk", "TxtOK", BoxGroup::Meter1}};
const std::vector<BoxSpec> kMeter2{{"TxtPM2Expander", "TxtExpander", BoxGroup::Meter2},
                                   {"TxTPM2lev", "TxtLevel", BoxGroup::Meter2},
                                   {"TxtPM2Sensor", "TxtSensor", BoxGroup::Meter2},
                                   {"TxtPM2Freq", "TxtFreq", BoxGroup::Meter2},
                                   {"TxtPM2Ok", "TxtOK", BoxGroup::Meter2}};
// The launcher's third meter group: present, never linked.
const char* const kUnlinked[] = {"TxtPM3Expander", "TxTPM3lev", "TxtPM3Sensor", "TxtPM3Freq", "TxtPM3Ok"};

}  // namespace

ClientBox::ClientBox(QString name) : name_(std::move(name)) {}
ClientBox::~ClientBox() = default;

QString ClientBox::text() const { return get_ ? get_() : text_; }

void ClientBox::setText(const QString& text) {
    text_ = text;
    if (set_) set_(text);
}

// The text held so far is pushed out at once, so nothing set before the attachment is lost. From
// then on text() reads through get.
void ClientBox::attachText(std::function<QString()> get, std::function<void(const QString&)> set) {
    get_ = std::move(get);
    set_ = std::move(set);
    if (set_) set_(text_);
}

// The old link is closed whatever the new mode, and mode_ is set only after a successful open, so
// a failed call leaves the box unlinked.
int ClientBox::setLinkMode(int mode) {
    if (link_) link_->close();
    mode_ = LinkNone;
    if (mode == LinkNone) return 0;
    // "gen1|Form1" gives application "gen1" and topic "Form1"; without a bar the whole string is
    // the application and the topic is empty.
    const qsizetype bar = topic_.indexOf(QLatin1Char('|'));
    const QString application = bar < 0 ? topic_ : topic_.left(bar);
    const QString topic = bar < 0 ? QString() : topic_.mid(bar + 1);
    if (!link_) link_ = std::make_unique<exchange::Link>();
    const int err = link_->open(application, topic, timeoutMs());
    if (err == 0) mode_ = mode;
    return err;
}

bool ClientBox::isLinked() const { return mode_ != LinkNone && link_ && link_->isOpen(); }

int ClientBox::poke() {
    if (mode_ == LinkNone || !link_) return exchange::ErrNoChannel;
    // Set before each exchange, so that a changed timeout also counts on a link already open.
    link_->setTimeoutMs(timeoutMs());
    return link_->poke(item_, text());
}

int ClientBox::request() {
    if (mode_ == LinkNone || !link_) return exchange::ErrNoChannel;
    QString answer;
    link_->setTimeoutMs(timeoutMs());
    const int err = link_->request(item_, &answer);
    // Goes through setText() so that an attached display follows. After an error the old text
    // stays, so callers must check the code before they read it.
    if (err == 0) setText(answer);
    return err;
}

void ClientBox::setTimeoutMs(int ms) { timeoutMs_ = ms; }

// Zero or less means the common timeout, looked up at each call.
int ClientBox::timeoutMs() const { return timeoutMs_ > 0 ? timeoutMs_ : services().linkTimeoutMs; }

void ClientBox::reset() {
    if (link_) link_->close();
    mode_ = LinkNone;
    topic_.clear();
    item_.clear();
    timeoutMs_ = 0;
}

BoxSet::BoxSet() : spare_(std::make_unique<ClientBox>(QStringLiteral("spare"))) {
    for (const auto* group : {&kGenerator, &kMeter1, &kMeter2})
        for (const BoxSpec& spec : *group) boxes_.push_back(std::make_unique<ClientBox>(QString::fromLatin1(spec.box)));
    for (const char* name : kUnlinked) boxes_.push_back(std::make_unique<ClientBox>(QString::fromLatin1(name)));
}

ClientBox& BoxSet::box(const QString& name) {
    for (auto& b : boxes_)
        if (b->name().compare(name, Qt::CaseInsensitive) == 0) return *b;
    // An unknown name gets the spare box, so there is no null to check for. While that box is
    // unlinked, its poke() and request() return ErrNoChannel.
    return *spare_;
}

const std::vector<BoxSpec>& BoxSet::groupSpecs(BoxGroup group) const {
    switch (group) {
        case BoxGroup::Generator: return kGenerator;
        case BoxGroup::Meter1: return kMeter1;
        case BoxGroup::Meter2: return kMeter2;
    }
    return kGenerator;
}

// The pointers stay owned by the set, and the spare box is not among them.
std::vector<ClientBox*> BoxSet::all() {
    std::vector<ClientBox*> out;
    for (auto& b : boxes_) out.push_back(b.get());
    return out;
}

void BoxSet::setTimeoutMs(int ms) {
    for (auto& b : boxes_) b->setTimeoutMs(ms);
}

void BoxSet::reset() {
    for (auto& b : boxes_) b->reset();
    spare_->reset();
}

BoxSet& clientBoxes() {
    static BoxSet boxes;
    // Runs on each call and not just the first, so it has to bear repetition.
    registerDriverLinkReset();
    return boxes;
}

// The status item's spelling depends on the application: "TxtOk" for radiated, "TxtOK" for the
// others. In automotive the second meter's level box reads "TxtW" in place of "TxtLevel".
QString itemFor(const BoxSpec& spec, App app) {
    const QString item = QString::fromLatin1(spec.item);
    if (item == QLatin1String("TxtOK")) return traits(app).statusItem;
    if (app == App::Automotive && QLatin1String(spec.box) == QLatin1String("TxTPM2lev")) return QStringLiteral("TxtW");
    return item;
}

}  // namespace tarvo::driverlink
