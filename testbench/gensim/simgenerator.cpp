#include "testbench/gensim/simgenerator.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace tarvo::gensim {

namespace {
constexpr int PageBytes = 32;

// The leading number of a setting's argument ("80.5", "-10.0 dBm"); nullopt when it has none.
std::optional<double> leadingNumber(const QByteArray& argument) {
    const QByteArray text = argument.trimmed();
    if (text.isEmpty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.constData(), &end);
    if (end == text.constData() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool within(std::optional<double> v, double low, double high) { return v && *v >= low && *v <= high; }
}  // namespace

SimGenerator::SimGenerator(SimOptions options)
    : options_(std::move(options)), state_(options_.foundState.value_or(testbench::GeneratorState{})) {}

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
        followInterlockFault();
        // A generator that stopped answering takes no command either.
        const bool silent = options_.silent || (options_.silentAfter >= 0 && answered_ >= options_.silentAfter);
        QByteArray reply = silent ? QByteArray() : answer(command);
        if (!reply.isEmpty()) ++answered_;
        if (!reply.isEmpty() && !options_.garbage.isEmpty()) reply = options_.garbage;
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

// Open from the n-th frequency or level on, or right after the n-th user-port query (also when the fault
// is set after it, the door opened during a hold: RF drops), closed again once the fault is taken away
// (the door shut).
bool SimGenerator::followInterlockFault() {
    const bool atStep = options_.interlockAtStep > 0 && frequencySettings_ >= options_.interlockAtStep;
    const bool atLevel = options_.interlockAtLevel > 0 && levelSettings_ >= options_.interlockAtLevel;
    const bool afterQuery = options_.interlockAfterQuery > 0 && userPortQueries_ >= options_.interlockAfterQuery;
    const bool open = atStep || atLevel || afterQuery;
    if (open == state_.interlock) return false;
    state_.interlock = open;
    if (open) state_.rfOn = false;
    ++state_.sequence;
    return true;
}

bool SimGenerator::switchRfAtFrontPanel(bool on) {
    if ((on && interlocked()) || state_.rfOn == on) return false;
    state_.rfOn = on;
    ++state_.sequence;
    return true;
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
    if (key == "RFO" && argument == "ON" && interlocked()) return "RFO=ILCK*";
    if (!takeSetting(key, argument)) return key + "=SERR*";
    ++state_.sequence;
    return key + "=OK*";
}

// Takes a setting into the generator's state as the instrument would; false for one it refuses.
bool SimGenerator::takeSetting(const QByteArray& key, const QByteArray& argument) {
    const std::optional<double> value = leadingNumber(argument);
    if (key == "CFR") {
        if (!within(value, options_.minFreqMhz, options_.maxFreqMhz)) return false;
        state_.freqMhz = *value;
        // the frequency taken, the interlock may open with it: RF goes off and stays off
        ++frequencySettings_;
        followInterlockFault();
        return true;
    }
    if (key == "CLV") {
        if (!within(value, options_.minLevelDbm, options_.maxLevelDbm)) return false;
        state_.levelDbm = *value;
        ++levelSettings_;
        followInterlockFault();
        return true;
    }
    if (key == "MDE") {
        if (!within(value, 0, 100)) return false;
        state_.modDepth = int(*value);
        return true;
    }
    if (key == "MTY") {
        if (!within(value, 0, 11)) return false;
        state_.modType = int(*value);
        return true;
    }
    if (key == "MON" || key == "RFO") {
        if (argument != "ON" && argument != "OFF") return false;
        (key == "MON" ? state_.modOn : state_.rfOn) = argument == "ON";
        return true;
    }
    return true;
}

QByteArray SimGenerator::query(const QByteArray& body) {
    const QByteArray key = body.trimmed();
    if (options_.silentKeys.contains(key)) return {};
    if (options_.refuse.contains(key)) return key + "=SERR*";
    if (key == "IDN") return options_.identity;
    if (key == "S/N") return options_.serialNumber;
    if (key == "RFO") return state_.rfOn ? "RFO=On*" : "RFO=Off*";
    if (key == "UPP") {
        if (!options_.userPortText.isEmpty()) return "UPP=" + options_.userPortText + "*";
        const int port = state_.interlock ? options_.userPort | 8 : options_.userPort;  // bit 3: interlock open
        ++userPortQueries_;
        followInterlockFault();  // a door that opens right after this answer
        return "UPP=" + QByteArray::number(port).rightJustified(2, '0') + "*";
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
