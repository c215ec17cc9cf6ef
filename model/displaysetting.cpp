/*
 * Supplies the default values, the default file names and the load and save steps for an
 * application's display record, plus the wording of its information texts. Loading and saving by
 * relative name both pass through isProgramFolderPath before the name is joined to the program
 * folder and handed to the record reader or writer. The three application loaders only choose a
 * file name and share LoadDisplaySetting. A missing file is reported, not filled in: the caller
 * has to take a record from defaultDisplaySetting itself.
 */
#include "model/displaysetting.h"

#include "platform/files/programfolder.h"
#include "platform/forms/units.h"

namespace tarvo::model {

QString defaultDisplayFile(App app) {
    switch (app) {
        case App::Radiated: return QStringLiteral("\\Var\\RadDisplaySetting.rid");
        case App::Conducted: return QStringLiteral("\\Var\\CondDisplaySetting.cid");
        case App::Automotive: break;
    }
    return QStringLiteral("\\Var\\AutoDisplaySetting.aid");
}

// A field not set here stays at its member default, such as the fifth trace colour at 0. The V/m,
// V and A scales depend on the application: automotive gets all three groups, conducted the V and
// A groups, radiated none.
DisplaySetting defaultDisplaySetting(App app) {
    DisplaySetting d;
    const bool rad = app == App::Radiated;
    const bool automotive = app == App::Automotive;
    d.Tag.set(QStringLiteral("4231$VRN"));
    d.AppKind = qint16(app);
    d.MethodOption = 0;
    d.PresetOption = automotive ? 2 : 0;
    d.Unused14 = 1;
    const qint32 traceColors[4] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 0, 255)};
    for (int i = 0; i < 4; ++i) d.TraceStyles[i].Color = traceColors[i];
    d.CursorColor = RGB(192, 64, 0);
    d.BreakColor = RGB(128, 128, 255);
    d.ChartColors = {RGB(240, 255, 255), RGB(128, 128, 128)};
    d.LimitColor = RGB(128, 0, 0);
    d.LevelSpan = 100;
    d.RefLevel = 0;
    d.RefDivision = 6;
    d.Unused74 = 40;
    d.FwdCoupling = 40;
    d.RevCoupling = 40;
    d.RadDistance = 1;
    d.VmUnitSelected = rad ? 0 : -1;
    if (automotive) d.VMSpan = d.VMRef = 10;
    if (!rad) {
        d.VSpan = 10;
        d.VRef = 10;
        d.ASpan = 10;
        d.ARef = 5;
        d.EnvImpOption = automotive ? 0 : -1;
    }
    d.OperatorName.set(infoPlaceholder(InfoText::Operator));
    d.CompanyName.set(infoPlaceholder(InfoText::Company));
    d.EutName.set(infoPlaceholder(InfoText::Eut));
    d.TitleName.set(QStringLiteral("Title name"));
    d.SerialNumber.set(infoPlaceholder(InfoText::SerialNumber));
    return d;
}

// ReadStatus::Long counts as success because the record is complete even with bytes after it;
// Short does not, since some fields would be absent.
qint16 loadDisplayFile(const QString& fullPath, DisplaySetting& rec) {
    switch (readRecordFile(fullPath, rec)) {
        case ReadStatus::Ok:
        case ReadStatus::Long: return DisplayReadOk;
        case ReadStatus::Missing: return DisplayMissing;
        case ReadStatus::Short:
        case ReadStatus::Unreadable: break;
    }
    return DisplayUnreadable;
}

bool isProgramFolderPath(const QString& relativePath) {
    return files::isInsideFolder(files::programPath(relativePath), files::programFolder());
}

qint16 LoadDisplaySetting(const QString& relativePath, DisplaySetting& rec) {
    if (!isProgramFolderPath(relativePath)) return DisplayUnreadable;
    return loadDisplayFile(files::programPath(relativePath), rec);
}

qint16 SaveDisplaySetting(const QString& relativePath, const DisplaySetting& rec, files::FileError* err) {
    // The error is preset so that a path outside the program folder, for which writeRecordFile is
    // not called, still has a number to report.
    files::FileError e = files::makeFileError(files::ErrPathFileAccess);
    if (isProgramFolderPath(relativePath) && writeRecordFile(files::programPath(relativePath), rec, &e)) return 0;
    if (err) *err = e;
    // The caller reads 0 as written, so a failed write that left no number is turned into
    // ErrPathFileAccess.
    return qint16(e.number ? e.number : files::ErrPathFileAccess);
}

qint16 RadLoadDisplaySetting(DisplaySetting& rec) { return LoadDisplaySetting(defaultDisplayFile(App::Radiated), rec); }
qint16 CondLoadDisplaySetting(DisplaySetting& rec) {
    return LoadDisplaySetting(defaultDisplayFile(App::Conducted), rec);
}
qint16 AutoLoadDisplaySetting(DisplaySetting& rec) {
    return LoadDisplaySetting(defaultDisplayFile(App::Automotive), rec);
}

QString amplifierNameShown(const DisplaySetting& rec) {
    const QString name = rec.AmplifierName.trimmed();
    return name.isEmpty() ? QStringLiteral("TarvoQ70") : name;
}

QString infoPlaceholder(InfoText which) {
    switch (which) {
        case InfoText::Operator: return QStringLiteral("Operator name");
        case InfoText::Company: return QStringLiteral("Company name");
        case InfoText::Eut: return QStringLiteral("E.U.T. name");
        case InfoText::SerialNumber: break;
    }
    return QStringLiteral("Serial Number");
}

QString typedInfoText(InfoText which, const QString& text) {
    const QString typed = text.trimmed();
    // With Operator asked for, "  operator NAME " is trimmed, matches the placeholder regardless
    // of case and gives an empty text.
    return typed.compare(infoPlaceholder(which), Qt::CaseInsensitive) == 0 ? QString() : typed;
}

QString statedInfoText(InfoText which, const QString& text) {
    const QString typed = typedInfoText(which, text);
    return typed.isEmpty() ? QStringLiteral("not stated") : typed;
}

}  // namespace tarvo::model
