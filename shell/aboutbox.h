#pragma once
// The about box AboutUI with the maker's web site and support address, and the two shell calls of
// WebLinking that open them.

#include "platform/forms/form.h"

#include <functional>

namespace tarvo::shell {

// The addresses shown by the about box.
inline const QString kMakerWebSite = QStringLiteral("https://www.tarvo-fendra.example");
inline const QString kSupportMail = QStringLiteral("support@tarvo-fendra.example");

// Opens an address with the desktop's handler; the result is not examined.
void OpenUrl(const QString& address);
// Opens "mailto:" + address + "?Subject=" + subject, the subject put in unchanged.
void SendMail(const QString& address, const QString& subject);

// Tests replace the desktop's handler (an empty function restores it).
void setUrlOpener(std::function<void(const QString& text)> opener);

class AboutBox : public Form {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

// Shows the about box without blocking (one at a time).
AboutBox* showAboutBox();

}  // namespace tarvo::shell
