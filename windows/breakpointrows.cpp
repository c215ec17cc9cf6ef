/*
 * Keeps the break-point rows of a settings record sorted and in step with their text boxes. A
 * handler stores the typed frequency or comment at its row's index, then ShowBreakPoints sorts the
 * record and rewrites the rows, so an entry may reappear in another row. The record is fetched
 * through a callback at each event.
 */
#include "windows/breakpointrows.h"

#include "platform/files/vbnum.h"
#include "windows/boxtext.h"

#include <utility>

namespace tarvo::windows {

void SortBreakPoints(model::TestSettings& s) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int k = 0; k < kBreakRows - 1; ++k) {
            float& f = s.BreakFreq[std::size_t(k)];
            // An empty entry becomes larger than real frequencies, so it sinks to the end. The
            // loop never tests the last row here, but a 0 there is swapped upwards until it is: 1,
            // 2, 3, 4, 0 becomes 0, 1, 2, 3, 4 over several passes, then the 0 turns into 1.1e10
            // and moves back down.
            if (f < kBreakMin) f = kBreakEmpty;
            // Strictly greater: swapping equal values would keep `swapped` true and the loop would
            // never end.
            if (f > s.BreakFreq[std::size_t(k + 1)]) {
                std::swap(f, s.BreakFreq[std::size_t(k + 1)]);
                std::swap(s.BreakComment[std::size_t(k)], s.BreakComment[std::size_t(k + 1)]);
                swapped = true;
            }
        }
    }
}

QString breakFrequencyText(float frequency) { return plain(frequency); }

void ShowBreakPoints(Form& w, model::TestSettings& s) {
    SortBreakPoints(s);
    for (int k = 0; k < kBreakRows; ++k) {
        if (auto* label = w.label(QStringLiteral("lbBrkStop"), k))
            label->setCaption(QStringLiteral("Stop ") + plain(float(k + 1)));
        auto* freq = w.textBox(QStringLiteral("TxtStop"), k);
        auto* comment = w.textBox(QStringLiteral("TxtCommentStop"), k);
        const float f = s.BreakFreq[std::size_t(k)];
        const bool empty = f < kBreakMin || f >= kBreakUnset;
        if (freq) freq->setText(empty ? QStringLiteral("---") : breakFrequencyText(f));
        // a comment never typed holds NULs, which show as nothing
        QString text = empty ? QStringLiteral("---") : s.BreakComment[std::size_t(k)].value();
        if (comment) comment->setText(text.remove(QChar(0)));
    }
}

void attachBreakPointRows(Form& w, std::function<model::TestSettings&()> settings,
                          std::function<void()> afterFrequency) {
    auto frequency = [&w, settings, afterFrequency](int k) {
        auto* box = w.textBox(QStringLiteral("TxtStop"), k);
        if (!box || k < 0 || k >= kBreakRows) return;
        model::TestSettings& s = settings();
        // A row left showing "---" reads as 0, which the sort turns back into an empty entry, so
        // passing through an empty row adds no break point.
        s.BreakFreq[std::size_t(k)] = readNumber(box->text());
        ShowBreakPoints(w, s);
        if (afterFrequency) afterFrequency();
    };
    auto comment = [&w, settings](int k) {
        auto* box = w.textBox(QStringLiteral("TxtCommentStop"), k);
        if (!box || k < 0 || k >= kBreakRows) return;
        model::TestSettings& s = settings();
        s.BreakComment[std::size_t(k)].set(box->text());
        ShowBreakPoints(w, s);
    };
    w.on(QStringLiteral("TxtStop"), Event::GotFocus, [&w](EventArgs& a) {
        if (auto* box = w.textBox(QStringLiteral("TxtStop"), a.index)) {
            box->setSelStart(0);
            box->setSelLength(int(box->text().size()));
        }
    });
    w.onKeyPress(QStringLiteral("TxtStop"), [frequency](EventArgs& a) {
        if (a.keyAscii != 13) return;
        a.keyAscii = 0;
        frequency(a.index);
    });
    w.onLostFocus(QStringLiteral("TxtStop"), frequency);
    w.onKeyPress(QStringLiteral("TxtCommentStop"), [comment](EventArgs& a) {
        if (a.keyAscii != 13) return;
        a.keyAscii = 0;
        comment(a.index);
    });
    w.onLostFocus(QStringLiteral("TxtCommentStop"), comment);
}

}  // namespace tarvo::windows
