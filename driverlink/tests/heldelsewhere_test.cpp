// A driver another program holds (driverholds.h): that program's bench. It is never linked, nor started,
// nor told "EXIT"; the chosen instrument whose driver it is is named with that program's process id, and the
// box says what frees it by the application of that program that linked it; a program lets go of its
// drivers when it tells them "EXIT".
#include "linkbench.h"

#include "driverlink/driverholds.h"
#include "platform/exchange/transport.h"

#include <QThread>

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// How the other program's lock names it: by the application that linked the driver, or by its process id
// alone, as an older program's lock does.
enum class LockNames { TheApplication, ThePidAlone };

// Another program on the bench: a process of its own whose application `app` holds the driver `name` (or
// finds it held) until it is ended.
class OtherProgram {
public:
    explicit OtherProgram(const QString& name, App app = App::Radiated, LockNames names = LockNames::TheApplication) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            letGoOfDrivers();  // a program of its own: nothing of this one's holds is its
            const char held = holdDriver(name, app) ? 'n' : 'y';
            if (held == 'y' && names == LockNames::ThePidAlone) {
                QFile lock(exchange::exchangeFolder() + QStringLiteral("/") + name.toLower() + QStringLiteral(".held"));
                if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate)) lock.write(QByteArray::number(::getpid()));
            }
            (void)::write(fds[1], &held, 1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        char held = 0;
        (void)::read(fds[0], &held, 1);
        ::close(fds[0]);
        held_ = held == 'y';
    }
    ~OtherProgram() { end(); }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    qint64 pid() const { return pid_; }
    bool held() const { return held_; }

private:
    pid_t pid_ = 0;
    bool held_ = false;
};

using driverlink_HeldElsewhere = LinkBench;

TEST_F(driverlink_HeldElsewhere, ADriverAnotherProgramHoldsIsNeitherLinkedNorStartedAndIsNamed) {
    const QString path = installDriver("Generators", "TarvoQ51");
    InstrumentView& generator = window.linkSettings.selGenerator;
    generator.chosen = true;
    generator.instrName = "Gen Q51";
    generator.fileName = "TarvoQ51";
    generator.instrType = "generator";
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    OtherProgram other("tarvoq51", App::Automotive);  // names are held without regard to case
    ASSERT_TRUE(other.held());

    const std::optional<DriverLink::InstrumentInUse> inUse = link.chosenInstrumentInUse();
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->text,
              QStringLiteral("the driver \"TarvoQ51\" of \"Gen Q51\" is in use by another program on this computer "
                             "(process %1)")
                  .arg(other.pid()));
    store().MeasureActive = kTrue;
    EXPECT_EQ(link.linkGenerator(), 0);
    EXPECT_TRUE(link.linkRefusedInUse());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("The driver \"TarvoQ51\" is in use by another program on this computer "
                                               "(process %1).\r\nEnd that program's automotive test or calibration, "
                                               "or close that program's Automotive window, or close that program, "
                                               "then try again.")
                                    .arg(other.pid()));
    EXPECT_EQ(messages[0].flags & vbExclamation, vbExclamation);
    EXPECT_TRUE(startedPids.empty());
    EXPECT_FALSE(boxes.box("TxtFreq").isLinked());
    EXPECT_EQ(window.endRuns, 0) << "no fault";

    // once that program has gone, the bench is this one's
    other.end();
    EXPECT_FALSE(link.chosenInstrumentInUse());
    EXPECT_EQ(link.linkGenerator(), 1);
    EXPECT_FALSE(link.linkRefusedInUse());
    EXPECT_EQ(entries(path, "ARGS").size(), 1);
    EXPECT_FALSE(OtherProgram("TarvoQ51").held()) << "held by this program now";
    link.exitDrivers();
    EXPECT_TRUE(OtherProgram("TarvoQ51").held()) << "let go with its \"EXIT\"";
}

