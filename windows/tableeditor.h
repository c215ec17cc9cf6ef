#pragma once
// The level-table editor the conducted and radiated windows share: a table file chosen in the
// Calibrations folder, Load & Browse, Save, Erase, Clear, Remove and Fill, the table a settings file
// names loaded by its name, and the question whether the test takes a loaded table's settings. Each
// window hands in its texts, its rules and the work on its own table record.
#include "model/app.h"
#include "platform/files/fileio.h"
#include "store/storerecords.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace tarvo {
class Form;
}

namespace tarvo::windows {

// A table file as the file dialog answered it.
struct ChosenTable {
    QString folder;        // the path up to the file name
    QString name;          // the file name with its extension
    QString chosenName;    // the file name as the dialog answered it ("cal4.FCT" for the file "CAL4.FCT")
    QString path;          // the whole path
    bool refused = false;  // chosen in a folder the settings cannot keep (told): nothing is taken or written
    // Both a path and a name: the operator chose a file.
    bool complete() const { return !path.isEmpty() && !name.isEmpty(); }
};

// The folder of a chosen path: the path up to the first occurrence of the file name in it (in any
// case), else the path's own folder with a closing "/".
QString folderOfChoice(const QString& path, const QString& name);

// What one window's editor says and does its own way.
struct TableEditorRules {
    // texts
    QString filter;         // the file dialog's filter
    QString extension;      // a table file's extension, without the dot
    QString saveTitle;      // the title of the Save dialog
    const char* levelUnit;  // the unit in the table's level box
    // rules
    model::App app;                     // whose test information a browsed table opens
    bool levelTakenByClick = false;     // the level list takes the table's level by its Click
    bool notLoadedShowsFolder = false;  // a settings file's table name that leaves the folder is told
                                        // with the folder (else the file name alone)
    bool cancelledBrowseAnswer = true;  // loadTableFile(true)'s answer when no file is chosen
    // the window's records and the work on its table
    model::TestSettings StoreRecords::*settings = nullptr;  // the settings naming the table in use
    // Reads the file into the load buffer; false when it cannot be read (the reader told it).
    std::function<bool(const ChosenTable&)> readLoadBuffer;
    // Shows the load buffer's header against the settings; true when they differ.
    std::function<bool(const QString& name)> showLoadBuffer;
    // Reads the file into the table in use; false when it cannot be read.
    std::function<bool(const ChosenTable&)> readTableInUse;
    // Rebuilds the result grid from the table in use.
    std::function<void()> fillGrid;
    // After a file is taken into use and its grid filled (may be empty).
    std::function<void()> tableTakenIntoUse;
    // The set-up's impedance taken with the table's other settings (may be empty: a window without it).
    std::function<void()> takeImpedance;
    // Writes the table in use to the path.
    std::function<bool(const QString& path, files::FileError* err)> saveTableInUse;
    // Marks the table in use as no table (its start 0).
    std::function<void()> dropTableInUse;
    // Empties point `point` (from 0) of the table in use.
    std::function<void(std::size_t point)> emptyPoint;
    // Fills the gaps of the table in use and its grid.
    std::function<void()> fillGaps;
    // Shows the editing page of the table tab (optTable(0) clicked).
    std::function<void()> showEditPage;
};

// The editor's buttons (cmdEdit*) and the loading of table files of one window.
class TableFileEditor {
public:
    // Hooks the editor's buttons to the window.
    TableFileEditor(Form& w, TableEditorRules rules);

    // Loads a table: the one the settings name (its file name from the stored table name), or with
    // `browse` one chosen on the table tab, then shown in the test information. False when the table
    // could not be loaded.
    bool loadTableFile(bool browse);
    void clearTable();
    void erase();
    void fillTable();
    void remove();
    void loadAndBrowse();
    void save();

private:
    enum class Choice { Load, Save, Erase };
    ChosenTable chooseFile(Choice choice);
    // Takes a table file into use: the load buffer, the table in use, its grid and the question whether
    // the test takes its settings; false when the first read failed. `fromLoadTableFile`: the listing
    // is asked and tbMakeFile is left; `named`: the table the settings name, which waits in the load
    // buffer while tbMakeFile is empty.
    bool takeIntoUse(const ChosenTable& file, bool fromLoadTableFile, bool named = false);
    void takeOver();
    void showMainTab(int tab);
    model::TestSettings& settings() const;

    Form& w_;
    TableEditorRules rules_;
};

}  // namespace tarvo::windows
