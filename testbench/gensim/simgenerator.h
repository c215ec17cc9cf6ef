#pragma once
// A simulated signal generator: takes the bytes the driver sends and gives the bytes a
// generator would answer. Used by the pseudo-terminal simulator and by in-process tests.
#include <QByteArray>
#include <QList>
#include <QSet>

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
    int uploadFailPage = -1;      // page (0-based) answered "FAILURE" in place of "READY"
    int uploadSilentPage = -1;    // page after which nothing is answered
    QByteArray readyWord = "READY";
    QByteArray failureWord = "FAILURE";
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
    bool rfOn() const { return rfOn_; }
    SimOptions& options() { return options_; }

private:
    QByteArray answer(const QByteArray& command);
    QByteArray setting(const QByteArray& key, const QByteArray& argument);
    QByteArray query(const QByteArray& body);
    QByteArray uploadBytes(const QByteArray& bytes);

    SimOptions options_;
    QByteArray pending_;
    QList<QByteArray> commands_;
    bool rfOn_ = false;
    bool uploading_ = false;
    int uploadScan_ = -1;
    int pagesDone_ = 0;
    QByteArray pageBuffer_;
    QByteArray uploaded_;
};

}  // namespace tarvo::gensim
