/*
 * Hosts the generator driver: builds its windows, gives it devices, clock and item storage, and
 * carries events both ways. A change or double click in a Form1 box goes to the driver, which
 * answers through the DriverUi methods. Form2 serves both the scan choice and the upload progress,
 * so each use first sets up its controls again. scanChoice_ carries a button press to the waiting
 * chooseScan, and pagesDrawn_ remembers how far the progress bar is filled. The constructor makes
 * the form before the driver and binds the events last.
 */
#include "gendriver/window.h"

#include "platform/files/programfolder.h"
#include "platform/forms/canvas.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

namespace tarvo::gendriver {

// ---- the clock ---------------------------------------------------------------------------

qint64 ClockTiming::nowMs() { return Clock::instance().nowMs(); }

void ClockTiming::sleepMs(qint64 ms) { Wait(double(ms)); }

// Waits for input on the bus for at most ms, but may come back earlier without any, so a caller
// that needs the full time has to call again.
void ClockTiming::waitForInput(BusLayer& bus, qint64 ms) {
    if (ms <= 0) return;
    Clock& clock = Clock::instance();
    if (clock.isFake()) {
        // On the fake clock the wait is spent on the clock itself, and only when no byte is there,
        // so input that has already arrived costs no time.
        if (bus.bytesWaiting() == 0) clock.sleepMs(ms);
        return;
    }
    const qint64 start = clock.nowMs();
    if (bus.waitForInput(int(ms))) return;
    // With ms = 50 and a bus that gave up after 2, left is 48 and the sleep is 5: the caller has
    // control again after about 7 ms.
    const qint64 left = ms - (clock.nowMs() - start);
    if (left > 0) clock.sleepMs(qMin<qint64>(left, 5));  // a closed port returns at once: do not spin
}

QString comPortsFile(const QString& driverFolder) {
    const QDir own(driverFolder);
    const QStringList candidates{own.absoluteFilePath(QStringLiteral("../Var/ComPorts.ini")),
                                 own.absoluteFilePath(QStringLiteral("Var/ComPorts.ini"))};
    for (const QString& candidate : candidates) {
        // The ".." is folded away before the name is looked up. The first candidate that is a
        // regular file wins; with neither present the result is an empty string.
        const QString found = files::resolveNoCase(QDir::cleanPath(candidate));
        if (QFileInfo(found).isFile()) return found;
    }
    return {};
}

// ---- the items: Form1's text boxes --------------------------------------------------------

class GeneratorWindow::WindowItems : public ItemStore {
public:
    explicit WindowItems(Form& form) : form_(form) {}
    // The box is the storage and nothing is cached, so a read gives what the box holds now. An
    // item whose box is not found reads as empty, and setText drops its write.
    QString text(Item item) const override {
        forms::TextBox* box = form_.textBox(QLatin1String(itemInfo(item).name));
        return box ? box->text() : QString();
    }
    void setText(Item item, const QString& text) override {
        if (forms::TextBox* box = form_.textBox(QLatin1String(itemInfo(item).name))) box->setText(text);
    }

private:
    // Not owned. form1_ is declared before items_ in the window, so the form is destroyed after
    // this store.
    Form& form_;
};

// ---- window tables ------------------------------------------------------------------------

namespace {

// Twips. The boxes end at 1200 + 2565 = 3765, which leaves a right margin of 120 in the client
// width of 3885 set in buildForm1.
constexpr double RowTop = 120;
constexpr double RowStep = 375;
constexpr double BoxHeight = 315;
constexpr double LabelLeft = 120;
constexpr double LabelWidth = 1020;
constexpr double BoxLeft = 1200;
constexpr double BoxWidth = 2565;
constexpr qint64 DarkBlue = 0x800000;  // 0x00BBGGRR

ControlSpec box(const char* name, double left, double top, double width, const char* text) {
    return row::textBox(QString::fromLatin1(name)).at(left, top, width, BoxHeight).text(QString::fromLatin1(text));
}

// The caption starts 45 below the top of its row and is 45 less high than a box, so both end at
// the same height. The labels share one name and differ by index.
ControlSpec label(int index, double top, const char* caption) {
    return row::label(QStringLiteral("Label1"), index)
        .at(LabelLeft, top + 45, LabelWidth, BoxHeight - 45)
        .caption(QString::fromLatin1(caption));
}

// Top of row n, counted from 0: row(3) is 120 + 3 * 375 = 1245. The function can share its name
// with the namespace in row::label, because a name before "::" is looked up among namespaces and
// types only.
double row(int n) { return RowTop + n * RowStep; }

// The box names must be those of the item table, since WindowItems and bindItems find the boxes by
// them. The three modulation boxes fill one box width with gaps of 60: 735 + 60 + 915 + 60 + 795 =
// 2565.
ControlTable form1Table() {
    auto start = [](Item item) { return itemInfo(item).startText; };
    return {
        label(0, row(0), "Frequency"),
        box("txtfreq", BoxLeft, row(0), BoxWidth, start(Item::Freq)),
        label(1, row(1), "Level"),
        box("TxtLevel", BoxLeft, row(1), BoxWidth, start(Item::Level)),
        label(2, row(2), "Modulation"),
        box("TxtModOnOff", BoxLeft, row(2), 735, start(Item::ModOnOff)),
        box("TxtIntExt", BoxLeft + 795, row(2), 915, start(Item::IntExt)),
        box("TxtModPer", BoxLeft + 1770, row(2), 795, start(Item::ModPer)),
        label(3, row(3), "RF"),
        box("TxtRFOffOn", BoxLeft, row(3), 735, start(Item::RFOffOn)),
        box("Text1", BoxLeft + 795, row(3), 735, start(Item::Text1)),
        label(4, row(4), "Expander"),
        box("TxtExpander", BoxLeft, row(4), BoxWidth, start(Item::Expander)),
        label(5, row(5), "Device"),
        box("TxtOK", BoxLeft, row(5), 735, start(Item::Ok)),
        box("TxtStatus", LabelLeft, row(6) + 60, 3645, start(Item::Status)),
        row::button(QStringLiteral("Cmd_sendTab"), 0)
            .at(BoxLeft + 1590, row(3), 975, BoxHeight)
            .caption(QStringLiteral("Send Scan")),
    };
}

// The picture box starts hidden and is shown by uploadStarted. The fourth button starts at 120 + 3
// * 1035 = 3225 and ends at 4200, flush with the label above.
ControlTable form2Table(const QString& prompt) {
    ControlTable t{
        row::label(QStringLiteral("PanStat")).at(120, 120, 4080, 495).caption(prompt),
        row::pictureBox(QStringLiteral("Pct")).at(120, 720, 4080, 375).hidden(),
    };
    const char* captions[] = {"Scan 1", "Scan 2", "Scan 3", "Abort"};
    for (int i = 0; i < 4; ++i)
        t.add(row::button(QStringLiteral("Which"), i)
                  .at(120 + i * 1035, 1200, 975, 375)
                  .caption(QString::fromLatin1(captions[i])));
    return t;
}

int vbIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information: return vbInformation;
        case BoxIcon::Exclamation: return vbExclamation;
        case BoxIcon::Plain: return 0;
    }
    return 0;
}

}  // namespace

