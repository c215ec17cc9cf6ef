#pragma once
// The generator models this driver is built for. One source, two programs: everything
// that differs between the Q51 and the Q53 build is in this table.
#include <QString>

namespace tarvo::gendriver {

enum class SerialPolicy {
    KeepOpen,    // opened by the first command, kept open until the program ends
    PerCommand,  // opened for each command and closed after it
};

struct GenModel {
    QString word;             // "Q51"
    QString caption;          // main window caption
    QString helpTitle;        // title of the help box
    QString capabilityReply;  // answer to "/INFO"
    double minLevelDbm = 0;   // the level range the capability reply gives
    double maxLevelDbm = 0;
    QString identity;            // expected in the identity reply ("IDN=Q51")
    QString usbDescription;      // USB converter description searched
    QString driverVersion;       // answer to "DRIVER_VER"
    QString scanFile;            // scan exchange file name
    QString uploadFailureTitle;  // box title when the generator cannot store a page
    QString uploadTimeoutTitle;  // box title when "READY" does not come
    QString scanPrompt;          // prompt of the scan-choice window
    SerialPolicy serialPolicy = SerialPolicy::KeepOpen;
};

const GenModel& modelQ51();
const GenModel& modelQ53();
// 51 or 53; any other number gives nullptr.
const GenModel* modelByNumber(int number);

}  // namespace tarvo::gendriver
