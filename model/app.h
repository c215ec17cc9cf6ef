#pragma once
// The three test applications of the program: the one enum every folder uses (the launcher's open
// commands, the windows, the driver links, the display record's AppKind).

namespace tarvo::model {

enum class App : int { Radiated = 0, Conducted = 1, Automotive = 2 };

inline constexpr App kApps[] = {App::Radiated, App::Conducted, App::Automotive};

// The number the stored records and the window code use (0 radiated, 1 conducted, 2 automotive).
constexpr int appIndex(App app) { return static_cast<int>(app); }

}  // namespace tarvo::model
