/*
 * Builds a real window around the chart handlers and drives it as an operator would. SetUp
 * prepares the process-wide state the handlers read (application object, program folder, store,
 * dialogs, clock), and open then fills the store, builds the controls from tables, attaches the
 * handlers and draws. The action helpers raise control events or send Qt events, and the pixel
 * helpers read the result back from the canvas images. Tests call open before any helper, since
 * window and handlers are null until then; TearDown undoes the global registrations.
 */
#include "chartwindowhost.h"

#include "charts/charthost.h"
#include "charts/chartpanel.h"
#include "charts/graphlib.h"
#include "model/displaysetting.h"
#include "platform/files/programfolder.h"
#include "platform/forms/units.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

namespace tarvo::charts::testing {

namespace {

// One QApplication serves every test in the process, so later calls return at once. It is created
// on the heap and stays until the process ends.
void ensureApplication() {
    if (QApplication::instance()) return;
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so both must
    // outlive this function.
    static int argc = 1;
    static char name[] = "charts_handler_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QLocale::setDefault(QLocale::c());
}

// The folder is made first because QFile::copy creates no directories. It also does not overwrite,
// so the icons land as they are only in a fresh folder.
void copyIcons(const QString& programFolder) {
    const QString target = programFolder + QStringLiteral("/icon");
    QDir().mkpath(target);
    const QDir source(QStringLiteral(TARVO_SOURCE_DIR "/icons"));
    for (const QString& file : source.entryList({QStringLiteral("*.bmp")}, QDir::Files))
        QFile::copy(source.filePath(file), target + QLatin1Char('/') + file);
}

}  // namespace

// Positions are in twips, 15 to a pixel. The two set-up pictures share the rectangle open gives
// the chart and start hidden, so the chart shows.
ControlTable hostWindowRows(model::App app) {
    const ChartRows& rows = chartRows(app);
    ControlTable t{
        row::pictureBox("pctSetupTable").at(120, 120, 10590, 6570).hidden(),
        row::pictureBox("pctComponents").at(120, 120, 10590, 6570).hidden(),
        row::textBox("tbFreqStart").at(120, 6900, 1000, 315).text("80"),
        row::textBox("tbFreqStop").at(1200, 6900, 1000, 315).text("1000"),
        row::textBox("tbLimit").at(2300, 6900, 1500, 315),
        row::label("lbCurrFreq").at(120, 7300, 1500, 300).caption("----- MHz"),
        row::label("lbCurrLevel").at(1700, 7300, 1500, 300).caption("----- dBm"),
    };
    struct Readout {
        const char* frame;
        const char* label;
        double left;
    };
    // The three labels share one position because it is counted within their own frame: 300 + 1200
    // = 1500 stays inside the frame's width of 1600.
    for (const Readout r :
         {Readout{"frMonitor", "lbMonitorMeas", 3300}, {"frFwd", "lbFwdMeas", 5000}, {"frRvs", "lbRevMeas", 6700}}) {
        t.add(row::frame(r.frame).at(r.left, 7200, 1600, 600));
        t.add(row::label(r.label).in(r.frame).at(300, 250, 1200, 300).caption("-----"));
    }
    // The place in this list is the shDotCol index, so its order matters and differs from the
    // read-outs above. Index 0 has no parent and sits on the window itself at 8400, 7300.
    const char* dotParents[] = {"", "frFwd", "frRvs", "frMonitor"};
    for (int i = 0; i < 4; ++i)
        t.add(row::shape("shDotCol", i)
                  .in(dotParents[i])
                  .at(i == 0 ? 8400 : 60, i == 0 ? 7300 : 300, 150, 150)
                  .shape(3)
                  .fillStyle(0));
    t.add(row::textBox("tbMakeFile").at(120, 8000, 1500, 315));
    t.add(row::textBox("tbMakeFreq").at(1700, 8000, 1500, 315));
    t.add(row::textBox("tbMakeLevel").at(3300, 8000, 1500, 315));
    t.add(row::textBox("tbMakeMonitor").at(4900, 8000, 1500, 315));
    // The application's extra boxes follow the four fixed ones in steps of 1600, a width of 1500
    // and a gap of 100: 6500, 8100 and so on.
    double left = 6500;
    for (const ReadoutCopy& c : rows.powerCopies) {
        t.add(row::textBox(c.box, c.index).at(left, 8000, 1500, 315));
        left += 1600;
    }
    // The dot's own index sets its place, so a gap in the indices leaves a gap in the row: dot 3
    // sits at 120 + 600 = 720.
    for (int dot : rows.makeDots)
        t.add(row::shape("shMakeDotCol", dot).at(120 + 200 * dot, 8400, 150, 150).shape(3).fillStyle(0));
    if (rows.viewToggle) t.add(row::button("cmdMakeChart").at(120, 8700, 1200, 400).caption("View Data"));
    t.add(row::menu("mnuFile").caption("&File"));
    // Entry 0 is the load item and entry 1 the save item, though save is added first. With any
    // other number of entries neither is added.
    if (rows.fileMenuItems.size() == 2) {
        t.add(row::menu(rows.fileMenuItems[1]).in("mnuFile").caption("Save sweep"));
        t.add(row::menu(rows.fileMenuItems[0]).in("mnuFile").caption("Load sweep"));
    }
    t.add(row::menu("mnuDisplay").in("mnuFile").caption("Display"));
    t.add(row::menu("mnuDefault").in("mnuDisplay").caption("Default color"));
    if (rows.viewMenu) {
        t.add(row::menu("mnuViewRoot").caption("Vie&w"));
        const char* views[] = {"Chart", "Setup", "Table"};
        for (int i = 0; i < 3; ++i) t.add(row::menu("mnuView", i).in("mnuViewRoot").caption(views[i]));
    }
    // Starts right of the chart, which ends at 120 + 10590 = 10710. The rows of the chart panel
    // name this frame as their parent.
    t.add(row::frame("frCharts").at(10900, 120, 10000, 4000).caption("Charts"));
    return t;
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within a suite.
std::string appName(const ::testing::TestParamInfo<model::App>& info) {
    switch (info.param) {
        case model::App::Radiated: return "Radiated";
        case model::App::Conducted: return "Conducted";
        case model::App::Automotive: return "Automotive";
    }
    return "Unknown";
}

void ChartHostTest::SetUp() {
    ensureApplication();
    folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    files::setProgramFolder(folder->path());
    copyIcons(folder->path());
    for (const char* sub : {"Sweeps", "Reports"}) QDir(folder->path()).mkpath(QLatin1String(sub));
    resetProcessState();
    setDialogService(&dialogs);
    setClock(&clock);
}

void ChartHostTest::TearDown() {
    // The window goes first, while the dialogs and clock are still registered. Those two are
    // members of the fixture, so the global pointers to them must be cleared before the fixture is
    // destroyed.
    window.reset();
    setClock(nullptr);
    setDialogService(nullptr);
    resetProcessState();
}

void ChartHostTest::open(model::App a, ChartLinks links) {
    app = a;
    GlobalStore& s = store();
    const model::DisplaySetting d = model::defaultDisplaySetting(a);
    model::TestSettings settingsRecord;
    model::setDefaultSettings(a, settingsRecord, model::defaultDisplayFile(a), folder->path() + "/Calibrations/");
    // Every application gets the same range and level here, whatever its defaults. The changes
    // must come before the switch, which puts the record in the store.
    settingsRecord.StartFreq = 80;
    settingsRecord.StopFreq = 1000;
    settingsRecord.TestLevel = 10;
    switch (a) {
        case model::App::Radiated:
            s.RadDisplay = d;
            s.RadSettings = settingsRecord;
            break;
        case model::App::Conducted:
            s.CondDisplay = d;
            s.CondSettings = settingsRecord;
            break;
        case model::App::Automotive:
            s.AutoDisplay = d;
            s.AutoSettings = settingsRecord;
            break;
    }
    window = std::make_unique<Form>(QStringLiteral("ChartHost"));
    ControlTable table = chartControlTable(120, 120, 10590, 6570);
    table.add(hostWindowRows(a));
    table.add(chartPanelControlTable(a, QStringLiteral("frCharts")));
    ASSERT_TRUE(table.check().isEmpty()) << table.check().join(' ').toStdString();
    ASSERT_TRUE(window->build(table)) << window->buildProblems().join(' ').toStdString();
    window->setClientSizeTwips(21000, 9500);
    handlers = WindowChart::attach(*window, a, std::move(links));
    ASSERT_NE(handlers, nullptr);

    // What the window's activation does for its chart.
    s.MainFormActive = kTrue;
    s.ActiveModule = qint16(a);
    // The same size as the chart's rectangle in the control table; change the two together.
    s.ChartWidth = 10590;
    s.ChartHeight = 6570;
    SetChartSettings(display());
    LoadChartIcons(*window);
    handlers->SetGraphYScale();
    handlers->redrawChart();
}

// A control that is neither a text box nor a combo box gives its caption. A missing control gives
// an empty string, the same as an empty one.
QString ChartHostTest::text(const QString& name, int index) const {
    forms::Control* c = control(name, index);
    if (auto* t = qobject_cast<forms::TextBox*>(c)) return t->text();
    if (auto* cb = qobject_cast<forms::ComboBox*>(c)) return cb->text();
    return c ? c->caption() : QString();
}

QStringList ChartHostTest::items(const QString& list) const { return window->combo(list)->items(); }

// The control must exist. LostFocus is fired by hand, so real keyboard focus plays no part.
void ChartHostTest::typeAndLeave(const QString& name, const QString& t) {
    forms::Control* c = control(name);
    if (auto* box = qobject_cast<forms::TextBox*>(c))
        box->operatorType(t);
    else if (auto* cb = qobject_cast<forms::ComboBox*>(c))
        cb->setText(t);
    c->fire(Event::LostFocus);
}

void ChartHostTest::typeAndEnter(const QString& name, const QString& t) {
    forms::Control* c = control(name);
    if (auto* box = qobject_cast<forms::TextBox*>(c))
        box->operatorType(t);
    else if (auto* cb = qobject_cast<forms::ComboBox*>(c))
        cb->setText(t);
    // 13 is the carriage return. No LostFocus follows, so a test sees what Enter alone does.
    EventArgs a;
    a.keyAscii = 13;
    c->fire(Event::KeyPress, a);
}

// Takes the first entry that equals the text exactly. An unknown entry fails the test before -1
// can reach operatorSelect.
void ChartHostTest::choose(const QString& list, const QString& item) {
    auto* cb = window->combo(list);
    const int i = int(cb->items().indexOf(item));
    ASSERT_GE(i, 0) << item.toStdString();
    cb->operatorSelect(i);
}

// Buttons, options and menus go through their own click methods; other kinds, such as pictures,
// just get the Click event.
void ChartHostTest::click(const QString& name, int index) {
    forms::Control* c = control(name, index);
    ASSERT_NE(c, nullptr) << name.toStdString();
    if (auto* o = qobject_cast<forms::OptionButton*>(c))
        o->operatorClick();
    else if (auto* b = qobject_cast<forms::CommandButton*>(c))
        b->operatorClick();
    else if (auto* m = qobject_cast<forms::Menu*>(c))
        m->click();
    else
        c->fire(Event::Click);
}

// Goes through Qt to the widget, unlike typeAndEnter, which fires the control's event directly. No
// key release follows.
void ChartHostTest::pressKey(const QString& name, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(control(name)->widget(), &press);
}

// x is in the picture's own units: MHz on the linear chart, the logX value on the logarithmic one.
// The press lands halfway down the scale.
void ChartHostTest::mouseDown(const QString& chartPicture, double x, Qt::MouseButton button) {
    forms::Canvas* c = window->canvas(chartPicture);
    const QPointF p = c->toPixel(x, c->scaleTop() + c->scaleHeight() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, c->widget()->mapToGlobal(p), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(c->widget(), &press);
}

void ChartHostTest::selectChart(bool isLog) { click(isLog ? QStringLiteral("optLog") : QStringLiteral("optLin")); }

// Replaces the process-wide trace and needs open first, for settings and display. The first and
// last frequencies become the trace's range, so pass them in ascending order; an empty list gives
// 80 to 1000 and no points. For 100, 200, 300 the levels are -30, -31, -32 and the monitor values
// 5, 6, 7.
void ChartHostTest::makeTrace(const std::vector<float>& freqs, qint16 appKind, qint16 unitKind, bool breakAtEnd) {
    model::RunTrace& t = model::theTrace();
    t = {};
    model::BeginTrace(t, settings(), display(), freqs.empty() ? 80 : freqs.front(), freqs.empty() ? 1000 : freqs.back(),
                      unitKind);
    t.Header.AppKind = appKind;
    t.Header.AUnitFactor = 1;
    t.Header.TraceHasLevel = t.Header.TraceHasForward = t.Header.TraceHasReverse = t.Header.TraceHasMonitor = -1;
    for (std::size_t i = 0; i < freqs.size(); ++i)
        model::AddTracePoint(t, freqs[i], -30.0f - float(i), -10, -40, 5.0f + float(i));
    if (breakAtEnd) model::AddTraceBreak(t);
}

qint64 ChartHostTest::colorAt(forms::Canvas* c, double x, double y) {
    const QPointF p = c->toPixel(x, y);
    const QImage image = c->image();
    const QPoint px(qRound(p.x()), qRound(p.y()));
    if (!image.rect().contains(px)) return -1;
    return qColorToVbColor(QColor(image.pixel(px)));
}

// Searches a square of 2 * radius + 1 pixels a side, 9 pixels for radius 1, to allow for rounding.
// The colour must match exactly; pixels beyond the image are skipped.
bool ChartHostTest::colorNear(forms::Canvas* c, double x, double y, qint64 color, int radius) {
    const QPointF p = c->toPixel(x, y);
    const QImage image = c->image();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint px(qRound(p.x()) + dx, qRound(p.y()) + dy);
            if (image.rect().contains(px) && qColorToVbColor(QColor(image.pixel(px))) == color) return true;
        }
    return false;
}

// Only the x of the mapped point is used, so the 0 passed for y is arbitrary. A column outside the
// image counts 0.
int ChartHostTest::countInColumn(forms::Canvas* c, double x, qint64 color) {
    const QImage image = c->image();
    const int px = qRound(c->toPixel(x, 0).x());
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        if (px >= 0 && px < image.width() && qColorToVbColor(QColor(image.pixel(px, y))) == color) ++n;
    return n;
}

// Picture y grows downwards from the top level: with a top of 40, level 40 is at 0 and level -10
// at 50. The tops are read from the current chart state, so call this after the redraw that sets
// the range.
double ChartHostTest::levelY(bool isLog, float level) {
    return double(isLog ? charts::chart().LogChartTop : charts::chart().LinChartTop) - double(level);
}

void ChartHostTest::saveArtifact(const QString& name) {
    QString folderPath = qEnvironmentVariable("TARVO_TEST_ARTIFACTS");
    // An unset and an empty variable both lead to the build folder.
    if (folderPath.isEmpty()) folderPath = QStringLiteral(TARVO_BINARY_DIR "/test-artifacts");
    QDir().mkpath(folderPath);
    const QImage shot = window->canvas("pctGraph")->grabImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(folderPath + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"));
}

}  // namespace tarvo::charts::testing
