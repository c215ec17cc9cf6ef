// The program folder and the case-insensitive look-up of paths under it.
#include "platform/files/programfolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tarvo::files;

namespace {

class files_ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = QFileInfo(dir_.path()).canonicalFilePath();
        setProgramFolder(root_);
    }
    void TearDown() override { setProgramFolder(QString()); }
    void makeFolder(const QString& rel) { ASSERT_TRUE(QDir(root_).mkpath(rel)); }
    void makeFile(const QString& rel) {
        QFile f(root_ + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString under(const QString& rel) const { return root_ + "/" + rel; }

    QTemporaryDir dir_;
    QString root_;
};

TEST_F(files_ProgramFolder, BackslashPathsJoinTheProgramFolder) {
    EXPECT_EQ(programFolder(), root_);
    EXPECT_EQ(programPath("\\Var\\RadDefault.tst"), under("Var/RadDefault.tst"));
    EXPECT_EQ(programPath("Var/RadDefault.tst"), under("Var/RadDefault.tst"));
    EXPECT_EQ(programPath("\\Calibrations\\"), under("Calibrations/"));
    EXPECT_EQ(programPath(""), root_);
    EXPECT_EQ(programPath(under("Var/x")), under("Var/x"));
}

TEST_F(files_ProgramFolder, ExistingComponentsMatchWithoutCase) {
    makeFolder("VAR");
    makeFile("VAR/raddefault.TST");
    makeFolder("Generators");
    struct Case {
        const char* given;
        const char* found;
    };
    const Case cases[] = {
        {"\\Var\\RadDefault.tst", "VAR/raddefault.TST"},
        {"\\var\\RADDEFAULT.TST", "VAR/raddefault.TST"},
        {"\\Var\\New.tst", "VAR/New.tst"},
        {"\\var\\Sub\\Deeper\\File.txt", "VAR/Sub/Deeper/File.txt"},
        {"\\GENERATORS\\TarvoQ51", "Generators/TarvoQ51"},
        {"\\Reports\\Test.txt", "Reports/Test.txt"},
        {"\\Var\\..\\generators", "Generators"},
    };
    for (const Case& c : cases) EXPECT_EQ(programPath(c.given), under(c.found)) << c.given;
}

TEST_F(files_ProgramFolder, ExactSpellingFirstElseFirstInByteOrder) {
    makeFile("vAr.txt");
    makeFile("Var.txt");
    makeFile("VAR.txt");
    EXPECT_EQ(programPath("\\Var.txt"), under("Var.txt"));
    EXPECT_EQ(programPath("\\var.txt"), under("VAR.txt"));
    EXPECT_EQ(resolveNoCase(under("VAR.TXT")), under("VAR.txt"));
}

TEST_F(files_ProgramFolder, ResolveTakesBackslashesAsSeparators) {
    makeFolder("Calibrations");
    EXPECT_EQ(resolveNoCase(root_ + "\\calibrations\\"), under("Calibrations/"));
}

// What lies in a folder, by one rule: the path it names there (relative ones from the folder, "\" a
// separator, cleaned), none outside it; nothing that begins with ":" (Qt's resources) lies in a folder.
TEST_F(files_ProgramFolder, InsideFolderAfterCleaning) {
    makeFolder("Var");
    ASSERT_TRUE(QFile::link("/etc", under("Var/escape")));
    struct Case {
        QString path;
        QString in;  // empty: not in the folder
    };
    const Case cases[] = {
        {under("Var/a.tst"), under("Var/a.tst")},
        {root_, root_},
        {"Var/a.tst", under("Var/a.tst")},
        {"Var\\..\\b.txt", under("b.txt")},
        {"\\Var\\a.tst", ""},  // absolute: the root's Var, not the folder's
        {"a/:b", under("a/:b")},
        {under("Var/../../x"), ""},
        {"..\\x", ""},
        {root_ + "x/y", ""},
        {"/etc/passwd", ""},
        {under("Var/escape/passwd"), ""},
        {"", ""},
        {":/1txt", ""},
        {":.", ""},
        {":x", ""},
        {":\\Var", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathInFolder(c.path, root_), c.in) << c.path.toStdString();
        EXPECT_EQ(isInsideFolder(c.path, root_), !c.in.isEmpty()) << c.path.toStdString();
    }
    EXPECT_EQ(pathInFolder("a", ":/x"), QString());
}

// Every path a lab's file holds, by one rule: an absolute one as it stands, a relative one from the folder
// ("\" a separator, cleaned), nothing that begins with ":" (Qt's resources), wherever the program runs from.
TEST_F(files_ProgramFolder, ALabsPathIsAbsoluteOrInTheFolderAndNeverAResource) {
    struct Case {
        QString path;
        QString names;  // empty: no file
    };
    const Case cases[] = {
        {"/opt/lab/check", "/opt/lab/check"},
        {"/opt/lab/../bin/check", "/opt/bin/check"},
        {"\\opt\\lab\\check", "/opt/lab/check"},
        {"Var/logo.png", under("Var/logo.png")},
        {"Var\\logo.png", under("Var/logo.png")},
        {"../Temp/generator.pty", QFileInfo(root_).path() + "/Temp/generator.pty"},
        {"a/:b", under("a/:b")},
        {":/logo.png", ""},
        {":logo.png", ""},
        {":\\Var\\logo.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathFrom(c.path, root_), c.names) << c.path.toStdString();
        EXPECT_EQ(labPath(c.path), c.names) << c.path.toStdString();
        EXPECT_EQ(labPathProblem(c.path).isEmpty(), !c.names.isEmpty() || c.path.isEmpty()) << c.path.toStdString();
    }
    EXPECT_EQ(pathFrom("Var/logo.png", ""), QString());  // no folder: a relative path names nothing
    EXPECT_EQ(pathFrom("Var/logo.png", ":/x"), QString());
    EXPECT_EQ(pathFrom("/opt/check", ""), "/opt/check");
}

// A folder of another program folder: the nearest folder up from it holding the program's layout (Var/
// beside the TarvoFendra program or beside Calibrations/), when that is not the running program's folder.
TEST_F(files_ProgramFolder, AnotherProgramFolderIsKnownByItsLayout) {
    QTemporaryDir others;
    const QString top = QFileInfo(others.path()).canonicalFilePath();
    const auto lay = [&](const QString& rel, const QStringList& entries) {
        for (const QString& e : entries) {
            if (e.endsWith('/')) {
                ASSERT_TRUE(QDir(top).mkpath(rel + "/" + e));
                continue;
            }
            QFile f(top + "/" + rel + "/" + e);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
    };
    lay("StationA", {"Var/", "Calibrations/Old/", "TarvoFendra"});
    lay("StationB", {"var/", "CALIBRATIONS/"});         // copied without the program, names in another case
    lay("StationC", {"Var/", "Tables/"});               // no program, no Calibrations: no program folder
    lay("Shared", {"Calibrations/"});                   // a lab's table folder: no program folder
    lay("StationA/Nested", {"Var/", "Calibrations/"});  // a program folder inside another
    makeFolder("Var");
    makeFolder("Calibrations");
    struct Case {
        QString path;
        QString other;
    };
    const Case cases[] = {
        {top + "/StationA/Calibrations/", top + "/StationA"},
        {top + "/StationA/Calibrations/Old", top + "/StationA"},
        {top + "/StationA/Calibrations/Not/Made/Yet", top + "/StationA"},
        {top + "\\StationA\\Calibrations\\", top + "/StationA"},
        {top + "/StationA", top + "/StationA"},
        {top + "/StationA/Nested/Calibrations", top + "/StationA/Nested"},
        {top + "/StationB/CALIBRATIONS", top + "/StationB"},
        {top + "/StationC/Tables", ""},
        {top + "/Shared/Calibrations/", ""},
        {under("Calibrations/"), ""},  // the running program's own
        {root_, ""},
        {"Calibrations\\", ""},  // not an absolute path: the program's own
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(otherProgramFolderOf(c.path), c.other) << c.path.toStdString();
    EXPECT_TRUE(holdsProgramLayout(root_));
    EXPECT_FALSE(holdsProgramLayout(top + "/Shared"));
}

TEST(files_ProgramFolderDefault, IsTheExecutablesFolder) {
    setProgramFolder(QString());
    EXPECT_EQ(QFileInfo(programFolder()).canonicalFilePath(),
              QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath());
}

}  // namespace
