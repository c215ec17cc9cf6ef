#pragma once
// The dialog "EUT monitoring" (SetEutMonitoring): the monitor channels of an application's settings
// file in use (model/eutmonitoring.h). Four channels, each "Not used", an instrument (a driver program
// and its model file), a command (a program and its arguments, one a line) or the operator, with its
// time limit and, for an instrument or a command, a criterion (within a window, above or below a
// threshold) with its unit; when they are checked (at the end of each dwell, or also every N ms during
// it) and what a NOGO does (record and go on, pause, or the threshold search with its steps, recovery
// time and floor). OK writes the file beside the settings file whole; a value the record refuses is
// told and nothing is written. Cancel leaves the file as it was. A file that cannot be read is shown
// as monitoring off, with its message, and stays as it is until OK.
#include "platform/forms/form.h"

#include "model/eutmonitoring.h"

#include <vector>

namespace tarvo::setup {

class SetEutMonitoring : public Form {
    Q_OBJECT
public:
    // The channel frames, one per channel the record takes.
    static constexpr int Slots = model::EutMonitoring::MostChannels;
    // The items of cboKind: "Not used", "Instrument", "Command", "Operator".
    enum KindItem { NotUsed, Instrument, Command, Operator };
    // The items of cboCriterion: "None", "Within a window", "Above a threshold", "Below a threshold".

    // The monitoring of the settings file `settingsPath` (absolute).
    explicit SetEutMonitoring(const QString& settingsPath, QWidget* parent = nullptr);

    // What the controls say now; none when a value is refused (the operator is told which, and the
    // focus goes to its box).
    std::optional<model::EutMonitoring> shown();

private:
    void show(const model::EutMonitoring& m);
    void showChannel(int slot, const model::MonitorChannel* c);
    // The boxes a channel's kind and criterion use are enabled, the others not.
    void channelChosen(int slot);
    void whenChosen();
    void onNogoChosen();
    // Tells `why` for a box and puts the focus there; always none.
    std::nullopt_t refuse(const QString& why, const QString& box, int slot = -1);
    std::optional<model::MonitorChannel> channelShown(int slot);
    void ok();
    QString settingsPath_;  // the settings file whose side file this is
    QString path_;
};

// The dialog for one settings file, loaded afresh when it is not open, shown modeless and made the
// active window.
SetEutMonitoring* showEutMonitoringDialog(const QString& settingsPath);
// The dialog while it is open, else nullptr.
SetEutMonitoring* eutMonitoringDialog();

}  // namespace tarvo::setup
