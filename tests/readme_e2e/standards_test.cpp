// The README's list of the standards and methods against the three real windows: every standard and
// test method a window offers on its Setups tab stands in the window's rows of the list, and every name
// the list quotes is an option or a check box that window has.
#include <gtest/gtest.h>

#include "platform/forms/controls.h"
#include "tests/readme_e2e/walkthrough.h"
#include "tests/support/launcherwindows.h"

#include <QRegularExpression>

namespace tarvo::readme {
namespace {

using model::App;

// The README's rows of the list for one window: the table rows between the marker and the next heading
// whose first cell names the window.
QStringList listRowsOf(const QString& window) {
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    QStringList rows;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("<!-- standards:"))) inside = true;
        if (!inside) continue;
        if (line.startsWith(QLatin1Char('#'))) break;
        if (line.startsWith(QLatin1String("| ") + window + QLatin1String(" |"))) rows << line;
    }
    return rows;
}

// The names in double quotes.
QStringList quotedNames(const QStringList& rows) {
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (const QString& row : rows)
        for (const QRegularExpressionMatch& m : quoted.globalMatch(row)) names << m.captured(1).simplified();
    return names;
}

// The control lies on page `page` of the tab strip `strip`.
bool onTabPage(const forms::Control* c, const QString& strip, int page) {
    for (; c && c->container(); c = c->container())
        if (c->container()->name() == strip) return c->tabPage() == page;
    return false;
}

struct Window {
    App app;
    const char* listName;  // the first cell of its rows
};

void PrintTo(const Window& w, std::ostream* os) { *os << w.listName; }

const Window kWindows[] = {
    {App::Radiated, "Radiated"},
    {App::Conducted, "Conducted"},
    {App::Automotive, "Automotive"},
};

class StandardsList : public ::testing::TestWithParam<Window>, protected testsupport::LauncherWindows {
protected:
    void SetUp() override { ASSERT_TRUE(setUpWindows("readme_standards")); }
    void TearDown() override { tearDownWindows(); }
};

TEST_P(StandardsList, NamesEveryStandardAndMethodTheWindowOffers) {
    const Window& param = GetParam();
    const QStringList listed = quotedNames(listRowsOf(QString::fromLatin1(param.listName)));
    ASSERT_FALSE(listed.isEmpty()) << "README.md lists no standard of the " << param.listName << " window";
    Form* w = openWindow(param.app);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickTab(*w, QStringLiteral("Setups")));

    QStringList offered, choices;
    for (forms::Control* c : w->controls()) {
        const bool option = qobject_cast<forms::OptionButton*>(c);
        if (!option && !qobject_cast<forms::CheckBox*>(c)) continue;
        const QString caption = plainCaption(c->caption());
        if (caption.isEmpty()) continue;
        choices << caption;
        if (option && onScreen(c) && onTabPage(c, QStringLiteral("SSTConfig"), 0)) offered << caption;
    }
    ASSERT_FALSE(offered.isEmpty());
    for (const QString& name : offered)
        EXPECT_TRUE(listed.contains(name)) << "the " << param.listName << " window offers \"" << name.toStdString()
                                           << "\", which README.md does not list";
    for (const QString& name : listed)
        EXPECT_TRUE(choices.contains(name)) << "README.md lists \"" << name.toStdString() << "\", which the "
                                            << param.listName << " window does not have";
}

INSTANTIATE_TEST_SUITE_P(Windows, StandardsList, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.listName); });

}  // namespace
}  // namespace tarvo::readme
