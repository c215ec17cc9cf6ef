/*
 * Adapts an action without a result to the window's named methods, which must return a QVariant.
 */
#include "windows/namedmethods.h"

namespace tarvo::windows {

void registerAction(Form& window, const char* name, std::function<void(const QVariantList&)> fn) {
    window.registerMethod(QLatin1String(name), [fn = std::move(fn)](const QVariantList& args) {
        fn(args);
        return QVariant();
    });
}

}  // namespace tarvo::windows
