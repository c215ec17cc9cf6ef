#include "testbench/gensim/simgenerator.h"

namespace tarvo::gensim {

namespace {
constexpr int PageBytes = 32;
}

SimGenerator::SimGenerator(SimOptions options) : options_(std::move(options)) {}

QByteArray SimGenerator::feed(const QByteArray& bytes) {
    if (uploading_) return uploadBytes(bytes);
    pending_ += bytes;
    QByteArray out;
    for (;;) {
        const qsizetype start = pending_.indexOf('#');
        if (start < 0) {
            pending_.clear();  // bytes outside a command are line noise
            break;
        }
        const qsizetype end = pending_.indexOf('*', start);
        if (end < 0) {
            pending_.remove(0, start);
            break;
        }
        const QByteArray command = pending_.mid(start, end - start + 1);
        pending_.remove(0, end + 1);
        commands_ << command;
        QByteArray reply = answer(command);
        if (!reply.isEmpty() && !options_.garbage.isEmpty()) reply = options_.garbage;
        if (options_.silent) reply.clear();
        out += reply;
        if (uploading_) {  // bytes after the upload command are page data
            const QByteArray rest = pending_;
            pending_.clear();
            out += uploadBytes(rest);
            break;
        }
    }
    return out;
}

QByteArray SimGenerator::answer(const QByteArray& command) {
    const QByteArray body = command.mid(1, command.size() - 2);  // without "#" and "*"
    if (body.startsWith('S') && body.size() >= 4) {
        const QByteArray key = body.mid(1, 3);
        return setting(key, body.mid(4).trimmed());
    }
    if (body.startsWith('?')) return query(body.mid(1));
    // "#aaXk*": scan upload into scan k.
    const qsizetype x = body.indexOf('X');
    if (x >= 0 && x + 1 < body.size()) {
        uploading_ = true;
        uploadScan_ = body.mid(x + 1).toInt();
        pagesDone_ = 0;
        pageBuffer_.clear();
        uploaded_.clear();
        return options_.readyWord;
    }
    return {};
}

QByteArray SimGenerator::setting(const QByteArray& key, const QByteArray& argument) {
    if (options_.silentKeys.contains(key)) return {};
    if (options_.refuse.contains(key)) return key + "=SERR*";
    if (key == "RFO") {
        if (argument == "ON" && options_.interlock) return "RFO=ILCK*";
        rfOn_ = argument == "ON";
    }
    return key + "=OK*";
}

QByteArray SimGenerator::query(const QByteArray& body) {
    const QByteArray key = body.trimmed();
    if (options_.silentKeys.contains(key)) return {};
    if (options_.refuse.contains(key)) return key + "=SERR*";
    if (key == "IDN") return options_.identity;
    if (key == "S/N") return options_.serialNumber;
    if (key == "RFO") return rfOn_ ? "RFO=On*" : "RFO=Off*";
    if (key == "UPP") {
        if (!options_.userPortText.isEmpty()) return "UPP=" + options_.userPortText + "*";
        return "UPP=" + QByteArray::number(options_.userPort).rightJustified(2, '0') + "*";
    }
    return {};
}

QByteArray SimGenerator::uploadBytes(const QByteArray& bytes) {
    QByteArray out;
    pageBuffer_ += bytes;
    while (pageBuffer_.size() >= PageBytes) {
        uploaded_ += pageBuffer_.left(PageBytes);
        pageBuffer_.remove(0, PageBytes);
        const int page = pagesDone_++;
        if (options_.uploadSilentPage >= 0 && page >= options_.uploadSilentPage) continue;
        out += page == options_.uploadFailPage ? options_.failureWord : options_.readyWord;
    }
    return out;
}

void SimGenerator::endUpload() {
    uploading_ = false;
    pageBuffer_.clear();
}

}  // namespace tarvo::gensim
