// A driver another program holds (driverholds.h): that program's bench. It is never linked, nor started,
// nor told "EXIT"; the chosen instrument whose driver it is is named with that program's process id; a
// program lets go of its drivers when it tells them "EXIT".
#include "linkbench.h"

#include "driverlink/driverholds.h"

#include <QThread>

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// Another program on the bench: a process of its own that holds the driver `name` (or finds it held)
// until it is ended.
class OtherProgram {
public:
    explicit OtherProgram(const QString& name) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            letGoOfDrivers();  // a program of its own: nothing of this one's holds is its
            const char held = holdDriver(name) ? 'n' : 'y';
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
    OtherProgram other("tarvoq51");  // names are held without regard to case
    ASSERT_TRUE(other.held());

    EXPECT_EQ(link.chosenInstrumentInUse(),
              QStringLiteral("the driver \"TarvoQ51\" of \"Gen Q51\" is in use by another program on this computer "
                             "(process %1)")
                  .arg(other.pid()));
    store().MeasureActive = kTrue;
    EXPECT_EQ(link.linkGenerator(), 0);
    EXPECT_TRUE(link.linkRefusedInUse());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("The driver \"TarvoQ51\" is in use by another program on this computer "
                                               "(process %1).\r\nEnd that program's run, or close that program, "
                                               "then try again.")
                                    .arg(other.pid()));
    EXPECT_EQ(messages[0].flags & vbExclamation, vbExclamation);
    EXPECT_TRUE(startedPids.empty());
    EXPECT_FALSE(boxes.box("TxtFreq").isLinked());
    EXPECT_EQ(window.endRuns, 0) << "no fault";

    // once that program has gone, the bench is this one's
    other.end();
    EXPECT_EQ(link.chosenInstrumentInUse(), QString());
    EXPECT_EQ(link.linkGenerator(), 1);
    EXPECT_FALSE(link.linkRefusedInUse());
    EXPECT_EQ(entries(path, "ARGS").size(), 1);
    EXPECT_FALSE(OtherProgram("TarvoQ51").held()) << "held by this program now";
    link.exitDrivers();
    EXPECT_TRUE(OtherProgram("TarvoQ51").held()) << "let go with its \"EXIT\"";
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
