#pragma once
// The automotive current-limit editor SetLimitsUI: a table of up to 51 bands edited cell by cell in
// a flex grid, with the limit's name, tolerance and its position, the log-scale flag, the limit files
// in \Limits (New, Open, Save, Save As) and the forward-power limit of the automotive settings. The
// editor works on a record of its own; only Apply hands it to the application (LimitData) and calls
// the automotive window's SetLimit; the power-limit Save writes AutoSettings at once and calls its
// setPowerLimit; Close calls its SetUpTable.

#include "model/limitrecord.h"
#include "platform/forms/form.h"

namespace tarvo::setup {

class SetLimitsUI : public Form {
    Q_OBJECT
public:
    explicit SetLimitsUI(QWidget* parent = nullptr);

    // False from load until the window's first activation; the automotive window waits for it before
    // it starts a new limit.
    bool FormActivated = false;

    // Flag 0: takes LimitData into the editor first; any other flag keeps the editor's record. Then
    // shows the record.
    void setOldLimits(qint16 flag);
    // Lays the in-cell editor over the grid's current cell and loads the cell's text.
    void ChangeCellText();
    // Mode 0 starts a new limit, mode 1 opens a limit file; any other mode does nothing.
    void InitLimitForm(qint16 mode);

    // The editor's record and what the window counts.
    const model::LimitRecord& record() const { return rec_; }
    int limitRowCount() const { return limitRowCount_; }

    // The menu commands and buttons (the operator's clicks run them).
    void newLimit();
    void openLimit();
    void saveLimit();
    void saveLimitAs();
    void addRow();
    void insertRow();
    void deleteRow();
    void apply();
    void savePowerLimit();
    void closeEditor();

private:
    void attachHandlers();
    void loaded();
    // in-cell editing
    void insertTyped();
    void commitCell(int keyCode);
    void leaveCell();
    float* bandValue(int gridRow, int col);
    // the record's other entries
    void limitNameLeft();
    void tolerTyped();
    void powerLimitChosen(int index);
    // checks and files
    bool tableValid();
    QString limitNameForPath();
    bool writeRecord(const QString& path, const model::LimitRecord& rec);
    bool askAndWrite(const QString& path, const model::LimitRecord& rec, const QString& title);
    void setQuietly(const QString& box, const QString& text);
    void addGridRow();

    model::LimitRecord rec_;
    int limitRowCount_ = 0;
    bool gridBusy_ = false;
    int quiet_ = 0;           // code is writing a box: its change handling does not run
    float cellOldValue_ = 0;  // the current cell's value when the editor was laid over it
    QString cellOldText_;
};

// The band values the editor shows as they are kept: the lowest start and highest stop frequency of
// the bands in use, and their highest current (6000, 0 and 0 without bands).
void setBandExtremes(model::LimitRecord& rec);

// The one editor, loaded first when needed, shown modeless and made the active window.
SetLimitsUI* showLimitEditor();
// The editor while it is open, else nullptr.
SetLimitsUI* limitEditor();

}  // namespace tarvo::setup
