#pragma once
// The texts a simulated meter answers: a field in V/m, powers with their unit or in plain dBm, one per
// channel joined by "|", in the reply form the bench file asks for.

#include <QList>
#include <QString>

#include <optional>

#include "testbench/benchmodel/benchfile.h"

namespace tarvo::testbench {

// A field probe's reading; nullopt = no signal. Below the probe's range it reads 0.00 V/m, above it
// "OVER RANGE".
QString fieldReply(std::optional<double> vpm, const MeterConfig& meter);

// A power meter's reading, one level (dBm) per channel in the order served; nullopt = no signal. Below
// the sensor's range a channel reads its floor; a channel above it makes the reply "OVER RANGE".
QString powerReply(const QList<std::optional<double>>& dbm, const MeterConfig& meter);

// The capability answer ("RS232,USB;0.08,6000;0.1,200"): buses, frequency range, level range.
QString capabilityReply(const MeterConfig& meter);

// The status a command gets: the file's status, "10" for a mock device.
QString statusOf(const MeterConfig& meter);

}  // namespace tarvo::testbench
