#pragma once
// The boxes and file dialogs while a plan runs, between the windows and the dialog service that was in
// use (the desktop's, or a test's): while a step starts, the questions the START asks are answered as
// the step says (its settings file chosen in File > Open, its level table chosen or kept, the test
// information's old report started anew, the table's own settings not taken over, the modulation's questions
// of a step that runs unmodulated, or on the carrier, as its method allows, told on the standard error), and a window closed
// for the next application's exits; every other box goes to the operator. Unattended, no operator is
// there: each other box is answered as a stop answers it (OK, Cancel, No, Abort) and told on the
// standard error.
#include "model/app.h"
#include "platform/forms/dialogs.h"

#include <QString>
#include <QStringList>

namespace tarvo::shell {

class PlanDialogs : public DialogService {
public:
    // Installs itself over the service in use; the destructor puts that one back.
    explicit PlanDialogs(bool unattended, bool tellOnStderr);
    ~PlanDialogs() override;

    // What a step's start answers (cleared by endStart).
    struct StepStart {
        QString settingsFile;  // absolute: chosen in File > Open
        QString table;         // the level table: a name (in the dialog's folder) or a path; empty: keep
        model::App app = model::App::Radiated;  // whose window starts: the extension of its tables
        // the step runs unmodulated as its method allows (model::planStepUnmodulatedAsItsMethodAllows): the
        // START's modulation question is answered Yes
        bool unmodulatedAccepted = false;
        // the step levels and dwells on the unmodulated carrier as its method allows
        // (model::planStepOnCarrierAsItsMethodAllows): the START's question of the modulation not applied is
        // answered Yes
        bool onCarrierAccepted = false;
    };
    void beginStart(const StepStart& start);
    void endStart();
    // A window closing for the next step's application: its exit question is answered to exit.
    void setClosingWindow(bool on) { closing_ = on; }
    // The last message box's text since beginStart (why a START was refused).
    const QString& lastBoxText() const { return lastBox_; }
    // Why a start failed, in one line: the step's level table not there ("the table file
    // Calibrations/TA.FAC is not there", its path in the program folder); else the last box since beginStart
    // that told a fault (its critical or warning icon: the communication error, not the "Test Finished" after
    // it), else the last box.
    QString faultText() const;
    // The service underneath (the prompts' and the questions' boxes are the plan's own forms).
    DialogService& inner() const { return *inner_; }
    // A box or dialog handed to the operator is open now (the operator has not answered it yet).
    bool boxOpen() const { return open_ > 0; }

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled) override;
    bool showOpen(CommonDialog& d) override;
    bool showSave(CommonDialog& d) override;
    bool showColor(CommonDialog& d) override;
    bool showPrinter(CommonDialog& d) override;

private:
    int unattendedAnswer(const QString& text, int style);
    // Hands a box to the service underneath, counted open until it is answered.
    template <class Show>
    auto toOperator(Show show) {
        ++open_;
        struct Closed {
            int& open;
            ~Closed() { --open; }
        } closed{open_};
        return show(*inner_);
    }
    // The START's question about the table names the step's table (or the step names none): the name the
    // step's Table reads as (model::readTableName), letter for letter.
    bool keepsTable(const QString& question) const;
    // The START keeps the table the settings name: noted when its file is not there.
    void keepingTable();
    // The step's table as the START's open dialog answers it: its Table read by the one rule of a table's name
    // in the dialog's folder (or the folder of its path), answered as the name with the extension once; noted
    // when its file is not there.
    QString chosenTable(const CommonDialog& d);
    DialogService* inner_;
    bool unattended_;
    bool tell_;
    bool starting_ = false;
    bool closing_ = false;
    int open_ = 0;
    StepStart start_;
    QString lastBox_;
    QString lastFault_;
    QString missingTable_;  // the level table the START looked for, not there
};

// The answer that stops rather than goes on, of a box with this style: Cancel, else No, else Abort,
// else its only button.
int stoppingAnswer(int style);

}  // namespace tarvo::shell
