#include "windows/closing.h"

namespace tarvo::windows {

bool closeTestWindow(driverlink::LinkWindow& link, const std::function<void()>& saveFiles,
                     const std::function<bool(bool ask)>& confirmExit) {
    if (!link.run().isRunOn()) {
        saveFiles();
        return confirmExit(true);
    }
    link.run().holdForExitQuestion();  // nothing of the run goes on while its exit is asked
    if (confirmExit(true)) return true;
    saveFiles();
    return false;
}

}  // namespace tarvo::windows
