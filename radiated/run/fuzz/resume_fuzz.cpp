// The window part of a radiated calibration's resume: any vector header (range, step, level,
// positions, method, percent flag; read from the unfinished vector file) against any present
// settings gives the differences told to the operator, and once the settings have taken the vector's
// there is nothing left to tell (unless the vector holds values that equal nothing, NaN).
#include "radiated/run/resume.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tarvo;
using namespace tarvo::model;

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <typename T>
    T next() {
        T value{};
        unsigned char raw[sizeof(T)] = {};
        for (unsigned char& b : raw) b = at_ < size_ ? data_[at_++] : 0;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    RadCalVector v;
    v.StartFreq = in.next<float>();
    v.StopFreq = in.next<float>();
    v.Step = in.next<float>();
    v.Level = in.next<float>();
    v.Positions = in.next<qint16>();
    v.CalMethod = in.next<qint16>();
    v.StepInPercent = in.next<qint16>();
    TestSettings s;
    s.StartFreq = in.next<float>();
    s.StopFreq = in.next<float>();
    s.StepFreq = in.next<float>();
    s.StepPercent = in.next<float>();
    s.TestLevel = in.next<float>();
    s.Positions = in.next<qint16>();
    s.CalMethod = in.next<qint16>();
    s.StepInPercent = in.next<qint16>();

    const radiated::VectorDifferences told = radiated::unfinishedTableDifferences(v, s);
    check(told.changed == !told.text.isEmpty());

    radiated::takeVectorSettings(v, s);
    const bool comparable =
        !std::isnan(v.StartFreq) && !std::isnan(v.StopFreq) && !std::isnan(v.Step) && !std::isnan(v.Level);
    const radiated::VectorDifferences after = radiated::unfinishedTableDifferences(v, s);
    if (comparable) check(!after.changed);
    check((s.StepInPercent != 0) == (v.StepInPercent != 0));
    check((s.CondStepInPercent != 0) == (v.StepInPercent == 0));
    return 0;
}
