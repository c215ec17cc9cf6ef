#pragma once
// The driver program's windows: Form1, whose text boxes are the exchange items, and the
// scan-choice window Form2. Binds the driver to its window and to the exchange server.
#include "gendriver/generatordriver.h"

#include "platform/exchange/server.h"
#include "platform/forms/form.h"
#include "platform/forms/formitemhost.h"

#include <QObject>

#include <memory>

namespace tarvo::gendriver {

// The driver's waits on the program's one clock.
class ClockTiming : public Timing {
public:
    qint64 nowMs() override;
    void sleepMs(qint64 ms) override;
    void waitForInput(BusLayer& bus, qint64 ms) override;
};

// Where the driver finds the device of COM port n: Var/ComPorts.ini of the program folder
// above its own Generators folder, else Var/ComPorts.ini beside the driver itself.
QString comPortsFile(const QString& driverFolder);

class GeneratorWindow : public QObject, private DriverUi {
    Q_OBJECT
public:
    struct Setup {
        const GenModel* model = nullptr;
        StartOptions options;
        QString serverName;              // the exchange application name: the program's file name
        QString driverFolder;            // the folder of the driver program
        QString scanFolder;              // where the scan exchange file is looked up
        SerialDevice* serial = nullptr;  // defaults: termios port, libftdi1, the program clock
        UsbBackend* usb = nullptr;
        Timing* timing = nullptr;
    };

    explicit GeneratorWindow(Setup setup, QObject* parent = nullptr);
    ~GeneratorWindow() override;

    // Registers the exchange service; false (with the reason) when that fails.
    bool startServer(QString* error = nullptr);
    // Shows the window minimised and runs the command-line handling of the load.
    void load();

    Form& form1() { return *form1_; }
    Form& form2();
    GeneratorDriver& driver() { return *driver_; }
    exchange::ItemHost& itemHost() { return *itemHost_; }
    bool exitRequested() const { return exitRequested_; }

private:
    class WindowItems;

    void buildForm1();
    void buildForm2();
    void bindItems();
    void keepMinimised();
    bool eventFilter(QObject* watched, QEvent* event) override;
    int messageBox(const QString& text, int style, const QString& title);

    // DriverUi
    void showBox(const QString& text, const QString& title, BoxIcon icon) override;
    int chooseScan(const QString& caption, const QString& prompt) override;
    void uploadStarted(const QString& caption, int pageCount) override;
    void uploadPrompt(const QString& text) override;
    void uploadProgress(int pagesDone) override;
    void uploadClosed() override;
    void exitProgram() override;

    Setup setup_;
    std::unique_ptr<SerialDevice> ownSerial_;
    std::unique_ptr<UsbBackend> ownUsb_;
    std::unique_ptr<Timing> ownTiming_;
    std::unique_ptr<Form> form1_;
    std::unique_ptr<Form> form2_;
    std::unique_ptr<WindowItems> items_;
    std::unique_ptr<FormItemHost> itemHost_;
    std::unique_ptr<exchange::Server> server_;
    std::unique_ptr<GeneratorDriver> driver_;
    int scanChoice_ = 0;
    int pagesDrawn_ = 0;
    bool exitRequested_ = false;
};

}  // namespace tarvo::gendriver
