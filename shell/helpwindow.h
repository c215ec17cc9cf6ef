#pragma once
// The help text window HlpForm: a help text beside a book icon whose two pictures can alternate. At its
// design height it shows the book only; a help text enlarges it.

#include "platform/forms/form.h"

namespace tarvo::shell {

class HelpWindow : public Form {
    Q_OBJECT
public:
    static constexpr double DesignHeight = 1965;  // twips: the book only
    static constexpr double TextHeight = 4500;    // twips: a window showing a help text

    explicit HelpWindow(QWidget* parent = nullptr);
    void setHelpText(const QString& text);
    QString helpText() const;
    // One step of the book animation: the counter runs 0, 1, 0, 1 and shows that picture.
    int BookAnim();
    // Shows picture 0 or 1 of the book.
    void showBookFrame(int frame);
    int bookFrame() const { return book_; }
    void setBookVisible(bool on);
    bool bookVisible() const;
    // True while the window still has its design height.
    bool atDesignHeight() const;
    // Makes the window a text window (its design width, the text height).
    void enlargeForText();

private:
    void fitText();
    int book_ = 0;
    bool bookShown_ = true;
};

// The help window of the program, made on first use.
HelpWindow* HlpForm();

}  // namespace tarvo::shell
