#include "gendriver/usbbackend.h"

#include <chrono>
#include <thread>

#ifdef TARVO_HAVE_FTDI
#include <ftdi.h>
#endif

namespace tarvo::gendriver {

// ---- FakeUsb ---------------------------------------------------------------------------

std::optional<QStringList> FakeUsb::listDescriptions() {
    ++listings;
    if (libraryMissing) return std::nullopt;
    return descriptions;
}

bool FakeUsb::open(const QString& description) {
    openRequests << description;
    // The text must match a listed description exactly, and the request is recorded even when it
    // is refused.
    if (refuseOpen || !descriptions.contains(description)) return false;
    isOpen = true;
    return true;
}

QByteArray FakeUsb::read(int count) {
    // left() stops at the end of the input, so asking for 10 bytes with 4 waiting returns 4 and
    // empties the queue.
    const QByteArray out = input.left(count);
    input.remove(0, out.size());
    return out;
}

bool FakeUsb::write(const QByteArray& bytes) {
    if (!isOpen) return false;
    // Recorded before the callback runs, so a callback that looks at `written` already finds these
    // bytes there.
    written += bytes;
    if (onWrite) onWrite(*this, bytes);
    return true;
}

bool FakeUsb::close() {
    // Counts calls, including those made while nothing is open.
    ++closes;
    isOpen = false;
    return true;
}

// ---- libftdi1 --------------------------------------------------------------------------

#ifdef TARVO_HAVE_FTDI

namespace {

class FtdiBackend : public UsbBackend {
public:
    FtdiBackend() = default;
    ~FtdiBackend() override {
        // The device must be closed before its context is freed.
        close();
        if (ctx_) ftdi_free(ctx_);
    }
    // The context has one owner; a copy would free it a second time.
    FtdiBackend(const FtdiBackend&) = delete;
    FtdiBackend& operator=(const FtdiBackend&) = delete;

    std::optional<QStringList> listDescriptions() override {
        if (!context()) return std::nullopt;
        ftdi_device_list* list = nullptr;
        const int count = ftdi_usb_find_all(ctx_, &list, 0, 0);
        if (count < 0) return std::nullopt;  // libusb cannot be used
        QStringList out;
        // Descriptions are copied out before the list is freed. A converter whose strings cannot
        // be read still takes its place, as an empty text.
        for (ftdi_device_list* d = list; d; d = d->next) out << descriptionOf(d->dev);
        ftdi_list_free(&list);
        return out;
    }

    bool open(const QString& description) override {
        if (!context()) return false;
        ftdi_device_list* list = nullptr;
        if (ftdi_usb_find_all(ctx_, &list, 0, 0) < 0) return false;
        bool opened = false;
        for (ftdi_device_list* d = list; d && !opened; d = d->next) {
            // The device belongs to the list, so it is opened before the list is freed. If a match
            // cannot be opened, the search goes on to the next one with the same description.
            if (descriptionOf(d->dev) == description) opened = ftdi_usb_open_dev(ctx_, d->dev) == 0;
        }
        ftdi_list_free(&list);
        if (opened) {
            open_ = true;
            // Milliseconds. The read limit is short because pull() also runs when nothing has
            // arrived, and it would hold the caller that long.
            ctx_->usb_read_timeout = 20;
            ctx_->usb_write_timeout = 1000;
            pending_.clear();
        }
        return opened;
    }

    bool setTransferSizes(int inSize, int outSize) override {
        return open_ && ftdi_read_data_set_chunksize(ctx_, unsigned(inSize)) == 0 &&
               ftdi_write_data_set_chunksize(ctx_, unsigned(outSize)) == 0;
    }
    bool setBaudRate(int baud) override { return open_ && ftdi_set_baudrate(ctx_, baud) == 0; }
    bool setLine8N1() override { return open_ && ftdi_set_line_property(ctx_, BITS_8, STOP_BIT_1, NONE) == 0; }

    int queueStatus() override {
        if (!open_) return -1;
        if (!pull()) return -1;
        return int(pending_.size());
    }

    QByteArray read(int count) override {
        // One pull at most, so the result may be shorter than count: with 4 bytes held and 3
        // arriving, read(10) returns 7.
        if (pending_.size() < count) pull();
        const QByteArray out = pending_.left(count);
        pending_.remove(0, out.size());
        return out;
    }

    bool write(const QByteArray& bytes) override {
        if (!open_) return false;
        const int n =
            ftdi_write_data(ctx_, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
        // A partly sent command counts as failed.
        return n == bytes.size();
    }

    bool purge() override {
        // Bytes already fetched must go as well as those in the chip, or an old answer would be
        // read as the reply to the next command.
        pending_.clear();
        return open_ && ftdi_tcioflush(ctx_) == 0;
    }

    bool close() override {
        // Closing twice is no error, which lets the destructor call this in any state.
        if (!open_) return true;
        open_ = false;
        pending_.clear();
        return ftdi_usb_close(ctx_) == 0;
    }

    bool waitForInput(int timeoutMs) override {
        // libftdi offers no descriptor to wait on: poll the converter in short reads.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Tested before the deadline, so a timeout of 0 still polls once. A failed poll gives
            // -1 and counts as no input yet.
            if (queueStatus() > 0) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    // The library is started on first use only, so a driver on the serial bus never loads USB.
    ftdi_context* context() {
        // A failed start is remembered and not tried again; later calls keep getting null.
        if (!ctx_ && !triedStart_) {
            triedStart_ = true;
            ctx_ = ftdi_new();
        }
        return ctx_;
    }

    QString descriptionOf(libusb_device* dev) {
        char description[256] = {};
        if (ftdi_usb_get_strings(ctx_, dev, nullptr, 0, description, sizeof description, nullptr, 0) < 0) return {};
        return QString::fromLatin1(description);
    }

    bool pull() {
        // One call takes at most 512 bytes; a longer backlog needs further pulls. Zero bytes is a
        // success that adds nothing.
        unsigned char buffer[512];
        const int n = ftdi_read_data(ctx_, buffer, sizeof buffer);
        if (n < 0) return false;
        pending_.append(reinterpret_cast<const char*>(buffer), n);
        return true;
    }

    ftdi_context* ctx_ = nullptr;
    bool triedStart_ = false;
    bool open_ = false;
    QByteArray pending_;
};

}  // namespace

std::unique_ptr<UsbBackend> makeFtdiBackend() { return std::make_unique<FtdiBackend>(); }

#else

namespace {

// Built without libftdi1: every listing reports the library as missing.
class MissingUsbLibrary : public UsbBackend {
public:
    std::optional<QStringList> listDescriptions() override { return std::nullopt; }
    bool open(const QString&) override { return false; }
    bool setTransferSizes(int, int) override { return false; }
    bool setBaudRate(int) override { return false; }
    bool setLine8N1() override { return false; }
    int queueStatus() override { return -1; }
    QByteArray read(int) override { return {}; }
    bool write(const QByteArray&) override { return false; }
    bool purge() override { return false; }
    bool close() override { return true; }
    bool waitForInput(int) override { return false; }
};

}  // namespace

std::unique_ptr<UsbBackend> makeFtdiBackend() { return std::make_unique<MissingUsbLibrary>(); }

#endif

}  // namespace tarvo::gendriver
