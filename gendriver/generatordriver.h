#pragma once
// The generator driver behind its window: the item handlers, the command interpreter of
// TxtExpander, the start-up command and the end of the program.
#include "gendriver/buslayer.h"
#include "gendriver/commandline.h"
#include "gendriver/commandset.h"
#include "gendriver/driverui.h"
#include "gendriver/items.h"
#include "gendriver/model.h"
#include "gendriver/scanupload.h"
#include "gendriver/timing.h"

#include <memory>

namespace tarvo::gendriver {

class GeneratorDriver {
public:
    struct Parts {
        SerialDevice* serial = nullptr;
        UsbBackend* usb = nullptr;
        ItemStore* items = nullptr;
        DriverUi* ui = nullptr;
        Timing* timing = nullptr;
        std::function<PortLookup(int)> serialPath;  // device of COM port n
        QString scanFolder;                         // where the scan exchange file is looked up
        std::function<void(const QString&)> plainMessage;
    };

    GeneratorDriver(const GenModel& model, const StartOptions& options, Parts parts);

    // What the window does while it loads: help box, capability reply or the start-up commands (RF off,
    // then the depth).
    void start();
    // A poked or typed item text changed. Runs the item's handler while the link is active
    // (Text1 always); changes made by the driver itself while a handler runs are ignored.
    void itemChanged(Item item);
    // A double-click at the window: the same handler, whatever the link state.
    void itemDoubleClicked(Item item);
    // The "Send Scan" button: the pages read last, into scan 1.
    void sendScanButton();
    // The window closes: the bus is closed.
    void closing();
    // The test program that started the driver is gone: RF and modulation are switched off at the
    // generator (when the driver has a bus to reach it), then the bus is closed.
    void ownerGone();

    const StartOptions& options() const { return options_; }
    CommandSet& commands() { return commands_; }
    BusLayer& bus() { return bus_; }
    ScanUpload& scanUpload() { return scanUpload_; }

private:
    void startUpWithRfOff();
    void runHandler(Item item);
    void frequencyChanged();
    void levelChanged();
    void modDepthChanged();
    void modTypeChanged();
    void modOnOffChanged();
    void rfChanged();
    void keepOpenChanged();
    void interpret();
    void checkDevice();
    QString identityText() const;
    QString word(Item item) const;  // upper-cased, trimmed
    bool isExitCommand(Item item) const;

    const GenModel& model_;
    StartOptions options_;
    Parts parts_;
    BusLayer bus_;
    CommandSet commands_;
    ScanUpload scanUpload_;
    bool handling_ = false;
};

// The modulation type word of TxtIntExt → the generator's type number; -1 for an unknown word.
int modulationTypeFor(const QString& word);
// True for the type words after which TxtExpander reads "1HZPULSE YES".
bool answersPulseCapability(const QString& word);

}  // namespace tarvo::gendriver