// What frees a driver is the holding program's, by the application of it that linked the driver: the box
// of a link refused and the start's look at the chosen instruments say it alike. A conducted run keeps its
// drivers after its end, until its window closes; a radiated test and an automotive run let them go at their
// end; a lock that names no application (an older program's) is told by what frees it in every window.
TEST_F(driverlink_HeldElsewhere, TheBoxSaysWhatFreesTheDriverByTheApplicationThatLinkedIt) {
    installDriver("Generators", "TarvoQ51");
    InstrumentView& generator = window.linkSettings.selGenerator;
    generator.chosen = true;
    generator.instrName = "Gen Q51";
    generator.fileName = "TarvoQ51";
    generator.instrType = "generator";
    struct Case {
        const char* name;
        App holder;
        LockNames names;
        const char* remedy;
    };
    const Case cases[] = {
        {"radiated", App::Radiated, LockNames::TheApplication,
         "End that program's radiated test (a radiated calibration lets the driver go once its table is made), or "
         "close that program's Radiated window, or close that program, then try again."},
        {"conducted", App::Conducted, LockNames::TheApplication,
         "That program's Conducted window keeps the driver after its runs end: close that window, or close that "
         "program, then try again."},
        {"automotive", App::Automotive, LockNames::TheApplication,
         "End that program's automotive test or calibration, or close that program's Automotive window, or close "
         "that program, then try again."},
        {"an older program's lock", App::Conducted, LockNames::ThePidAlone,
         "Close that program's test window (a radiated or automotive run lets the driver go at its end, a "
         "Conducted window only when it closes), or close that program, then try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        OtherProgram other("TarvoQ51", c.holder, c.names);
        ASSERT_TRUE(other.held());
        for (App app : {App::Radiated, App::Conducted, App::Automotive}) {
            DriverLink link(app, boxes);
            link.setWindow(&window);
            const std::optional<DriverLink::InstrumentInUse> inUse = link.chosenInstrumentInUse();
            ASSERT_TRUE(inUse);
            EXPECT_EQ(inUse->holder.pid, other.pid());
            EXPECT_EQ(inUseRemedyText(inUse->holder), QString::fromLatin1(c.remedy));
            EXPECT_EQ(link.linkGenerator(), 0);
        }
        ASSERT_EQ(messages.size(), 3u);
        for (const auto& box : messages)
            EXPECT_TRUE(box.text.endsWith(QString::fromLatin1(c.remedy))) << box.text.toStdString();
    }
}

// A program's end tells "EXIT" to the drivers it holds, never to one another program holds.
TEST_F(driverlink_HeldElsewhere, ADriverAnotherProgramHoldsIsNeverToldExit) {
    for (const bool heldElsewhere : {true, false}) {
        SCOPED_TRACE(heldElsewhere ? "held by another program" : "held by none");
        const QString path = installDriver("Generators", "TarvoQ51");
        QFile::remove(path + ".log");
        exchange::StartedProcess driver;
        ASSERT_TRUE(exchange::startProgram(path, {}, &driver));
        startedPids.push_back(driver.pid());
        DriverLink link(App::Conducted, boxes);
        link.setWindow(&window);
        std::optional<OtherProgram> other;
        if (heldElsewhere) other.emplace("TarvoQ51");
        // linked as a link the other program's hold did not stand in the way of
        for (const BoxSpec& spec : boxes.groupSpecs(BoxGroup::Generator)) {
            ClientBox& box = boxes.box(spec.box);
            box.setLinkTopic("TarvoQ51|FORM1");
            box.setLinkItem(itemFor(spec, App::Conducted));
            for (int tries = 0; box.setLinkMode(LinkManual) != 0 && tries < 200; ++tries) QThread::msleep(10);
            ASSERT_TRUE(box.isLinked()) << spec.box;
        }
        store().GenDriverOk = 1;
        link.exitDrivers();
        EXPECT_EQ(exchangeOf(path).contains("POKE TxtExpander EXIT"), !heldElsewhere)
            << exchangeOf(path).join(" | ").toStdString();
        if (heldElsewhere) {
            EXPECT_TRUE(driver.isAlive());
        }
        driver.end();
        for (ClientBox* b : boxes.all()) b->setLinkMode(LinkNone);
    }
}

}  // namespace
