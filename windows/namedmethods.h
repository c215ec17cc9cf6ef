#pragma once
// The window methods other programs and dialogs call by name: most of them answer nothing.
#include "platform/forms/form.h"

#include <functional>

namespace tarvo::windows {

// Registers `fn` on the window under `name` as a method that answers nothing (an empty QVariant).
// A missing argument reads as an empty QVariant (QVariantList::value).
void registerAction(Form& window, const char* name, std::function<void(const QVariantList&)> fn);

}  // namespace tarvo::windows
