#pragma once
// InstrsPropsUi, the instrument properties dialog: the operator adds a generator, power meter or field
// meter to the open application's instrument list, or changes one that is there. One non-modal window
// for the whole program; a main window's add item shows it and calls initUi, its modify item initModUi
// with the instrument of the clicked grid row:
//
//   instrdialogs::showInstrsPropsUi()->initUi(this, kind, appIndex, false, 0);
//   instrdialogs::showInstrsPropsUi()->initModUi(this, kind, instrument, appIndex);
//
// The dialog lays itself out for the kind, the application and the power meter's channel count, lists
// the driver programs of the kind's folder and asks the chosen one for its buses and ranges
// (capabilityquery.h). Save checks the entries, stores the instrument in its collection (a changed
// one in place, keeping its key, position and modulations), rewrites the application's instrument list
// and calls the caller's public method "initComponentsGrid".

#include <QPointer>

#include "model/instruments.h"
#include "platform/forms/form.h"

namespace tarvo::instrdialogs {

class InstrsPropsUi : public Form {
    Q_OBJECT
public:
    explicit InstrsPropsUi(QWidget* parent = nullptr);

    // Opens the dialog to add an instrument of `kind` (0 generator, 1 power meter, 2 field meter) for the
    // application `app` (0 radiated, 1 conducted, 2 automotive). Callers pass keepList false and
    // pmChannels 0.
    void initUi(Form* caller, int kind, int app, bool keepList = false, int pmChannels = 0);
    // Opens the dialog to change `instr` (none: "No instrument selected." and nothing else).
    void initModUi(Form* caller, int kind, const model::InstrumentPtr& instr, int app);
    // The capability query of the driver `driverName` for `kind`.
    bool CheckBus(int kind, const QString& driverName);
    // Minutes (the leading number, decimal comma or point) to seconds, rounded halves to even: "3" 180,
    // "2.5" 150. *fits (when given) tells whether the seconds fit the 16-bit field.
    static qint16 CalcSwitchOFFTime(const QString& text, bool* fits = nullptr);

    // The working values of the opening (tests read them).
    Form* callerForm() const { return callerForm_; }
    int dlgKind() const { return dlgKind_; }
    int dlgApp() const { return dlgApp_; }
    bool editMode() const { return editMode_; }
    bool dlgReady() const { return dlgReady_; }
    bool busOk() const { return busOk_; }
    qint16 dlgPMConfig() const { return dlgPMConfig_; }
    QString snText() const { return snText_; }
    QString posText() const { return posText_; }
    QString origName() const { return origName_; }
    // Closed (unloaded) after it was opened: the next opening takes a fresh window.
    bool closed() const { return closed_; }

    // Whether a control is in the tab order.
    static bool tabStop(const forms::Control* control);
    // The channel count a power-meter driver name stands for: 3 with "TER", else 2 with "DUAL", else 1
    // (without regard to case).
    static int channelsOf(const QString& driverName);

private:
    void wireEvents();
    void onLoadDialog();
    void FillDriverList(int kind);
    void driverSelected();
    void SetPMLayout(int channels);
    void SetPMConfig(int config);
    void layOutKind(int kind);
    void applyBusType();
    void checkComPort();
    void checkSwitchOffTime();
    void setSwitchOffBox(bool on);
    void fillChannelBoxes(const QString& serialNumber, int channels);
    void closeDialog();
    void setWindowHeight(double twips);
    void setWindowWidth(double twips);

    // Save (instrsave.cpp)
    void cmdSaveClick();
    bool numberFieldsValid();
    bool powerMeterEntriesValid();
    void buildPowerMeterTexts();
    void storeEntries();
    void StoreInstrFields(model::Instrument& instr);
    model::InstrumentPtr addInstrument(model::InstrCollection& list, const QString& name);
    QString listFile() const;

    QPointer<Form> callerForm_;
    int dlgKind_ = 0;
    int dlgApp_ = 0;
    bool editMode_ = false;
    bool closed_ = false;
    QString origName_;
    model::ModCollectionPtr dlgMods_;
    QString snText_;
    QString posText_;
    qint16 dlgPMConfig_ = 0;
    bool dlgReady_ = false;
    bool busOk_ = false;
    bool pmTextsBuilt_ = false;  // the save built the meter's texts (else a changed meter keeps its own)
    bool widthCorrected_ = false;
};

// The one dialog of the program: the open one, or a new one.
InstrsPropsUi* instrsPropsUi();
// Shows it without waiting (it loads on its first showing) and returns it.
InstrsPropsUi* showInstrsPropsUi();

// True when an instrument of the list is named `name`, without regard to letter case.
bool IsNamePresent(const model::InstrCollection& list, const QString& name);

}  // namespace tarvo::instrdialogs