// ---- the window ---------------------------------------------------------------------------

GeneratorWindow::GeneratorWindow(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    // A device that the setup leaves out is made and owned here; one that is given is borrowed and
    // must outlive the window. Afterwards setup_ points to the one in use, so later code need not
    // ask which it is.
    if (!setup_.serial) {
        ownSerial_ = std::make_unique<TermiosSerial>();
        setup_.serial = ownSerial_.get();
    }
    if (!setup_.usb) {
        ownUsb_ = makeFtdiBackend();
        setup_.usb = ownUsb_.get();
    }
    if (!setup_.timing) {
        ownTiming_ = std::make_unique<ClockTiming>();
        setup_.timing = ownTiming_.get();
    }
    // The model must be set in the setup, as it is dereferenced from here on. The form comes first
    // because the item store and the item host are made from it.
    buildForm1();
    items_ = std::make_unique<WindowItems>(*form1_);
    itemHost_ = std::make_unique<FormItemHost>(form1_.get());

    GeneratorDriver::Parts parts;
    parts.serial = setup_.serial;
    parts.usb = setup_.usb;
    parts.items = items_.get();
    parts.ui = this;
    parts.timing = setup_.timing;
    const QString portsFile = comPortsFile(setup_.driverFolder);
    // The file is searched for once, at construction, and its path is kept by value; the port
    // number is looked up in it at each call.
    parts.serialPath = [portsFile](int n) { return lookUpComPort(n, portsFile); };
    parts.scanFolder = setup_.scanFolder;
    driver_ = std::make_unique<GeneratorDriver>(*setup_.model, setup_.options, parts);
    // Bound last, because the handlers use driver_ without testing it.
    bindItems();
}

