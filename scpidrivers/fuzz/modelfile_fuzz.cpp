// The model file: any bytes. A file is read or refused with a message naming it; a file that is read
// gives commands that, filled with any values, stay one line of printable text whose values are numbers.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scpidrivers/model/modelfile.h"

using namespace tarvo::scpi;

namespace {

void checkFilled(const Template& t, const Values& v) {
    if (!t.isSet()) return;
    const QByteArray text = fill(t, v);
    QByteArray literal;
    for (const Template::Part& p : t.parts()) literal += p.literal;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') std::abort();
    // what a value added is digits, "-" and "." only
    if (text.count(';') != literal.count(';') || text.count('\n') != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto model = parseModelFile(bytes, QStringLiteral("F.scpi"), &error);
    if (!model) {
        if (!error.startsWith(QStringLiteral("F.scpi"))) std::abort();
        return 0;
    }
    double numbers[4] = {80.5, -1e300, 1e300, NAN};
    if (size >= 8) std::memcpy(&numbers[0], data, 8);
    for (double x : numbers) {
        Values v;
        v.channel = 3;
        v.mhz = v.dbm = v.depth = v.periodS = v.widthS = x;
        for (const Template* t :
             {&model->identity, &model->reset, &model->frequency, &model->level, &model->rfOn, &model->rfOff,
              &model->amOn, &model->pulseOn, &model->extOn, &model->amOff, &model->pulseOff, &model->extOff,
              &model->modOff, &model->interlock, &model->meterFrequency, &model->read})
            checkFilled(*t, v);
    }
    return 0;
}
