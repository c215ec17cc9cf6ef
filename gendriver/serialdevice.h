#pragma once
// The generator's serial line: the serial layer the instrument drivers share (platform/serial).
#include "platform/serial/serialdevice.h"

namespace tarvo::gendriver {
using serial::lookUpComPort;
using serial::PortLookup;
using serial::SerialDevice;
using serial::TermiosSerial;
}  // namespace tarvo::gendriver
