#pragma once
// Loading one of the generator's three scan tables from the scan exchange file, in pages of
// 32 bytes, each page only after the generator has reported "READY".
#include "gendriver/commandset.h"
#include "gendriver/driverui.h"

#include <QByteArray>
#include <QString>

namespace tarvo::gendriver {

class ScanUpload {
public:
    static constexpr int PageBytes = 32;
    static constexpr int ReadyWaitMs = 4000;
    static constexpr int BreakMs = 2000;
    // The page count is a 16-bit number: larger files are refused.
    static constexpr qint64 MaxFileBytes = qint64(32767 - 2) * PageBytes;

    ScanUpload(CommandSet& commands, DriverUi& ui, QByteArray addressPrefix);

    // "SEND SCAN": reads the file from the folder, asks which scan, uploads.
    void sendScan(const QString& folder);
    // The "Send Scan" button: uploads the pages read last into scan 1, nothing else.
    bool upload(int scanChoice);

    int pageCount() const { return pageCount_; }
    const QByteArray& pages() const { return pages_; }
    int scanChoice() const { return scanChoice_; }

private:
    bool readExchangeFile(const QString& folder);
    bool sendPage(int page);
    void fail(const QString& text, const QString& title);

    CommandSet& commands_;
    DriverUi& ui_;
    QByteArray addressPrefix_;
    QByteArray pages_;
    int pageCount_ = 0;
    int scanChoice_ = 0;
};

}  // namespace tarvo::gendriver
