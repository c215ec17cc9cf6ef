#pragma once
// The help text window HlpForm: a help text beside a book icon whose two pictures can alternate.

#include "platform/forms/form.h"

namespace tarvo::shell {

class HelpWindow : public Form {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void setHelpText(const QString& text);
    QString helpText() const;
    // One step of the book animation: the counter runs 0, 1, 0, 1 and shows that picture.
    int BookAnim();

private:
    void fitText();
    int book_ = 0;
};

}  // namespace tarvo::shell
