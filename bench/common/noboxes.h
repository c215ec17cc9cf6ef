#pragma once
// A benchmark measures work that shows no message box. While one of these is installed a box that
// would open is answered by its default button and kept, so that the benchmark can report it as its
// error rather than wait for an operator (or abort, when there is no application to show it).
//
//   benchutil::NoBoxes boxes;
//   for (auto _ : state) ...;
//   if (!boxes.shown().isEmpty()) state.SkipWithError(boxes.first().c_str());
#include "platform/forms/dialogs.h"

#include <QStringList>

#include <string>

namespace tarvo::benchutil {

class NoBoxes : public DialogService {
public:
    NoBoxes() { setDialogService(this); }
    ~NoBoxes() override { setDialogService(nullptr); }
    NoBoxes(const NoBoxes&) = delete;
    NoBoxes& operator=(const NoBoxes&) = delete;

    const QStringList& shown() const { return shown_; }
    std::string first() const { return "a box was shown: " + shown_.value(0).simplified().toStdString(); }

    int MsgBox(const QString& text, int style, const QString&) override {
        shown_ << text;
        return msgBoxDefaultAnswer(style);
    }
    QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
        shown_ << prompt;
        if (cancelled) *cancelled = true;
        return {};
    }
    bool showOpen(CommonDialog& d) override { return refuse(d); }
    bool showSave(CommonDialog& d) override { return refuse(d); }
    bool showColor(CommonDialog& d) override { return refuse(d); }
    bool showPrinter(CommonDialog& d) override { return refuse(d); }

private:
    bool refuse(CommonDialog& d) {
        shown_ << d.DialogTitle;
        d.setOutcome(false);
        return false;
    }
    QStringList shown_;
};

}  // namespace tarvo::benchutil
