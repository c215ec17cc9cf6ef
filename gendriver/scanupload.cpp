/*
 * Reads the scan exchange file into blank-padded pages and sends them to the generator one at a
 * time. sendScan reads the file, asks for the scan and opens the bus around upload, while upload
 * itself expects a bus that is ready. sendPage waits for the generator's word before each page.
 * The pages stay in memory after an upload, so upload can be called again without reading the
 * file.
 */
#include "gendriver/scanupload.h"

#include "platform/files/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::gendriver {

namespace {

// The file of that name in the folder, the name matched without regard to case.
QString findWithoutCase(const QString& folder, const QString& name) {
    const QString path = files::resolveNoCase(QDir(folder).absoluteFilePath(name));
    // A folder of that name does not count; the empty result stands for no file.
    return QFileInfo(path).isFile() ? path : QString();
}

QByteArray trimTrailingBlanks(QByteArray bytes) {
    while (!bytes.isEmpty() && bytes.back() == ' ') bytes.chop(1);
    return bytes;
}

}  // namespace

ScanUpload::ScanUpload(CommandSet& commands, DriverUi& ui, QByteArray addressPrefix)
    : commands_(commands), ui_(ui), addressPrefix_(std::move(addressPrefix)) {}

// The failing ends of sendPage pass through here, so an upload display that was started is also
// closed.
void ScanUpload::fail(const QString& text, const QString& title) {
    ui_.showBox(text, title, BoxIcon::Exclamation);
    ui_.uploadClosed();
}

bool ScanUpload::readExchangeFile(const QString& folder) {
    const QString& name = commands_.model().scanFile;
    const QString path = findWithoutCase(folder, name);
    if (path.isEmpty()) {
        ui_.showBox(QStringLiteral("Exchange File Not Found"), name, BoxIcon::Exclamation);
        return false;
    }
    QFile file(path);
    // Tested before reading, so an oversized file is not loaded. The limit is 32765 * 32 = 1048480
    // bytes, which gives exactly 32767 pages below.
    if (file.size() > MaxFileBytes) {
        ui_.showBox(QStringLiteral("Exchange File too large (more than ") + QString::number(MaxFileBytes) +
                        QStringLiteral(" bytes)"),
                    name, BoxIcon::Exclamation);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ui_.showBox(QStringLiteral("Exchange File cannot be read"), name, BoxIcon::Exclamation);
        return false;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ui_.showBox(QStringLiteral("Exchange File cannot be read"), name, BoxIcon::Exclamation);
        return false;
    }
    // A file of 100 bytes gives 100 / 32 + 2 = 5 pages, or 160 bytes, the last 60 of them blanks.
    // An empty file gives two blank pages. Pages and count change only here, so a failed read
    // keeps the earlier ones.
    pageCount_ = int(content.size() / PageBytes + 2);
    pages_ = QByteArray(qsizetype(pageCount_) * PageBytes, ' ');
    pages_.replace(0, content.size(), content);
    return true;
}

void ScanUpload::sendScan(const QString& folder) {
    ItemStore& items = commands_.items();
    items.setText(Item::Expander, QString());
    items.setText(Item::Ok, QString());
    commands_.bus().setBreak(false);
    if (!readExchangeFile(folder)) return;
    // Asked before the bus is opened; a choice outside 1 to 3 ends the command with nothing sent.
    scanChoice_ = ui_.chooseScan(QStringLiteral("Send SCAN TABLE UTILITY"), commands_.model().scanPrompt);
    if (scanChoice_ < 1 || scanChoice_ > 3) return;
    if (!commands_.bus().openBus(true, busmode::Open)) {
        commands_.reportBusError();
        return;
    }
    upload(scanChoice_);
    // Reached after a failed upload too, since its result is not tested.
    commands_.bus().openBus(true, busmode::Close);
}

bool ScanUpload::upload(int scanChoice) {
    BusLayer& bus = commands_.bus();
    ui_.uploadStarted(QStringLiteral("Sending Scan #") + QString::number(scanChoice), pageCount_);
    // The generator's scan number starts at zero: scan 1 goes out as X0, scan 3 as X2.
    bus.writeText(addressPrefix_ + "X" + QByteArray::number(scanChoice - 1) + "*");
    ui_.uploadPrompt(QStringLiteral("Waiting for 'READY' "));
    for (int page = 0; page < pageCount_; ++page) {
        ui_.uploadProgress(page + 1);
        if (!sendPage(page)) return false;
        ui_.uploadPrompt(QStringLiteral("Sending PAGE ") + QString::number(page + 1));
    }
    // The extra call starts past the last byte, so it writes no page and only waits for the READY
    // that follows the last one.
    if (!sendPage(pageCount_)) return false;
    bus.setBreak(true);
    ui_.uploadPrompt(QStringLiteral("Pages SENT"));
    commands_.delayMs(BreakMs);
    bus.setBreak(false);
    ui_.uploadClosed();
    return true;
}

bool ScanUpload::sendPage(int page) {
    BusLayer& bus = commands_.bus();
    Timing& timing = commands_.timing();
    QByteArray received;
    // One deadline covers the whole wait; bytes that trickle in do not extend it.
    const qint64 deadline = timing.nowMs() + ReadyWaitMs;
    for (;;) {
        const int waiting = bus.bytesWaiting();
        if (waiting > 0) {
            const QByteArray fresh = bus.readBytes(waiting);
            // Blanks at the end of the earlier bytes are dropped before joining, so "REA "
            // followed by "DY" still reads as READY.
            received = trimTrailingBlanks(received) + fresh;
        }
        // Tested before READY, so an answer holding both counts as a failure.
        if (received.toUpper().contains("FAILURE")) {
            fail(QStringLiteral("Hardware Cannot STORE "), commands_.model().uploadFailureTitle);
            return false;
        }
        if (received.contains("READY")) {
            bus.drainOutput();
            const qsizetype from = qsizetype(page) * PageBytes;
            if (from < pages_.size()) bus.writeText(pages_.mid(from, PageBytes));
            bus.drainOutput();
            return true;
        }
        const qint64 left = deadline - timing.nowMs();
        if (left <= 0) {
            fail(QStringLiteral("READY not RECEIVED"), commands_.model().uploadTimeoutTitle);
            return false;
        }
        timing.waitForInput(bus, left);
    }
}

}  // namespace tarvo::gendriver
