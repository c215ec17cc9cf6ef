#include "model/runjournal.h"

#include "model/filestowrite.h"

#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace tarvo::model {

void RunJournal::reset(const QString& path, const std::vector<TestSpan>& spans) {
    file_.close();
    rows_ = {};
    range_ = ResultsJournalRows::range(spans);
    points_ = events_ = 0;
    last_.reset();
    ahead_ = false;
    complete_ = true;
    following_ = false;
    path_ = path;
}

bool RunJournal::open() {
    if (file_.isOpen()) return true;
    if (path_.isEmpty()) return false;
    // a journal of its name that an earlier run left (its results never written) is kept as that run's first
    if (const QString kept = keepStoppedRunJournal(path_); !kept.isEmpty())
        std::fprintf(stderr, "Tarvo Fendra: %s\n", qPrintable(kept));
    complete_ = file_.open(path_);
    if (!complete_) path_.clear();  // tried once: the run goes on, its results kept at its end alone
    return complete_;
}

void RunJournal::beginWithHeader(const QString& path, const std::vector<TestSpan>& spans) {
    reset(path, spans);
    if (open() && file_.append(range_))
        range_.clear();
    else
        complete_ = false;
}

void RunJournal::takeBack() {
    file_.closeAndRemove();
    reset({}, {});
}

void RunJournal::letGo(const QString& path) {
    if (path_.isEmpty() || QFileInfo(path_).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) return;
    file_.close();
    reset({}, {});
}

void RunJournal::follow(const QString& path, const std::vector<TestSpan>& spans) {
    const bool begunWithHeader = file_.isOpen() && path == path_;
    if (!begunWithHeader) {
        reset(path, spans);
    } else {
        range_ = ResultsJournalRows::range(spans);  // the range the run takes, over the one set
        rows_ = {};
        points_ = events_ = 0;
        last_.reset();
        ahead_ = false;
    }
    following_ = true;
    writeNewEntries();
}

void RunJournal::writeNewEntries() {
    const RunResults& r = theResults();
    if (!following_ || (!file_.isOpen() && !recordedBeyondItsStatements(r)) || !open()) return;
    QByteArray bytes = range_;
    // (a row written ahead stands after the point last written: that point is amended no more)
    if (!ahead_ && last_ && points_ > 0 && points_ <= r.points().size() && r.points()[points_ - 1] != *last_) {
        last_ = r.points()[points_ - 1];
        bytes += rows_.point(*last_, true);
    }
    for (; events_ < r.events().size(); ++events_) bytes += rows_.event(r.events()[events_]);
    for (; points_ < r.points().size(); ++points_) {
        last_ = r.points()[points_];
        bytes += rows_.point(*last_, std::exchange(ahead_, false));
    }
    append(bytes);
}

void RunJournal::writeAhead(const ResultPoint& row) {
    writeNewEntries();
    if (!following_ || !open()) return;
    const QByteArray bytes = range_ + rows_.point(row, ahead_);
    ahead_ = true;
    append(bytes);
}

void RunJournal::writeReportLine(int index, const QString& line) {
    if (!following_ || !open()) return;
    append(range_ + ResultsJournalRows::reportLine(index, line));
}

void RunJournal::append(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    if (file_.append(bytes))
        range_.clear();
    else
        complete_ = false;
}

QString RunJournal::end(bool resultsKept) {
    writeNewEntries();
    // its end is in it: the next start keeps it as it is, not as a run the program's end stopped
    if (!resultsKept && file_.isOpen() && complete_ && !file_.append(ResultsJournalRows::runEnded())) complete_ = false;
    const QString kept = !resultsKept && file_.isOpen() && complete_ ? path_ : QString();
    if (resultsKept)
        file_.closeAndRemove();
    else
        file_.close();
    reset({}, {});
    return kept;
}

RunJournal& runJournal() {
    static RunJournal journal;
    return journal;
}

}  // namespace tarvo::model
