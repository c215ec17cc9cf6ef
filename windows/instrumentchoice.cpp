/*
 * Keeps the "V" mark in an instrument grid and the remembered row and name in step. After a grid
 * is filled, rechoose puts the mark back from what is remembered; a double click goes through
 * toggleChoice, which changes both; removeGridInstrument clears what is remembered when the chosen
 * instrument goes. RememberedChoice holds references, so passing it by value still writes to the
 * caller's record.
 */
#include "windows/instrumentchoice.h"

#include "model/instruments.h"
#include "platform/files/record.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "store/store.h"

namespace tarvo::windows {

namespace {

const QString kMark = QStringLiteral("V");

}  // namespace

// Runs of blanks yield no empty words, so a cell of blanks alone gives an empty list; toggleChoice
// relies on this to detect a missing position.
QStringList cellWords(const forms::Grid& grid, int row, int column) {
    return grid.textMatrix(row, column).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString currentRowName(const forms::Grid& grid) {
    if (grid.row() < 1 || grid.row() >= grid.rows()) return {};
    return grid.textMatrix(grid.row(), kColName);
}

namespace {

// A name as the display record's field keeps it: in its code page, cut to its width, trimmed. A name
// longer than the field is remembered by its beginning.
QString asRemembered(const QString& name, const model::Text<30>& field) {
    files::FixedText kept(field.width());
    kept.set(name);
    return kept.trimmed();
}

}  // namespace

// Expects a grid without marks, since it sets one and clears none. A stored name that matches no
// row ends the search with an empty answer: the stored row is not tried, and the remembered values
// stay as they were.
QString rechoose(forms::Grid& grid, RememberedChoice choice) {
    const QString stored = choice.name.trimmed();
    if (!stored.isEmpty()) {
        int found = 0;
        // Row 0 is the header, so 0 can mean "not found". The loop runs to the end, so of two
        // equal names in rows 2 and 5, row 5 wins.
        for (int r = 1; r < grid.rows(); ++r)
            if (asRemembered(grid.textMatrix(r, kColName), choice.name) == stored) found = r;
        if (found == 0) return {};
        grid.setTextMatrix(found, kColSelected, kMark);
        choice.row = qint16(found);
        return grid.textMatrix(found, kColName);
    }
    if (choice.row >= 1 && choice.row < grid.rows()) {
        grid.setTextMatrix(choice.row, kColSelected, kMark);
        return grid.textMatrix(choice.row, kColName);
    }
    return {};
}

ChoiceChange toggleChoice(forms::Grid& grid, RememberedChoice choice, int positionColumn, const QString& refusalTitle) {
    ChoiceChange change;
    const int r = grid.row();
    if (grid.rows() < 2 || r < 1 || r >= grid.rows()) {
        change.ignored = true;
        return change;
    }
    change.row = r;
    if (grid.textMatrix(r, kColSelected).isEmpty()) {
        // A refused row returns before anything is written, so an earlier choice keeps its mark
        // and stays remembered. A negative column skips the test.
        if (positionColumn >= 0 && cellWords(grid, r, positionColumn).isEmpty()) {
            MsgBox(
                QStringLiteral("This power meter will be not selected because he has not been assigned a position.") +
                    QStringLiteral("\r\n") +
                    QStringLiteral("Press 'Mouse rigth button -> Modify' to asign un position."),
                vbExclamation, refusalTitle);
            change.ignored = true;
            return change;
        }
        grid.setTextMatrix(r, kColSelected, kMark);
        change.chosen = true;
        change.name = grid.textMatrix(r, kColName);
        choice.name.set(vb::LSetK(change.name, 30));
    } else {
        grid.setTextMatrix(r, kColSelected, QString());
        choice.name.set(QString());
    }
    for (int other = 1; other < grid.rows(); ++other)
        if (other != r && !grid.textMatrix(other, kColSelected).isEmpty())
            grid.setTextMatrix(other, kColSelected, QString());
    // Un-choosing leaves change.name empty, which stores row 0 beside the blank name.
    choice.row = change.name.isEmpty() ? 0 : qint16(r);
    return change;
}

void readBusData(const forms::Grid& grid, int row, const BusCells& cells, float& busAddress, qint16& comPort) {
    const QString bus = grid.textMatrix(row, cells.busType).trimmed();
    auto number = [&](int column) { return vb::Val(grid.textMatrix(row, column)); };
    // Two separate tests, because "RS485" must pass both. An output whose test fails keeps the
    // value the caller gave it.
    if (bus == QLatin1String("GPIB") || bus == QLatin1String("RS485")) busAddress = float(number(cells.busAddress));
    if (bus == QLatin1String("RS232") || bus == QLatin1String("RS485")) comPort = vb::CInt(number(cells.comPort));
}

bool removeGridInstrument(const std::function<bool(int)>& listed,
                          const std::function<RememberedChoice(int)>& remembered, bool* choiceRemoved) {
    GlobalStore& g = store();
    model::InstrumentSet& set = model::instruments();
    *choiceRemoved = false;
    if (!g.GridInstrument) {
        MsgBox(QStringLiteral("No instrument selected"), vbOKOnly, DefaultMsgTitle);
        return false;
    }
    const int kind = g.GridInstrKind;
    if (listed(kind)) {
        const model::InstrumentPtr& chosen = set.selected(model::InstrKind(kind));
        // Compared before the removal and the reset below, while the pop-up's instrument can still
        // be asked for its name.
        if (chosen && chosen->InstrName == g.GridInstrument->InstrName) {
            RememberedChoice choice = remembered(kind);
            choice.row = 0;
            choice.name.set(QString());
            *choiceRemoved = true;
        }
        set.collection(model::InstrKind(kind)).Remove(g.GridInstrument->InstrName);
    }
    // Runs for an unlisted kind too: nothing is removed then, yet the pop-up's instrument is let
    // go and the answer is true.
    g.GridInstrument.reset();
    return true;
}

}  // namespace tarvo::windows
