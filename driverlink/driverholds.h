#pragma once
// The drivers a program drives, held against every other program of the user's bench. Two programs that
// link one driver (one generator) would each set levels under the other's run, and one's "EXIT" would end
// the other's driver mid-run; so a program holds each driver it links from its link until it tells its
// drivers "EXIT" (DriverLink::exitDrivers), and no other program links that driver meanwhile. The hold is
// a lock file beside the drivers' registrations in the exchange folder ("tarvoq51.held", flock: held by
// the process, gone with it, a kill too), the holder's process id and the application that linked the
// driver written in it ("4242 conducted"; a lock of an older program holds the process id alone), so
// that a program that finds it held can name the holder and what frees the driver. The holds of one
// program are one: its three applications share them.
//
//   if (const std::optional<DriverHolder> other = holdDriver(name, app)) ... inUseText(name, *other)
#include "model/app.h"

#include <QString>

#include <optional>

namespace tarvo::driverlink {

// Another program that holds a driver: its process id (0 when its lock did not tell it yet) and the
// application of it that linked the driver (none when its lock does not tell it).
struct DriverHolder {
    qint64 pid = 0;
    std::optional<model::App> app;
};

// The driver `name` (its program's name, blanks around it not counted) is this program's until
// letGoOfDrivers, linked by its application `app`: none when it is (taken now, held already, or an
// exchange folder that takes no lock file), else the other program that holds it.
std::optional<DriverHolder> holdDriver(const QString& name, model::App app);
// Another program holds the driver `name` now: that program; none when nobody does or this one does.
std::optional<DriverHolder> driverHeldElsewhere(const QString& name);
// This program holds the driver `name`.
bool holdsDriver(const QString& name);
// This program lets go of the driver `name`, or of every driver it holds.
void letGoOfDriver(const QString& name);
void letGoOfDrivers();

// "the driver "TarvoQ51" is in use by another program on this computer (process 4242)"; with the
// instrument's name: "the driver "TarvoQ51" of "BENCH Q51" is in use ...".
QString inUseText(const QString& driver, const DriverHolder& holder, const QString& instrument = {});
// What frees the driver, by the holder's application, and so what the operator does about it: a
// radiated test's end, a radiated calibration's once its table is made, an automotive run's end; the
// application's window closed, whatever it is (a conducted run keeps its drivers after its end, until its
// window closes); that program closed. "That program's Conducted window keeps the driver after its runs
// end: close that window, or close that program, then try again."
QString inUseRemedyText(const DriverHolder& holder);

}  // namespace tarvo::driverlink