GeneratorWindow::~GeneratorWindow() {
    // The windows outlive the driver in member order: unhook them first.
    form1_->onQueryUnload({});
    form1_->removeEventFilter(this);
    // The server goes before the driver, since its owner-gone handler calls into driver_.
    if (server_) server_->stop();
    server_.reset();
    if (driver_) driver_->closing();
}

void GeneratorWindow::buildForm1() {
    form1_ = std::make_unique<Form>(QStringLiteral("Form1"));
    form1_->setCaption(setup_.model->caption);
    form1_->build(form1Table());
    form1_->setClientSizeTwips(3885, 2835);
    form1_->installEventFilter(this);
    // Cancel is left as it is, so the close goes ahead. The quit waits for the event loop, so this
    // handler has returned before the program ends. Driver and server are tested because a close
    // can come before either exists.
    form1_->onQueryUnload([this](bool&, int) {
        if (driver_) driver_->closing();
        if (server_) server_->stop();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    });
}

Form& GeneratorWindow::form2() {
    if (!form2_) buildForm2();
    return *form2_;
}

void GeneratorWindow::buildForm2() {
    form2_ = std::make_unique<Form>(QStringLiteral("Form2"));
    form2_->setCaption(QStringLiteral("Send Scan"));
    form2_->build(form2Table(setup_.model->scanPrompt));
    form2_->setClientSizeTwips(4320, 1695);
    form2_->onClick(QStringLiteral("Which"), [this](int index) {
        // Buttons count from 0 and choices from 1, which keeps 0 free for "nothing chosen yet".
        // Abort, index 3, becomes 4.
        scanChoice_ = index + 1;
        form2_->hide();
    });
}

void GeneratorWindow::bindItems() {
    int count = 0;
    const ItemInfo* table = itemTable(&count);
    for (int i = 0; i < count; ++i) {
        const Item item = table[i].item;
        if (item == Item::Ok || item == Item::Status) continue;
        const QString name = QLatin1String(table[i].name);
        // The item is captured by value, as the loop variable is gone by the time the handler
        // runs.
        form1_->onChange(name, [this, item] { driver_->itemChanged(item); });
        form1_->onDblClick(name, [this, item] { driver_->itemDoubleClicked(item); });
    }
    form1_->onClick(QStringLiteral("Cmd_sendTab"), [this](int) { driver_->sendScanButton(); });
}

// The server object stays in place when the start fails, so a set server_ does not mean that the
// name is being served.
bool GeneratorWindow::startServer(QString* error) {
    server_ = std::make_unique<exchange::Server>(setup_.serverName, QStringLiteral("Form1"), itemHost_.get());
    server_->onOwnerGone([this] { driver_->ownerGone(); });
    return server_->start(error);
}

void GeneratorWindow::load() {
    form1_->showMinimized();
    form1_->load();
    // Started after the form has loaded, so the driver's start finds its boxes in place.
    driver_->start();
}

bool GeneratorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form1_.get() && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize))
        keepMinimised();
    // The event is passed on, so the form still handles its own resize and state change.
    return QObject::eventFilter(watched, event);
}

void GeneratorWindow::keepMinimised() {
    if (setup_.options.service || form1_->isMinimized() || !form1_->isVisible()) return;
    // The state is changed from the event loop, not from inside the event that reports it. One
    // restore can queue several of these calls, so the state is tested again and the later ones do
    // nothing. With form1_ as context, a call still waiting is dropped when the form is destroyed.
    QTimer::singleShot(0, form1_.get(), [this] {
        if (!setup_.options.service && !form1_->isMinimized()) form1_->showMinimized();
    });
}

