#pragma once
// What the driver needs of its windows: message boxes, the scan-choice window and the end
// of the program. The program implements it with its windows; tests record it.
#include <QString>
#include <QStringList>

namespace tarvo::gendriver {

enum class BoxIcon { Information, Exclamation, Plain };

class DriverUi {
public:
    virtual ~DriverUi() = default;
    virtual void showBox(const QString& text, const QString& title, BoxIcon icon) = 0;
    // The scan-choice window, modal: 1..3 for "Scan 1".."Scan 3", 4 for "Abort" (also when
    // the window is closed from its frame).
    virtual int chooseScan(const QString& caption, const QString& prompt) = 0;
    // Upload progress: buttons hidden, progress shown, window shown without waiting.
    virtual void uploadStarted(const QString& caption, int pageCount) = 0;
    virtual void uploadPrompt(const QString& text) = 0;
    virtual void uploadProgress(int pagesDone) = 0;
    virtual void uploadClosed() = 0;
    // "EXIT": the bus is closed; the program ends as soon as the current message is answered.
    virtual void exitProgram() = 0;
};

// Remembers everything; answers the scan choice from a queue (Abort when it is empty).
class RecordingUi : public DriverUi {
public:
    struct Box {
        QString text;
        QString title;
        BoxIcon icon;
    };
    QList<Box> boxes;
    QList<int> scanAnswers;
    QStringList captions;
    QStringList prompts;
    int progress = 0;
    int uploadPages = -1;
    int closes = 0;
    bool exited = false;

    void showBox(const QString& text, const QString& title, BoxIcon icon) override {
        boxes.append({text, title, icon});
    }
    int chooseScan(const QString& caption, const QString& prompt) override {
        captions << caption;
        prompts << prompt;
        return scanAnswers.isEmpty() ? 4 : scanAnswers.takeFirst();
    }
    void uploadStarted(const QString& caption, int pageCount) override {
        captions << caption;
        uploadPages = pageCount;
    }
    void uploadPrompt(const QString& text) override { prompts << text; }
    void uploadProgress(int pagesDone) override { progress = pagesDone; }
    void uploadClosed() override { ++closes; }
    void exitProgram() override { exited = true; }
};

}  // namespace tarvo::gendriver
