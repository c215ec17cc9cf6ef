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

TEST(files_ProgramFolderDefault, IsTheExecutablesFolder) {
    setProgramFolder(QString());
    EXPECT_EQ(QFileInfo(programFolder()).canonicalFilePath(),
              QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath());
}

}  // namespace
