/*
 * Builds the texts and limits of the two generator models from a few differing values, so that
 * names, titles and replies of one model agree with each other. Each model is made at its first
 * use and then shared.
 */
#include "gendriver/model.h"

namespace tarvo::gendriver {

namespace {

constexpr double MinLevelDbm = -107;
constexpr double MaxLevelDbm = 10;

GenModel makeModel(const QString& word, const QString& release, const QString& maxFreqMHz, SerialPolicy policy) {
    GenModel m;
    m.minLevelDbm = MinLevelDbm;
    m.maxLevelDbm = MaxLevelDbm;
    m.word = word;
    m.caption = "Tarvo " + word + " Rel " + release + " 04/16";
    m.helpTitle = "Tarvo" + word;
    // For the Q51 this gives "USB,RS232;0.009,1000;-107,10".
    m.capabilityReply =
        "USB,RS232;0.009," + maxFreqMHz + ";" + QString::number(MinLevelDbm) + "," + QString::number(MaxLevelDbm);
    m.identity = "IDN=" + word;
    m.usbDescription = "Tarvo " + word;
    m.driverVersion = release + " - " + "04/16";
    m.scanFile = "SCAN" + word + ".XCG";
    m.uploadFailureTitle = word + "UP Send page FAILURE";
    m.uploadTimeoutTitle = word + " UP Table";
    m.scanPrompt = "Select which scan you will set on Tarvo" + word;
    m.serialPolicy = policy;
    return m;
}

}  // namespace

const GenModel& modelQ51() {
    // A local static lives until the program ends, so the driver can keep a reference to it.
    static const GenModel m = makeModel("Q51", "1.12", "1000", SerialPolicy::KeepOpen);
    return m;
}

const GenModel& modelQ53() {
    static const GenModel m = makeModel("Q53", "1.11", "3000", SerialPolicy::PerCommand);
    return m;
}

// The pointer leads to the shared model and must not be deleted.
const GenModel* modelByNumber(int number) {
    if (number == 51) return &modelQ51();
    if (number == 53) return &modelQ53();
    return nullptr;
}

}  // namespace tarvo::gendriver
