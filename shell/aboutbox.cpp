/*
 * Shows the about box and hands web and mail addresses to the desktop. Both kinds of address go
 * through one function, which calls a replacement opener if one is set and QDesktopServices
 * otherwise. The box is built with empty labels that its load handler fills, and a click sends on
 * whatever caption the label has then. One box exists at a time, held by a pointer that clears
 * itself.
 */
#include "shell/aboutbox.h"

#include "shell/startup.h"
#include "store/store.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace tarvo::shell {

namespace {
// Made on the first call, so it is ready whatever the order in which static objects are
// initialised.
std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> f;
    return f;
}

void shellOpen(const QString& text) {
    if (opener())
        opener()(text);
    else
        QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode));
}

// Becomes null when the closed box deletes itself (WA_DeleteOnClose), so showAboutBox() then makes
// a new one instead of using a dead pointer.
QPointer<AboutBox> g_about;
}  // namespace

void OpenUrl(const QString& address) { shellOpen(address); }

void SendMail(const QString& address, const QString& subject) {
    shellOpen(QStringLiteral("mailto:") + address + QStringLiteral("?Subject=") + subject);
}

void setUrlOpener(std::function<void(const QString&)> f) { opener() = std::move(f); }

AboutBox::AboutBox(QWidget* parent) : Form(QStringLiteral("AboutUI"), parent) {
    setWindowFlag(Qt::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    build({
        row::image("Picture1").at(120, 120, 1200, 1200),
        row::frame("Frame1").at(1440, 120, 3600, 615).caption("Internet site"),
        row::label("lbInternet").in("Frame1").at(120, 270, 3360, 255).caption("").foreColor(0xFF0000),
        row::frame("Frame2").at(1440, 840, 3600, 615).caption("Customer Support"),
        row::label("lbEmail").in("Frame2").at(120, 270, 3360, 255).caption("").foreColor(0xFF0000),
    });
    onClick("lbEmail", [this] { SendMail(label("lbEmail")->caption(), QStringLiteral("Support Tarvo Fendra")); });
    onClick("lbInternet", [this] { OpenUrl(label("lbInternet")->caption()); });
    onLoad([this] {
        setCaption(aboutCaption(programVersion()));
        label("lbInternet")->setCaption(kMakerWebSite);
        label("lbEmail")->setCaption(kSupportMail);
        setClientSizeTwips(5200 + store().FormWidthCorrection, 1600);
    });
    load();
}

AboutBox* showAboutBox() {
    if (!g_about) g_about = new AboutBox();
    g_about->showForm(false);
    return g_about;
}

}  // namespace tarvo::shell
