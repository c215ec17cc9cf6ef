/*
 * Checks that FormItemHost offers the text boxes of a form as named exchange items, first by
 * direct calls and then through a running server and the command line tool. A poke into TxtFreq
 * sets the box, its change handler writes the answer into TxtOk, and a request reads that answer
 * back.
 */
#include "platform/forms/formitemhost.h"
#include "platform/exchange/server.h"
#include "platform/forms/form.h"
#include "support.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tarvo {
namespace {

using test::FormsTest;

// A driver window: its text boxes are the exchange items.
class forms_ItemHost : public FormsTest {
protected:
    // The handler is attached after build(), so the starting text "27" does not count as a change
    // and the counter begins at 0.
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(form.build({
            row::textBox("TxtFreq").at(0, 0, 1000, 300).text("27"),
            row::textBox("TxtOk").at(0, 400, 1000, 300).text("---"),
            row::label("lbInfo").at(0, 800, 1000, 300).caption("not an item"),
        }));
        // The change handler answers in the status item before the poke returns.
        form.onChange("TxtFreq", [this] {
            ++changes;
            form.textBox("TxtOk")->setText("#SCFR " + form.textBox("TxtFreq")->text() + "*");
        });
    }
    Form form{"Form1"};
    // The host keeps working on the form it is given here, so it is declared after the form: it is
    // built later and destroyed first.
    FormItemHost host{&form};
    int changes = 0;
};

TEST_F(forms_ItemHost, ItemsAreTheTextBoxesByNameWithoutCase) {
    struct Case {
        QString item;
        bool has;
        QString text;
    };
    const Case cases[] = {{"TxtFreq", true, "27"},
                          {"txtfreq", true, "27"},
                          {"TXTOK", true, "---"},
                          {"lbInfo", false, ""},
                          {"Nothing", false, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(host.hasItem(c.item), c.has) << c.item.toStdString();
        EXPECT_EQ(host.itemText(c.item), c.text) << c.item.toStdString();
    }
}

// "100.5" gives one change and the answer "#SCFR 100.5*". A poke to an unknown item is dropped
// without touching the counter.
TEST_F(forms_ItemHost, PokeRunsTheChangeHandlerToTheEnd) {
    host.pokeItem("txtFREQ", "100.5");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(host.itemText("TxtOk"), "#SCFR 100.5*");
    host.pokeItem("TxtFreq", "100.5");
    EXPECT_EQ(changes, 1) << "the same text again changes nothing";
    host.pokeItem("Missing", "x");
    EXPECT_EQ(changes, 1);
}

TEST_F(forms_ItemHost, ServesItemsOverTheRealExchange) {
    const QString tool = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-exchange");
    if (!QFileInfo(tool).isExecutable()) GTEST_SKIP() << "exchange tool not built";
    QTemporaryDir exchangeDir;
    // The child processes inherit this variable, so it is set before the server starts and before
    // the tool runs; both then meet in a private directory.
    qputenv("TARVO_EXCHANGE_DIR", exchangeDir.path().toLocal8Bit());
    exchange::Server server("TarvoQ51", "FORM1", &host);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    auto run = [&](const QStringList& args) {
        QProcess p;
        // Blocking until the tool ends would hang both sides, as the tool waits for an answer that
        // only this thread can give. Short waits of 10 ms alternate with a round of events
        // instead.
        p.start(tool, args);
        while (!p.waitForFinished(10)) DoEventsOnce();  // the server answers from this event loop
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed());
    };
    EXPECT_EQ(run({"poke", "TarvoQ51|FORM1", "TXTFREQ", "230"}).first, 0);
    EXPECT_EQ(changes, 1);
    const auto reply = run({"request", "tarvoq51|form1", "TxtOk"});
    EXPECT_EQ(reply.first, 0);
    EXPECT_EQ(reply.second, "#SCFR 230*");
    server.stop();
    qunsetenv("TARVO_EXCHANGE_DIR");
}

}  // namespace
}  // namespace tarvo
