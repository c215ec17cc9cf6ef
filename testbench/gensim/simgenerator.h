#pragma once
// A simulated signal generator: takes the bytes the driver sends and gives the bytes a
// generator would answer. Used by the pseudo-terminal simulator and by in-process tests.
#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>

#include "testbench/benchmodel/generatorstate.h"

namespace tarvo::gensim {

struct SimOptions {
    QByteArray identity = "IDN=Q51-SIM-1.16 tarvo*";  // answer to "#?IDN*"
    QByteArray serialNumber = "S/N=0123456789*";      // answer to "#?S/N*"
    QSet<QByteArray> refuse;      // keys answered "KEY=SERR*" ("CFR", "CLV", ...; "UPP" for the query)
    QSet<QByteArray> silentKeys;  // keys never answered
    bool silent = false;          // answers nothing at all
    bool interlock = false;       // "#SRFO ON*" answers "RFO=ILCK*"
    int userPort = 0;             // answer "UPP=nn*"
    QByteArray userPortText;      // when set, the answer is "UPP=" + this text + "*"
    QByteArray garbage;           // when set, sent in place of every answer
    int silentAfter = -1;         // commands answered before it stops answering for good (-1: never)
    int interlockAtStep = -1;     // the n-th frequency setting trips the interlock (-1: never)
    int interlockAtLevel = -1;    // the n-th level setting trips the interlock (-1: never)
    // the interlock opens right after the n-th user-port query was answered shut (-1: never): a reading
    // taken after that answer meets RF cut
    int interlockAfterQuery = -1;
    // The instrument's range: a frequency or level outside it is refused ("KEY=SERR*").
    double minFreqMhz = 0.009, maxFreqMhz = 1000;
    double minLevelDbm = -107, maxLevelDbm = 10;
    int uploadFailPage = -1;    // page (0-based) answered "FAILURE" in place of "READY"
    int uploadSilentPage = -1;  // page after which nothing is answered
    QByteArray readyWord = "READY";
    QByteArray failureWord = "FAILURE";
    // What the generator holds when the simulator starts (none: its power-on state, RF off): a generator
    // found as a program killed mid-run left it, RF on at its frequency and level.
    std::optional<testbench::GeneratorState> foundState;
};

class SimGenerator {
public:
    explicit SimGenerator(SimOptions options = {});

    // Bytes in, answer bytes out.
    QByteArray feed(const QByteArray& bytes);
    // Ends a scan upload (a line break, or the line idle after the last page).
    void endUpload();

    bool uploading() const { return uploading_; }
    const QList<QByteArray>& commands() const { return commands_; }
    const QByteArray& uploadedBytes() const { return uploaded_; }
    int uploadScan() const { return uploadScan_; }
    bool rfOn() const { return state_.rfOn; }
    // What the generator is set to; `sequence` counts the changes.
    const testbench::GeneratorState& state() const { return state_; }
    SimOptions& options() { return options_; }
    // The interlock as its faults stand now (a door opened or shut between two commands): open, RF is
    // cut at once, as a generator cuts it; shut, RF stays off until it is switched on again. True when
    // the state changed.
    bool followInterlockFault();
    // RF switched at the instrument's front panel, as its RF key switches it, without a command (the driver
    // sees nothing of it): on only with the interlock shut. True when the state changed.
    bool switchRfAtFrontPanel(bool on);

private:
    QByteArray answer(const QByteArray& command);
    QByteArray setting(const QByteArray& key, const QByteArray& argument);
    QByteArray query(const QByteArray& body);
    bool takeSetting(const QByteArray& key, const QByteArray& argument);
    bool interlocked() const { return options_.interlock || state_.interlock; }
    QByteArray uploadBytes(const QByteArray& bytes);

    SimOptions options_;
    QByteArray pending_;
    QList<QByteArray> commands_;
    testbench::GeneratorState state_;
    int answered_ = 0;           // commands answered so far
    int frequencySettings_ = 0;  // frequency settings taken so far
    int levelSettings_ = 0;      // level settings taken so far
    int userPortQueries_ = 0;    // user-port (interlock) queries answered so far
    bool uploading_ = false;
    int uploadScan_ = -1;
    int pagesDone_ = 0;
    QByteArray pageBuffer_;
    QByteArray uploaded_;
};

}  // namespace tarvo::gensim
