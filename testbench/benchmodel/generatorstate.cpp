#include "testbench/benchmodel/generatorstate.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

namespace tarvo::testbench {

QByteArray stateText(const GeneratorState& s) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "freq %.9g\nlevel %.9g\nrf %d\nmod %d\ntype %d\ndepth %d\ninterlock %d\nseq %llu\n", s.freqMhz,
                  s.levelDbm, s.rfOn ? 1 : 0, s.modOn ? 1 : 0, s.modType, s.modDepth, s.interlock ? 1 : 0,
                  static_cast<unsigned long long>(s.sequence));
    return QByteArray(text);
}

std::optional<GeneratorState> parseState(const QByteArray& text) {
    GeneratorState s;
    int seen = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() != 2) continue;
        bool ok = false;
        const QByteArray& key = words[0];
        const double v = words[1].toDouble(&ok);
        if (!ok) return std::nullopt;
        ++seen;
        if (key == "freq")
            s.freqMhz = v;
        else if (key == "level")
            s.levelDbm = v;
        else if (key == "rf")
            s.rfOn = v != 0;
        else if (key == "mod")
            s.modOn = v != 0;
        else if (key == "type")
            s.modType = int(v);
        else if (key == "depth")
            s.modDepth = int(v);
        else if (key == "interlock")
            s.interlock = v != 0;
        else if (key == "seq")
            s.sequence = quint64(v);
        else
            --seen;
    }
    if (seen < 3) return std::nullopt;
    return s;
}

bool publishState(const QString& path, const GeneratorState& state) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new" + QByteArray::number(::getpid());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const QByteArray text = stateText(state);
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

std::optional<GeneratorState> readState(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    return parseState(QByteArray(buffer, int(n)));
}

}  // namespace tarvo::testbench
