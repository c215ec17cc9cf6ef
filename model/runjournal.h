#pragma once
// The results journal of the run in progress ("<report>.journal", the rows of results.h "the results
// journal"): what the run records goes on the disk entry by entry as it is added, synced, so a kill, a crash or
// a power cut keeps it. A test's journal begins with its report's header (the test information's Done), so
// that whatever the moment a kill meets the run after it (its start, its first point levelled with RF on), the
// next start finds the run it began and closes its report; a calibration's (its report has no name before its
// end) once it records something beyond the statement its results begin with. Every entry of the run's
// results (theResults()) goes into it as it is added: the run's points and events, and the operator's note
// the event log saves in a pause.
//
//   model::runJournal().beginWithHeader(model::resultsJournalPath(report), spans);  // the header is written
//   model::runJournal().follow(path, spans);               // the run's results begin (runcore::beginResults)
//   model::theResults().addEvent(...);
//   model::runJournal().writeNewEntries();                 // on the disk before anything else happens
//   model::runJournal().end(resultsKept);                  // the run's results file is written, or not
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/fileio.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarvo::model {

class RunJournal {
public:
    // A test's report has its header: its journal opens at `path` at once (a journal an earlier run of the name
    // left kept as that run's first) and states the test's range as set (`spans`); the run's results, when they
    // begin, go on in it.
    void beginWithHeader(const QString& path, const std::vector<TestSpan>& spans);
    // The header is taken back (the test never switched RF on): the journal goes with it.
    void takeBack();
    // The run the journal at `path` is of was given up before its first point: the journal is no longer held
    // (it stays on the disk, as it is, for whoever closes that run: model::closeRunGivenUp); no other journal is
    // let go.
    void letGo(const QString& path);
    // The run's results begin (theResults() begun): from now on each entry goes into the journal at `path`, after
    // the run's range as it takes it (`spans`). A journal the header began there goes on, the statement the
    // results begin with written at once; else one opens once the results hold more than that statement (a
    // calibration refused before its first point leaves none).
    void follow(const QString& path, const std::vector<TestSpan>& spans);
    // Appends what the results hold and the journal not yet: the point last written again when more was learnt
    // of it since (its EUT verdict), and every entry added since. Called as each entry is added, and as more is
    // learnt of the point last added.
    void writeNewEntries();
    // A point's row learnt before the run adds it (a closed loop's EUT verdict, judged before the point's row,
    // and the threshold its search found): on the disk now, after the entries before it. The next point the
    // results add takes its place in the journal (the point's own row, the verdict with it), and so does this
    // again when more is learnt before that row (kJournalAmends).
    void writeAhead(const ResultPoint& row);
    // The report's line `index` (from 0) of the lines a test's end adds after its end block (the EUT's NOGO
    // lines), as it stands now: a start that closes the report of a run its program left mid-run adds them.
    void writeReportLine(int index, const QString& line);
    // The run's end: the journal goes once its results file is whole (`resultsKept`, or it recorded nothing to
    // keep); else it stays, every entry in it and marked as ended, for the next start to keep as the run's
    // partial results. Nothing of the run is written after it. The journal's path when it stays with every
    // entry of the run in it, else empty.
    QString end(bool resultsKept);

private:
    bool open();
    void reset(const QString& path, const std::vector<TestSpan>& spans);
    void append(const QByteArray& bytes);

    files::DurableAppend file_;
    ResultsJournalRows rows_;
    QString path_;
    bool following_ = false;               // the run's results have begun: their entries go in
    std::size_t points_ = 0, events_ = 0;  // the entries of theResults() written
    std::optional<ResultPoint> last_;      // the last point written, as its row has it
    bool ahead_ = false;                   // the journal's last point is a row written ahead of the results
    bool complete_ = true;                 // every entry went on the disk
    QByteArray range_;                     // the run's range, stated before its next entry
};

// The journal of the run in progress (one run at a time).
RunJournal& runJournal();

}  // namespace tarvo::model
