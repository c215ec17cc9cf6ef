// The test-double driver's script and its answers, without the exchange in between.

#include "testbench/testdriver/testdriver.h"
#include "testbench/testdriver/quoting.h"
#include "testbench/testdriver/script.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo::testdriver;

namespace {

// A driver built from script lines, with its log in a temporary directory of its own. `dir` is
// declared before `driver`, so it is destroyed after it: the log file is closed before its
// directory is removed.
struct Driver {
    explicit Driver(const QStringList& lines) {
        QString error;
        std::optional<Script> script = parseScript(lines, &error);
        // A script that does not parse fails the test here, but the driver is still built, on the
        // default script, so the test runs on without a null pointer.
        EXPECT_TRUE(script) << qPrintable(error);
        logPath = dir.filePath(QStringLiteral("driver.log"));
        driver = std::make_unique<TestDriver>(script.value_or(defaultScript()), logPath);
    }
    QString request(const QString& item) { return driver->itemText(item); }
    void poke(const QString& item, const QString& text) { driver->pokeItem(item, text); }
    // Raw log lines, quotes kept. The file is read afresh at each call, which works while the
    // driver still holds it open because each line is flushed as it is written.
    QStringList log() const {
        QFile file(logPath);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString logPath;
    std::unique_ptr<TestDriver> driver;
};

}  // namespace

TEST(exchange_TestDriverScript, BadLinesAreRefusedWithTheirLineNumber) {
    const char* bad[] = {
        "frobnicate",
        "on poke TxtExpander CHKDEVICE",
        "on poke TxtExpander set TxtOK",
        "on request TxtLevel",
        "on request TxtLevel answer 1",
        "silent-after x",
        "exit-after -1",
        "delay",
        "item TxtOK \"unterminated",
        "item TxtOK \"bad \\q escape\"",
    };
    for (const char* line : bad) {
        QString error;
        // The comment and the empty line put the bad line third, so the expected number also
        // proves that lines without an instruction are counted.
        EXPECT_FALSE(parseScript({QStringLiteral("# a comment"), QString(), QLatin1String(line)}, &error)) << line;
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 3:"))) << qPrintable(error);
    }
}

TEST(exchange_TestDriverScript, QuotedTextsSurviveTheRoundTrip) {
    // The explicit length 6 keeps the leading NUL, at which a plain C string would end. The last
    // two bytes are one UTF-8 character.
    const QString texts[] = {QString(), QStringLiteral("a b"), QStringLiteral("\r\n\t\"\\"),
                             QString::fromUtf8("\0\x01\x7F \xC2\xB5", 6)};
    for (const QString& text : texts) {
        // The quoted text must come back as exactly one word after `item`, even when it is empty
        // or holds spaces.
        const auto words = splitWords(QStringLiteral("item ") + quoteText(text));
        ASSERT_TRUE(words);
        ASSERT_EQ(words->size(), 2);
        EXPECT_EQ(words->at(1), text);
    }
}

TEST(exchange_TestDriver, DefaultsServeTheUsualItemsWithStatusOne) {
    Driver d({});
    for (const char* item : {"TxtFreq", "TxtLevel", "TxtModPer", "TxtModOnOff", "TxtIntExt", "TxtRFOffON",
                             "TxtExpander", "TxtOK", "TxtSensor", "TxtW"})
        EXPECT_TRUE(d.driver->hasItem(QString::fromLatin1(item).toLower())) << item;
    EXPECT_FALSE(d.driver->hasItem(QStringLiteral("Text1")));
    // Asked for in another spelling than the script's: item names are matched without regard to
    // case.
    EXPECT_EQ(d.request(QStringLiteral("TxtOk")), QStringLiteral("1"));
    EXPECT_EQ(d.request(QStringLiteral("TxtFreq")), QString());
}

TEST(exchange_TestDriver, PokeRulesRunOnARealChangeOnly) {
    Driver d({QStringLiteral("item TxtOK \"\""),
              QStringLiteral("on poke TxtExpander CHKDEVICE set TxtOK 1 set TxtExpander \"Tarvo Q51-xyz\""),
              QStringLiteral("on poke TxtFreq set TxtOK \"freq set\"")});
    // The rule's text matches despite the spaces around it and the lower case. The rule then sets
    // the poked item itself, so its text replaces what was poked.
    d.poke(QStringLiteral("TxtExpander"), QStringLiteral(" chkdevice "));
    EXPECT_EQ(d.request(QStringLiteral("TxtOK")), QStringLiteral("1"));
    EXPECT_EQ(d.request(QStringLiteral("TxtExpander")), QStringLiteral("Tarvo Q51-xyz"));

    d.poke(QStringLiteral("TxtFreq"), QStringLiteral("100"));
    EXPECT_EQ(d.request(QStringLiteral("TxtOK")), QStringLiteral("freq set"));
    // Puts a marker in the rule's target: a second run of the TxtFreq rule would turn it back into
    // "freq set".
    d.poke(QStringLiteral("TxtOK"), QStringLiteral("cleared"));
    d.poke(QStringLiteral("TxtFreq"), QStringLiteral("100"));  // same text: no change, no rule
    EXPECT_EQ(d.request(QStringLiteral("TxtOK")), QStringLiteral("cleared"));
    EXPECT_EQ(d.log().count(QStringLiteral("POKE TxtFreq \"100\"")), 2);  // both pokes recorded
}

TEST(exchange_TestDriver, SuccessiveRequestsFollowTheReplySequence) {
    Driver d({QStringLiteral("on request TxtLevel reply 1.5 \"2,5\" -10001")});
    // Three replies for four requests: the last one repeats once the sequence is used up.
    const QStringList expected = {QStringLiteral("1.5"), QStringLiteral("2,5"), QStringLiteral("-10001"),
                                  QStringLiteral("-10001")};
    for (const QString& reply : expected) EXPECT_EQ(d.request(QStringLiteral("txtlevel")), reply);
    // The log has the item as the script spells it, not as it was requested, and the reply in
    // quotes; readDriverLog takes the quotes off.
    EXPECT_EQ(d.log().last(), QStringLiteral("REQUEST TxtLevel \"-10001\""));
    const QList<QStringList> entries = readDriverLog(d.logPath);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1], (QStringList{QStringLiteral("REQUEST"), QStringLiteral("TxtLevel"), QStringLiteral("2,5")}));
}

TEST(exchange_TestDriver, MockMeterAnswersTenAndDummyWhateverIsPoked) {
    Driver d({QStringLiteral("mock-meter")});
    d.poke(QStringLiteral("TxtOK"), QStringLiteral(""));
    d.poke(QStringLiteral("TxtLevel"), QStringLiteral("5"));
    EXPECT_EQ(d.request(QStringLiteral("TxtOK")), QStringLiteral("10"));
    EXPECT_EQ(d.request(QStringLiteral("TxtLevel")), QStringLiteral("DUMMY"));
    EXPECT_EQ(d.request(QStringLiteral("TxtW")), QStringLiteral("DUMMY"));
}

TEST(exchange_TestDriver, ApplicationNameIsTheFileNameWithoutExe) {
    // The last case shows that just an ".exe" ending is cut: the ".2" of a dotted name stays.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/lab/Power Meters/DUMMYPM", "DUMMYPM"},
        {"/opt/lab/Generators/TarvoQ51.exe", "TarvoQ51"},
        {"/opt/lab/Field Meters/Hx75 v1.2", "Hx75 v1.2"},
    };
    for (const auto& [program, name] : cases) EXPECT_EQ(applicationNameOf(QLatin1String(program)), QLatin1String(name));
}
