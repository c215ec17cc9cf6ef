#pragma once
// What the README's radiated walkthroughs of the demo share: the radiated window opened from the launcher
// on a program folder laid out as the demo (the demo's bench, the real TarvoQ51 on the generator
// simulator, the bench's meter programs), the demo's closed-loop settings file opened through File > Open
// setting, and the results walkthrough's test with its facts, which the editor's walkthrough goes on from;
// each step's words looked up in the walkthrough.
#include "tests/radiated_e2e/radbench.h"
#include "tests/readme_e2e/walkthrough.h"

#include "model/results.h"
#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchfile.h"

namespace tarvo::radiated::e2e {

class RadiatedSteps : public RadBench {
protected:
    QString benchText() const override { return testbench::demoBenchText(); }

    readme::NamedBoxes boxes{dialogs};

    // "open Radiated from the toolbar; File > Open setting, choose 801-3-84.TST"
    void openClosedLoop(readme::Walkthrough& readme) {
        using namespace tarvo::readme;
        readme.says(QStringLiteral("open Radiated from the toolbar"));
        open();
        readme.says(QStringLiteral("File > Open setting, choose 801-3-84.TST"));
        dialogs.queueFile(path(QStringLiteral("Var/801-3-84.TST")));
        ASSERT_TRUE(chooseMenu(*window, QStringLiteral("File"), QStringLiteral("Open setting")));
        EXPECT_EQ(store().RadSettings.StandardMode, 0) << "the closed loop, no table";
    }

    // The operator answers the test-information dialog START opened, box by box beside their labels.
    struct Typed {
        const char* label;
        const char* text;
    };
    void informationTyped(const QList<Typed>& typed) {
        using namespace tarvo::readme;
        shell::InfoDialog* info = shell::existingInfoUi();
        ASSERT_NE(info, nullptr) << boxes.all().toStdString();
        for (const Typed& t : typed) typeBeside(*info, QString::fromLatin1(t.label), QString::fromLatin1(t.text));
        ASSERT_TRUE(clickButton(*info, QStringLiteral("Done")));
    }

    // Steps 1-2 of the results walkthrough: the closed loop to 100 MHz, its test with the facts typed.
    void testWithFacts(readme::Walkthrough& readme) {
        using namespace tarvo::readme;
        openClosedLoop(readme);
        if (HasFatalFailure()) return;
        readme.says(QStringLiteral("on Settings type Stop 100"));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
        typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("100"));
        EXPECT_EQ(store().RadSettings.StopFreq, 100);
        readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
        ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
        readme.says(QStringLiteral("type the title RAD5, E.U.T. Controller X and Operator J. Smith"));
        readme.says(QStringLiteral(
            "in its frame \"Test facts\" Customer Example Radio Ltd and \"Standard and edition\" IEC 61000-4-3:2020"));
        readme.says(QStringLiteral("press Done. \"Test Finished\""));
        boxes.answer(QStringLiteral("Test Finished"));
        informationTyped({{"Title", "RAD5"},
                          {"E.U.T.", "Controller X"},
                          {"Operator", "J. Smith"},
                          {"Customer", "Example Radio Ltd"},
                          {"Standard and edition", "IEC 61000-4-3:2020"}});
        ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
        EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
        EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
        EXPECT_TRUE(rfLastOff());
    }
};

// The rows of a results file, each split at its commas (the walkthroughs' files quote no field).
inline QList<QStringList> csvRows(const QByteArray& bytes) {
    QList<QStringList> rows;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) rows << line.split(',');
    return rows;
}

}  // namespace tarvo::radiated::e2e
