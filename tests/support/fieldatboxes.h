#pragma once
// Every message box a run shows, with the generator as it stood while the box was open: RF and
// modulation as the simulator held them, and whether the last RF command the simulator had received
// switched RF off (so a generator that answers nothing still shows what it was told). It stands in
// front of a test's scripted boxes, which still answer them.
//
//   FieldAtBoxes watch(dialogs, *bench);  // after the fixture installed its boxes
//   ... run ...
//   expectFieldOffFrom(watch, "Would you like to save this sweep?");
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "testbench/fixture/testbench.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

namespace tarvo::testsupport {

// RF as the generator was told by the commands it received: never switched on, or its last RF
// command switched it off.
inline bool rfToldOff(const QStringList& commands) {
    qsizetype on = -1, off = -1;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands[i].startsWith(QLatin1String("#SRFO ON"))) on = i;
        if (commands[i].startsWith(QLatin1String("#SRFO OFF"))) off = i;
    }
    return off > on || on < 0;
}

// A dialog service standing in front of a test's scripted boxes, which answer every dialog; one that
// derives from it watches or holds the message boxes on their way.
class DialogsInFront : public DialogService {
public:
    explicit DialogsInFront(ScriptedDialogs& answers) : answers_(answers) { setDialogService(this); }
    ~DialogsInFront() override { setDialogService(&answers_); }

    int MsgBox(const QString& text, int style, const QString& title) override {
        return answers_.MsgBox(text, style, title);
    }
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     bool* cancelled) override {
        return answers_.InputBox(prompt, title, defaultText, cancelled);
    }
    bool showOpen(CommonDialog& d) override { return answers_.showOpen(d); }
    bool showSave(CommonDialog& d) override { return answers_.showSave(d); }
    bool showColor(CommonDialog& d) override { return answers_.showColor(d); }
    bool showPrinter(CommonDialog& d) override { return answers_.showPrinter(d); }

protected:
    ScriptedDialogs& answers_;
};

class FieldAtBoxes : public DialogsInFront {
public:
    struct Box {
        QString text;
        QString title;
        bool rfOn = false;       // the simulator's state
        bool modOn = false;      // the simulator's state
        bool rfToldOff = false;  // the simulator's log: the last RF command it received was RF off
    };

    FieldAtBoxes(ScriptedDialogs& answers, const testbench::TestBench& bench)
        : DialogsInFront(answers), bench_(bench) {}

    const QList<Box>& boxes() const { return boxes_; }
    QStringList texts() const {
        QStringList out;
        for (const Box& b : boxes_) out << b.text;
        return out;
    }

    int MsgBox(const QString& text, int style, const QString& title) override {
        const auto state = bench_.generatorState();
        boxes_.push_back(
            {text, title, state && state->rfOn, state && state->modOn, rfToldOff(bench_.simulatorCommands())});
        return answers_.MsgBox(text, style, title);
    }

private:
    const testbench::TestBench& bench_;
    QList<Box> boxes_;
};

// From the first box whose text holds `firstEndBox` on, every box was shown with RF and modulation off;
// there was such a box.
inline void expectFieldOffFrom(const FieldAtBoxes& watch, const QString& firstEndBox) {
    qsizetype first = -1;
    for (qsizetype i = 0; i < watch.boxes().size() && first < 0; ++i)
        if (watch.boxes()[i].text.contains(firstEndBox)) first = i;
    ASSERT_GE(first, 0) << "no \"" << firstEndBox.toStdString() << "\" in: " << watch.texts().join(" | ").toStdString();
    for (qsizetype i = first; i < watch.boxes().size(); ++i) {
        const FieldAtBoxes::Box& b = watch.boxes()[i];
        EXPECT_FALSE(b.rfOn) << "RF on while \"" << b.text.toStdString() << "\" waited";
        EXPECT_FALSE(b.modOn) << "modulation on while \"" << b.text.toStdString() << "\" waited";
    }
}

// No timer of a run goes on after its end: the step chain's and the data log's.
inline void expectRunTimersOff(Form& window) {
    for (const char* name : {"TimerLoggin", "TimerDwell", "TimerProbe", "TimerContinue"}) {
        const forms::Timer* t = window.timer(QLatin1String(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(t->enabled()) << name;
    }
}

}  // namespace tarvo::testsupport
