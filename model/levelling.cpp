/*
 * Holds the rules that runs use to judge and plan levels: when levelling has settled, how many
 * steps a sweep has, where a calibration point starts and how positions are sorted. Apart from the
 * shared window behind levelWindow(), the functions keep no state and work from their arguments.
 * That window carries its entries from one levelling to the next unless ResetLevelWindow is called
 * between them.
 */
#include "model/levelling.h"

#include "model/conversions.h"
#include "model/leveltables.h"
#include "platform/files/vbnum.h"

#include <cmath>
#include <limits>

namespace tarvo::model {

bool LevelWindow::Push(float levelDb, float* highest) {
    // Whole tenths make the equality tests below exact: 10.04 dB and 9.98 dB both count as 100.
    const qint16 v = vb::CInt(double(levelDb) * 10.0);
    // Moves from the oldest end, so each entry is copied before it is overwritten.
    for (int i = 5; i > 0; --i) entries_[i] = entries_[i - 1];
    entries_[0] = v;
    const auto& e = entries_;
    // Every second entry must agree, so 100, 101, 100, 101, 100, 101 is settled as well as six
    // equal ones. Entries still Empty after a Reset differ from real levels, so it takes six
    // pushes.
    const bool settled = e[0] == e[2] && e[1] == e[3] && e[2] == e[4] && e[3] == e[5];
    float top = -9999.0f;
    for (int i = 0; i < 4; ++i) top = std::max(top, float(e[i]));
    if (highest) *highest = top / 10.0f;
    return settled;
}

LevelWindow& levelWindow() {
    static LevelWindow window;
    return window;
}

float RadTableFreqAt(const RadTable& table, float freqMHz) { return gridOf(table).freqAt(freqMHz); }

qint16 CountSweepSteps(float start, float stop, float stepPercent) {
    const float r = 1.0f + stepPercent / 100.0f;
    // Start and stop must be above 0 and the step not 0, or the logarithms give no finite count.
    // From 100 to 200 at 10 % the quotient is about 7.27, so n is 7.
    const qint16 n = vb::CInt(std::log(double(stop) / double(start)) / std::log(double(r)));
    const float fn = float(double(start) * std::pow(double(r), n));
    const double d1 = std::fabs(double(stop) - double(fn));
    // Compares the frequency after n steps with the one after n + 1 and keeps the nearer to stop:
    // 194.9 is 5.1 away and 214.4 is 14.4 away, so 7 stays.
    const double d2 = std::fabs(double(stop) - double(r) * double(fn));
    // a count past the 16 bits stays at their top: it never wraps round to a count that would pass
    return d2 >= d1 || n == std::numeric_limits<qint16>::max() ? n : qint16(n + 1);
}

float RadStartLevel(const TestSettings& s, float lastCalLevel) {
    // With GenMinLevel -60 and a last level of -50 the start is -59, since -70 would lie below the
    // generator's least level.
    if (s.CalMethod) return MaxOf(s.GenMinLevel + 1.0f, lastCalLevel - 20.0f);
    return lastCalLevel;
}

QString RadTableName(const QString& suffix, const TestSettings& s) {
    return QStringLiteral("tab_") + QString::number(vb::CLng(double(s.TestLevel))) + suffix;
}

bool CheckInstrumentRange(const Instrument& in, const TestSettings& s) {
    if (s.MultiScan) return true;
    // One break point from 0.01 up to below 1e10 is enough to pass, and the instrument's limits
    // are then not looked at.
    for (float f : s.BreakFreq) {
        if (f >= 0.01f && double(f) < 1e10) return true;
    }
    return in.FreqLLimit <= s.StartFreq && in.FreqHLimit >= s.StopFreq;
}

bool RadIsTableLevelRun(qint16 radCalPosition, const TestSettings& s) {
    return radCalPosition == 0 && s.StandardMode != 0;
}

bool CondIsTableLevelRun(bool condCalibrating, bool currentProbeRun) { return !condCalibrating && !currentProbeRun; }

bool AutoIsTableLevelRun(qint32 testMethod, bool autoCalibrating, bool currentProbeRun) {
    return testMethod != 5 && !autoCalibrating && !currentProbeRun;
}

namespace {

void mergeSort(std::vector<PositionPair>& a, std::vector<PositionPair>& w, int lo, int hi) {
    if (hi <= lo) return;
    if (hi == lo + 1) {
        // Swaps only when strictly greater, so equal values keep their order; the merge below
        // takes the left half first on a tie for the same reason.
        if (a[lo].Value > a[hi].Value) std::swap(a[lo], a[hi]);
        return;
    }
    const int mid = lo + (hi - lo) / 2;
    mergeSort(a, w, lo, mid);
    mergeSort(a, w, mid + 1, hi);
    int i = lo, j = mid + 1, k = lo;
    while (i <= mid && j <= hi) w[k++] = a[i].Value <= a[j].Value ? a[i++] : a[j++];
    while (i <= mid) w[k++] = a[i++];
    while (j <= hi) w[k++] = a[j++];
    for (k = lo; k <= hi; ++k) a[k] = w[k];
}

}  // namespace

void SortPairsByValue(std::vector<PositionPair>& pairs, std::vector<PositionPair>& work, int lower, int upper) {
    if (pairs.empty()) return;
    // An upper bound of 0 always means the whole list, whatever `lower` is.
    if (upper == 0) {
        lower = 0;
        upper = int(pairs.size()) - 1;
    }
    lower = std::max(lower, 0);
    upper = std::min(upper, int(pairs.size()) - 1);
    // The work list only grows, so a caller may pass the same one again; its contents afterwards
    // have no meaning.
    if (work.size() < pairs.size()) work.resize(pairs.size());
    mergeSort(pairs, work, lower, upper);
}

bool isSafeFileStem(const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty()) return false;
    // ".." is refused anywhere in the name, so "a..b" fails too.
    return !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char('\\')) && !t.contains(QChar(0)) &&
           !t.contains(QLatin1String(".."));
}

}  // namespace tarvo::model