// A box that holds the exchange: while it is open no exchange message is taken, as while
// any other command of the driver runs. Scripted dialogs (tests) answer at once.
int GeneratorWindow::messageBox(const QString& text, int style, const QString& title) {
    if (!dynamic_cast<DesktopDialogs*>(&dialogs())) return dialogs().MsgBox(text, style, title);
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    if (style & vbInformation)
        box.setIcon(QMessageBox::Information);
    else if (style & vbExclamation)
        box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    // QMessageBox::exec() would run a loop that serves sockets too. This one leaves socket events
    // waiting until it ends, and finished ends it however the box is closed.
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    return vbOK;
}

void GeneratorWindow::showBox(const QString& text, const QString& title, BoxIcon icon) {
    messageBox(text, vbOKOnly | vbIcon(icon), title.isEmpty() ? setup_.model->helpTitle : title);
}

// Asks for a scan and returns 1 to 3 for a scan or 4 for Abort. It first undoes what uploadStarted
// did to Form2: bar hidden, buttons visible.
int GeneratorWindow::chooseScan(const QString& caption, const QString& prompt) {
    Form& f = form2();
    f.setCaption(caption);
    f.label(QStringLiteral("PanStat"))->setCaption(prompt);
    f.canvas(QStringLiteral("Pct"))->setVisible(false);
    for (forms::Control* which : f.array(QStringLiteral("Which"))) which->setVisible(true);
    // Reset before the window opens, or the choice of an earlier call would end the loop below at
    // once.
    scanChoice_ = 0;
    // The window is modal: exchange messages wait in the queue until a button is chosen.
    bool closedFromFrame = false;
    f.onQueryUnload([&closedFromFrame](bool& cancel, int mode) {
        if (mode == 0) {  // the operator closed the window: taken as "Abort"
            cancel = true;
            closedFromFrame = true;
        }
    });
    f.showForm(true);
    // A button, a close from the frame or a window hidden in some other way ends the loop; the
    // last two leave scanChoice_ at 0 and count as 4. WaitForMoreEvents lets the program sleep
    // between events.
    while (scanChoice_ == 0 && !closedFromFrame && f.isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::WaitForMoreEvents);
    // The handler refers to the local closedFromFrame, so it has to be removed before this method
    // returns.
    f.onQueryUnload({});
    f.hide();
    return scanChoice_ == 0 ? 4 : scanChoice_;
}

void GeneratorWindow::uploadStarted(const QString& caption, int pageCount) {
    Form& f = form2();
    f.setCaption(caption);
    for (forms::Control* which : f.array(QStringLiteral("Which"))) which->setVisible(false);
    forms::Canvas* pct = f.canvas(QStringLiteral("Pct"));
    pct->setVisible(true);
    f.show();
    pct->Cls();
    // One page is one unit wide, whatever the width in pixels. An upload of 0 pages gets a width
    // of 1, so the scale is not empty.
    pct->Scale(0, 0, qMax(pageCount, 1), 10);
    pagesDrawn_ = 0;
}

void GeneratorWindow::uploadPrompt(const QString& text) { form2().label(QStringLiteral("PanStat"))->setCaption(text); }

// Fills only the new part of the bar: going from 2 to 3 pages of 8 paints x from 2 to 3 on a scale
// of 0 to 8. The page count is therefore a running total, not an increment.
void GeneratorWindow::uploadProgress(int pagesDone) {
    forms::Canvas* pct = form2().canvas(QStringLiteral("Pct"));
    pct->Line(pagesDrawn_, 0, pagesDone, 10, DarkBlue, forms::Canvas::LineShape::FilledBox);
    pagesDrawn_ = pagesDone;
    // repaint() draws at once, where update() would wait until control is back in the event loop.
    if (QWidget* w = pct->widget()) w->repaint();
}

void GeneratorWindow::uploadClosed() {
    // Tested directly, as form2() would build the window just to hide it.
    if (form2_) form2_->hide();
}

// Does not quit by itself: the server is asked to do so after its reply. Without a server only the
// flag remains, to be read through exitRequested().
void GeneratorWindow::exitProgram() {
    exitRequested_ = true;
    if (server_) server_->quitAfterReply(0);
}

}  // namespace tarvo::gendriver
