// The port map Var/ComPorts.ini: any bytes. A port is either a device or a fault, never both,
// and a map that names a fault for one port names none of its devices.
#include "cmake/fuzztargetfolder.h"
#include "gendriver/serialdevice.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace tarvo::gendriver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString ini = QDir(tarvo::fuzzing::fuzzTargetFolder()).filePath(QStringLiteral("ComPorts.ini"));
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    bool faulty = false;
    for (int port : {1, 2, 3, 12, 99}) {
        const PortLookup lookup = lookUpComPort(port, ini);
        if (lookup.device.isEmpty() == lookup.fault.isEmpty()) std::abort();
        if (port == 1) faulty = !lookup.fault.isEmpty();
        if (faulty != !lookup.fault.isEmpty()) std::abort();
    }
    return 0;
}
