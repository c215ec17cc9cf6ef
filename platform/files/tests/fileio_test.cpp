// Whole-file writes, reads that never create, text lines and error numbers.
#include "platform/files/fileio.h"
#include "platform/files/filelock.h"
#include "platform/files/programfolder.h"
#include "platform/files/tests/bigfile.h"
#include "testbench/fixture/smallfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

using namespace tarvo::files;

namespace {

class files_Io : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray contentOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

TEST(files_Errors, NumbersAndTexts) {
    struct Case {
        int errnoValue;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {ENOSPC, 61, "Disk full  -  61"},
        {EDQUOT, 61, "Disk full  -  61"},
        {EACCES, 70, "Permission denied  -  70"},
        {EPERM, 70, "Permission denied  -  70"},
        {EROFS, 70, "Permission denied  -  70"},
        {ENOENT, 76, "Path not found  -  76"},
        {ENOTDIR, 76, "Path not found  -  76"},
        {EIO, 57, "Device I/O error  -  57"},
        {EISDIR, 75, "Path/File access error  -  75"},
        {EBUSY, 75, "Path/File access error  -  75"},
    };
    for (const Case& c : cases) {
        const FileError e = fileErrorFromErrno(c.errnoValue);
        EXPECT_EQ(e.number, c.number) << c.errnoValue;
        EXPECT_EQ(e.text(), QString::fromLatin1(c.text)) << c.errnoValue;
    }
    EXPECT_EQ(makeFileError(53).text(), "File not found  -  53");
}

TEST_F(files_Io, WriteCreatesExactlyTheFileAndNoTemporary) {
    FileError err;
    ASSERT_TRUE(writeFileWhole(path("RadDefault.tst"), QByteArray(1865, 'x'), &err)) << err.text().toStdString();
    EXPECT_EQ(err.number, 0);
    EXPECT_EQ(entries(), QStringList{"RadDefault.tst"});
    EXPECT_EQ(contentOf(path("RadDefault.tst")), QByteArray(1865, 'x'));
}

TEST_F(files_Io, RewriteShortensALongerFile) {
    put(path("table.fac"), QByteArray(5000, 'o'));
    ASSERT_TRUE(writeFileWhole(path("table.fac"), "new"));
    EXPECT_EQ(contentOf(path("table.fac")), QByteArray("new"));
    EXPECT_EQ(entries(), QStringList{"table.fac"});
}

TEST_F(files_Io, WriteOverwritesTheEntryWhoseNameMatchesWithoutCase) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Var"));
    put(path("Var/RadDefault.tst"), "old");
    ASSERT_TRUE(writeFileWhole(path("VAR/raddefault.TST"), "new"));
    EXPECT_EQ(QDir(path("Var")).entryList(QDir::Files | QDir::Hidden), QStringList{"RadDefault.tst"});
    EXPECT_EQ(entries(), QStringList{"Var"});
    EXPECT_EQ(contentOf(path("Var/RadDefault.tst")), QByteArray("new"));
}

TEST_F(files_Io, WriteKeepsTheModeOfTheFileItReplaces) {
    put(path("a.asc"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.asc")).constData(), 0640), 0);
    ASSERT_TRUE(writeFileWhole(path("a.asc"), "new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("a.asc")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(files_Io, WriteThroughALinkReplacesTheLinkedFile) {
    put(path("real.tst"), "old");
    ASSERT_TRUE(QFile::link(path("real.tst"), path("link.tst")));
    ASSERT_TRUE(writeFileWhole(path("link.tst"), "new"));
    EXPECT_TRUE(QFileInfo(path("link.tst")).isSymLink());
    EXPECT_EQ(contentOf(path("real.tst")), QByteArray("new"));
}

// The writes of the program, each by its own function.
struct Writer {
    const char* name;
    std::function<bool(const QString& path, FileError* err)> write;
};
const Writer kWriters[] = {
    {"a whole write", [](const QString& p, FileError* e) { return writeFileWhole(p, "through", e); }},
    {"a whole write refusing links",
     [](const QString& p, FileError* e) { return writeFileWhole(p, "through", e, Links::Refuse); }},
    {"a look before a run", [](const QString& p, FileError* e) { return canWriteWhole(p, e); }},
    {"a line appended", [](const QString& p, FileError* e) { return appendTextLine(p, "through", e); }},
    {"a log line appended", [](const QString& p, FileError* e) { return appendLogLine(p, "through", e); }},
    {"text lines", [](const QString& p, FileError* e) { return writeTextLines(p, {"through"}, e); }},
    {"a lock",
     [](const QString& p, FileError* e) {
         FileLock lock(p, 0);
         *e = lock.error();
         return lock.held();
     }},
};

// No write under the program folder goes through a link, whatever it asks: not through a link at the file
// (to a file or dangling), nor into a linked folder on the way from the program folder; the refusal names
// the link, nothing is written outside and the link stays. A real file in real folders is written, and
// outside the program folder a write that follows links still does.
TEST_F(files_Io, NoWriteUnderTheProgramFolderGoesThroughALinkedFileOrFolder) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/Reports"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("outside"));
    put(path("outside/kept.csv"), "the lab's own");
    setProgramFolder(path("prog"));
    ASSERT_TRUE(QFile::link(path("outside/kept.csv"), path("prog/Reports/RAD1.csv")));
    ASSERT_TRUE(QFile::link(path("outside/new.pdf"), path("prog/Reports/RAD1.pdf")));
    ASSERT_TRUE(QFile::link(path("outside"), path("prog/Reports/Issued")));
    ASSERT_TRUE(QFile::link(path("outside"), path("prog/Linked")));
    struct Case {
        const char* file;  // written, under the program folder
        const char* link;  // the link the refusal names
    };
    const Case cases[] = {
        {"Reports/RAD1.csv", "Reports/RAD1.csv"},
        {"Reports/RAD1.pdf", "Reports/RAD1.pdf"},
        {"Reports/Issued/TR-2026-0001.pdf", "Reports/Issued"},
        {"Reports/Issued/kept.csv", "Reports/Issued"},
        {"Linked/Issued/x.pdf", "Linked"},
        {"linked/ISSUED/X.pdf", "Linked"},  // found without case
    };
    for (const Writer& w : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.file);
            const QString link = path(QStringLiteral("prog/") + c.link);
            EXPECT_EQ(linkOnTheWay(path(QStringLiteral("prog/") + c.file)), link);
            FileError err;
            EXPECT_FALSE(w.write(path(QStringLiteral("prog/") + c.file), &err));
            EXPECT_EQ(err.text(), QStringLiteral("Path/File access error: %1 is a symbolic link  -  75").arg(link));
            EXPECT_EQ(QDir(path("outside")).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.csv"});
            EXPECT_EQ(contentOf(path("outside/kept.csv")), QByteArray("the lab's own"));
        }
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(QFileInfo(path("prog/Reports/RAD1.csv")).isSymLink());
        FileError err;
        EXPECT_TRUE(w.write(path("prog/Reports/RAD2.csv"), &err)) << err.text().toStdString();
    }
    FileError made;  // a folder is never made through a link either
    EXPECT_FALSE(makeFolder(path("prog/Linked/New"), &made));
    EXPECT_EQ(made.text(), linkRefused(path("prog/Linked")).text());
    EXPECT_FALSE(QFileInfo::exists(path("outside/New")));
    EXPECT_TRUE(makeFolder(path("prog/Reports/New/Deeper")));
    EXPECT_TRUE(QFileInfo(path("prog/Reports/New/Deeper")).isDir());
    // a removal takes the link away, never what it names nor a file past a linked folder
    put(path("outside/x.pdf"), "the lab's");
    EXPECT_FALSE(removeFile(path("prog/Linked/x.pdf")));
    EXPECT_TRUE(removeFile(path("prog/Reports/RAD1.csv")));
    EXPECT_FALSE(QFileInfo(path("prog/Reports/RAD1.csv")).isSymLink());
    EXPECT_EQ(QDir(path("outside")).entryList(QDir::Files), (QStringList{"kept.csv", "x.pdf"}));
    setProgramFolder({});
    // outside the program folder a link at the file names the file written
    EXPECT_TRUE(writeFileWhole(path("prog/Reports/RAD1.pdf"), "followed"));
    EXPECT_EQ(contentOf(path("outside/new.pdf")), QByteArray("followed"));
}

// A folder swapped for a link to a folder outside, again and again, while the program writes into it: no
// write said to be written lands outside, no temporary is left there, and the writes that found the folder
// in place are there whole. The swap renames the real folder aside and puts the link in its name, then
// puts the folder back, as fast as it can, on a thread of its own.
TEST_F(files_Io, AFolderSwappedForALinkDuringTheWritesSendsNoByteOutside) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/Reports/Issued"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("outside"));
    setProgramFolder(path("prog"));
    const QByteArray issued = QFile::encodeName(path("prog/Reports/Issued"));
    const QByteArray aside = QFile::encodeName(path("prog/Reports/Issued.aside"));
    const QByteArray linkAside = QFile::encodeName(path("prog/Reports/Issued.link"));
    ASSERT_EQ(::symlink(QFile::encodeName(path("outside")).constData(), linkAside.constData()), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            // the folder aside, the link in its name; then the link aside, the folder back
            if (::rename(issued.constData(), aside.constData()) != 0) continue;
            ::rename(linkAside.constData(), issued.constData());
            ::rename(issued.constData(), linkAside.constData());
            ::rename(aside.constData(), issued.constData());
            ++swaps;
        }
    });
    constexpr int kWrites = 2000;
    QStringList written;
    int appended = 0;
    for (int i = 0; i < kWrites; ++i) {
        const QString name = QStringLiteral("TR-%1.pdf").arg(i, 4, 10, QLatin1Char('0'));
        if (writeFileWhole(path("prog/Reports/Issued/") + name, name.toLatin1(), nullptr, Links::Refuse))
            written << name;
        if (appendTextLine(path("prog/Reports/Issued/issued.csv"), name)) ++appended;
    }
    stop = true;
    swapper.join();
    setProgramFolder({});
    ASSERT_GT(swaps.load(), 100) << "the folder was hardly swapped";
    const QStringList outside =
        QDir(path("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(outside.isEmpty()) << outside.size() << " written outside through the link: "
                                   << outside.mid(0, 5).join(' ').toStdString();
    EXPECT_GT(written.size(), 0);
    EXPECT_LT(written.size(), kWrites) << "no write met the link";
    const QString folder = path("prog/Reports/Issued");
    ASSERT_FALSE(QFileInfo(folder).isSymLink());
    QStringList missing;
    for (const QString& name : written)
        if (contentOf(folder + '/' + name) != name.toLatin1()) missing << name;
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " said to be written are not in the folder: "
                                   << missing.mid(0, 5).join(' ').toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp-")).isEmpty());
    EXPECT_EQ(readTextLines(folder + QStringLiteral("/issued.csv")).size(), appended);
}

// The temporaries a write left when it never ended are removed: only names of the writer's own pattern,
// only regular files whose lock nobody holds (a write still going on holds it); a folder, a link, a
// hidden file of another name and the lab's files stay.
TEST_F(files_Io, TemporariesOfWritesThatNeverEndedAreRemovedAndNothingElse) {
    put(path(".RAD1.pdf.tmp-Ab12Cd"), "a write killed before its rename");
    put(path(".issued.csv.tmp-000000"), "another");
    put(path(".RAD2.pdf.tmp-Zz99Yy"), "a write still going on");
    const QStringList stay = {".RAD2.pdf.tmp-Zz99Yy", ".RAD3.pdf.tmp-abc", ".hidden",
                              ".link.tmp-Ab12Cd",     ".tmp-Ab12Cd",       "RAD1.pdf",
                              "RAD1.pdf.tmp-Ab12Cd",  "folder.tmp-Ab12Cd"};
    for (const char* name : {".RAD3.pdf.tmp-abc", ".hidden", ".tmp-Ab12Cd", "RAD1.pdf", "RAD1.pdf.tmp-Ab12Cd"})
        put(path(name), "the lab's");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.tmp-Ab12Cd"));
    ASSERT_TRUE(QFile::link(path("RAD1.pdf"), path(".link.tmp-Ab12Cd")));
    const int live = ::open(QFile::encodeName(path(".RAD2.pdf.tmp-Zz99Yy")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    const LeftTemporaries left = removeLeftTemporaries(dir_.path());
    ::close(live);
    EXPECT_EQ(left.removed, (QStringList{path(".RAD1.pdf.tmp-Ab12Cd"), path(".issued.csv.tmp-000000")}));
    EXPECT_TRUE(left.left.isEmpty());
    QStringList expected = stay;
    expected.sort();
    EXPECT_EQ(entries(), expected);
    // once that write has gone too, its temporary is removed at the next tidying
    EXPECT_EQ(removeLeftTemporaries(dir_.path()).removed, QStringList{path(".RAD2.pdf.tmp-Zz99Yy")});
}

// A file lock is held by one at a time: another lock of it waits and gives up at its time, busy; the
// lock goes with the process that held it, also when it is killed. Never taken through a link.
TEST_F(files_Io, AFileLockIsHeldByOneAtATimeAndGoesWithItsProcess) {
    const QString lockPath = path(".numbers.lock");
    {
        FileLock first(lockPath, 0);
        ASSERT_TRUE(first.held());
        FileLock second(lockPath, 50);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.busy());
    }
    EXPECT_TRUE(FileLock(lockPath, 0).held());
    // a child holds it and is killed: the lock is free at once
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        FileLock held(lockPath, 0);
        const char c = held.held() ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1) _exit(1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(FileLock(lockPath, 50).held()) << "the child holds it";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(FileLock(lockPath, 0).held()) << "gone with the killed child";
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(QFile::link(path("elsewhere.lock"), path("linked.lock")));
    FileLock linked(path("linked.lock"), 0);
    EXPECT_FALSE(linked.held());
    EXPECT_FALSE(linked.busy());
    EXPECT_FALSE(QFile::exists(path("elsewhere.lock")));
}

TEST_F(files_Io, WriteIntoAMissingFolderFailsWithPathNotFound) {
    FileError err;
    EXPECT_FALSE(writeFileWhole(path("NoSuchFolder/x.tst"), "data", &err));
    EXPECT_EQ(err.number, 76);
    EXPECT_EQ(err.description, "Path not found");
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(files_Io, WriteOverAFolderFailsAndLeavesIt) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Reports"));
    FileError err;
    EXPECT_FALSE(writeFileWhole(path("Reports"), "data", &err));
    EXPECT_EQ(err.number, 75);
    EXPECT_TRUE(QFileInfo(path("Reports")).isDir());
    EXPECT_EQ(entries(), QStringList{"Reports"});
}

// A write that runs out of room part way (here the process's file-size limit,
// which fails the write as a full disk does) keeps the old file whole and
// leaves no temporary file.
TEST_F(files_Io, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    put(path("RadDefault.tst"), QByteArray(100, 'o'));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

    FileError err;
    const bool ok = writeFileWhole(path("RadDefault.tst"), QByteArray(100000, 'n'), &err);

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.number, 61);
    EXPECT_EQ(err.text(), "Disk full  -  61");
    EXPECT_EQ(contentOf(path("RadDefault.tst")), QByteArray(100, 'o'));
    EXPECT_EQ(entries(), QStringList{"RadDefault.tst"});
}

// Runs `write` as an ordinary user: as root directly in a child process that
// gives up root first (file modes do not refuse root), else in this process.
// Returns the error number the write reported (0 on success).
int errorNumberAsOrdinaryUser(const std::function<int()>& write) {
    if (geteuid() != 0) return write();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        _exit(write());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(files_Io, ReadOnlyFileIsNotReplaced) {
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
    put(path("locked.tst"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked.tst")).constData(), 0444), 0);
    const QString target = path("locked.tst");
    const int number = errorNumberAsOrdinaryUser([&] {
        FileError err;
        writeFileWhole(target, "new", &err);
        return err.number;
    });
    EXPECT_EQ(number, 70);
    EXPECT_EQ(contentOf(path("locked.tst")), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{"locked.tst"});
}

TEST_F(files_Io, WriteIntoAReadOnlyFolderIsPermissionDenied) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Var"));
    put(path("Var/RadDefault.tst"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("Var")).constData(), 0555), 0);
    const QString target = path("Var/RadDefault.tst");
    const int number = errorNumberAsOrdinaryUser([&] {
        FileError err;
        writeFileWhole(target, "new", &err);
        return err.number == 70 && err.text() == "Permission denied  -  70" ? 70 : err.number;
    });
    ::chmod(QFile::encodeName(path("Var")).constData(), 0755);
    EXPECT_EQ(number, 70);
    EXPECT_EQ(contentOf(path("Var/RadDefault.tst")), QByteArray("old"));
    EXPECT_EQ(QDir(path("Var")).entryList(QDir::Files | QDir::Hidden), QStringList{"RadDefault.tst"});
}

// Whether a file can be written whole is found without touching it: a page written under its temporary
// name in its folder, flushed and removed. A folder with room says yes and is left as it was; a full one
// (61), a read-only one (70, also for root), a name longer than the file system takes (75, saying so) and
// a missing folder (76) say no with the error the write would meet, and the write does meet it. A name with
// no room left for its temporary's 12 more bytes (a title an earlier version took) is written whole all the
// same.
TEST_F(files_Io, AFileThatCannotBeWrittenIsFoundBeforeItIsWritten) {
    using Kind = tarvo::testbench::SmallFolder::Kind;
    struct Case {
        const char* name;
        std::optional<Kind> folder;  // none: the test's own folder
        QString file;
        int number;              // 0: it can be written
        bool leavesRoom = true;  // room for the temporary's whole name (nameFitsWholeWrite)
    };
    const Case cases[] = {
        {"room", std::nullopt, QStringLiteral("RAD1.txt"), 0},
        {"a page of room", Kind::Room, QStringLiteral("RAD1.txt"), 0},
        {"full", Kind::Full, QStringLiteral("RAD1.txt"), 61},
        {"read-only", Kind::ReadOnly, QStringLiteral("RAD1.txt"), 70},
        {"the longest name", std::nullopt, QString(MostNameBytes - 12, QLatin1Char('n')), 0},
        {"one byte more", std::nullopt, QString(MostNameBytes - 11, QLatin1Char('n')), 0, false},
        {"the most a folder takes", std::nullopt, QString(MostNameBytes, QLatin1Char('n')), 0, false},
        {"accented, cut at a whole letter", std::nullopt,
         QString((MostNameBytes - 5) / 2, QChar(0xe9)) + QStringLiteral(".txt"), 0, false},
        {"one byte more than a folder takes", std::nullopt, QString(MostNameBytes + 1, QLatin1Char('n')), 75, false},
        {"no folder", std::nullopt, QStringLiteral("Missing/RAD1.txt"), 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("f"));
        ASSERT_TRUE(QDir().mkpath(folder));
        put(folder + QStringLiteral("/RAD1.txt"), "old");
        std::unique_ptr<tarvo::testbench::SmallFolder> small;
        if (c.folder) {
            QString whyNot;
            small = tarvo::testbench::SmallFolder::over(folder, *c.folder, &whyNot);
            if (!small) {
                std::cout << "skipped (" << whyNot.toStdString() << ")\n";
                continue;
            }
        }
        const QString target = folder + QLatin1Char('/') + c.file;
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        FileError err;
        EXPECT_EQ(canWriteWhole(target, &err), c.number == 0);
        EXPECT_EQ(err.number, c.number) << err.text().toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before) << "the folder as it was";
        EXPECT_EQ(contentOf(folder + QStringLiteral("/RAD1.txt")), "old");
        if (c.number == 75) {
            EXPECT_TRUE(err.text().contains("longer than the file system takes")) << err.text().toStdString();
        }
        EXPECT_EQ(nameFitsWholeWrite(QFileInfo(target).fileName()), c.leavesRoom);
        FileError written;
        EXPECT_EQ(writeFileWhole(target, "new", &written), c.number == 0);
        EXPECT_EQ(written.number, c.number) << "the write meets what was found";
        if (c.number == 0) {
            EXPECT_EQ(contentOf(target), QByteArray("new"));
            EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden).isEmpty())
                << "no temporary left";
        }
        small.reset();
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

TEST_F(files_Io, ReadOfAMissingFileCreatesNothing) {
    FileError err;
    EXPECT_FALSE(readFileWhole(path("missing.tst"), &err).has_value());
    EXPECT_EQ(err.number, 53);
    EXPECT_EQ(err.text(), "File not found  -  53");
    EXPECT_FALSE(readFileWhole(path("Gone/missing.tst"), &err).has_value());
    EXPECT_EQ(err.number, 76);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(files_Io, ReadOfAFolderOrPipeFailsAtOnce) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Var"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    FileError err;
    EXPECT_FALSE(readFileWhole(path("var"), &err).has_value());
    EXPECT_EQ(err.number, 75);
    EXPECT_FALSE(readFileWhole(path("pipe"), &err).has_value());
    EXPECT_EQ(err.number, 75);
}

TEST_F(files_Io, ReadFindsTheFileWithoutCaseAndReadsItWhole) {
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i) bytes.append(char(i * 7));
    put(path("Cal.FAC"), bytes);
    const auto read = readFileWhole(path("cal.fac"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
    EXPECT_EQ(readFileWhole(path("Empty"), nullptr), std::nullopt);
    put(path("Empty"), QByteArray());
    EXPECT_EQ(readFileWhole(path("Empty")), QByteArray());
}

// A whole-file reader refuses a file beyond its cap without reading it, and a record reader's read
// stops where it asked, whatever the file's size: a 40 GB file fills no memory.
TEST_F(files_Io, HugeFileIsRefusedOrReadOnlyAsFarAsAsked) {
    const QString huge = path("Huge.LIM");
    ASSERT_TRUE(tarvo::testing::makeSparseFile(huge, tarvo::testing::FortyGigabytes, "head"));
    EXPECT_TRUE(tarvo::testing::runsWithinMemory([&] {
        FileError err;
        const bool refused = !readFileWhole(huge, &err) && err.number == ErrFileTooLarge &&
                             err.text() == QLatin1String("File too large  -  7");
        bool ok = false;
        const bool linesRefused = readTextLines(huge, &ok, &err).isEmpty() && !ok && err.number == ErrFileTooLarge;
        const auto start = readFileStart(huge, 877, &err);
        return refused && linesRefused && start && start->size() == 877 && start->startsWith("head") && err.number == 0;
    }));
    // The cap is the reader's: a file at the cap is read whole, one byte more is refused.
    put(path("Cap.txt"), QByteArray(100, 'x'));
    FileError err;
    EXPECT_EQ(readFileWhole(path("Cap.txt"), &err, 100), QByteArray(100, 'x'));
    EXPECT_FALSE(readFileWhole(path("Cap.txt"), &err, 99));
    EXPECT_EQ(err.number, ErrFileTooLarge);
    EXPECT_EQ(readFileStart(path("Cap.txt"), 1000), QByteArray(100, 'x'));
    EXPECT_EQ(readFileStart(path("Cap.txt"), 0), QByteArray());
    EXPECT_FALSE(readFileStart(path("missing"), 10, &err));
    EXPECT_EQ(err.number, ErrFileNotFound);
}

TEST_F(files_Io, TextLinesAcceptCrLfAndLf) {
    struct Case {
        QByteArray content;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"\r\n\r\nx\r\n", {"", "", "x"}},
        {"a\rb", {"a", "b"}},
        {"", {}},
        {"<NAME>\xB5W probe\r\n", {QString::fromUtf8("<NAME>\u00B5W probe")}},
    };
    for (const Case& c : cases) {
        put(path("list.asc"), c.content);
        bool ok = false;
        EXPECT_EQ(readTextLines(path("list.asc"), &ok), c.lines) << c.content.toStdString();
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    FileError err;
    EXPECT_TRUE(readTextLines(path("none.asc"), &ok, &err).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.number, 53);
}

TEST_F(files_Io, TextLinesAreWrittenInTheCodePageWithCrLf) {
    ASSERT_TRUE(writeTextLines(path("Report.txt"),
                               {QString::fromUtf8("Level 3 V/m \u00B1 1 dB"), "", QString::fromUtf8("\u6C34")}));
    EXPECT_EQ(contentOf(path("Report.txt")), QByteArray("Level 3 V/m \xB1 1 dB\r\n\r\n?\r\n"));
    bool ok = false;
    EXPECT_EQ(readTextLines(path("report.TXT"), &ok),
              (QStringList{QString::fromUtf8("Level 3 V/m \u00B1 1 dB"), "", "?"}));
}

// What an append asks of the disk: a line a lab files (appendTextLine) is on the disk before the append
// returns, and a file the line made has its name synced in its folder too (a power cut right after it
// leaves the file there); a diagnostic log's line (appendLogLine) asks no sync at all. Both write the same
// bytes: the line in the code page with CR LF.
TEST_F(files_Io, AReportLineIsSyncedWithTheFolderItMadeItInAndALogLineIsNot) {
    struct Case {
        const char* name;
        std::function<bool(const QString& path, const QString& line, FileError* err)> append;
        SyncCounts first;  // the line that makes the file
        SyncCounts next;
    };
    const Case cases[] = {
        {"a report line",
         [](const QString& p, const QString& l, FileError* e) { return appendTextLine(p, l, e); },
         {1, 1},
         {1, 0}},
        {"a log line",
         [](const QString& p, const QString& l, FileError* e) { return appendLogLine(p, l, e); },
         {0, 0},
         {0, 0}},
    };
    const auto since = [](const SyncCounts& before) {
        const SyncCounts now = syncsSoFar();
        return std::make_pair(now.files - before.files, now.folders - before.folders);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Reports")));
        const QString file = path(QStringLiteral("Reports/RAD1.txt"));
        SyncCounts before = syncsSoFar();
        ASSERT_TRUE(c.append(file, QString::fromUtf8("Level 3 V/m \u00B1 1 dB"), nullptr));
        EXPECT_EQ(since(before), std::make_pair(c.first.files, c.first.folders)) << "the line that made the file";
        before = syncsSoFar();
        ASSERT_TRUE(c.append(path(QStringLiteral("reports/rad1.TXT")), QStringLiteral("second"), nullptr));
        EXPECT_EQ(since(before), std::make_pair(c.next.files, c.next.folders)) << "a line of a file there";
        EXPECT_EQ(contentOf(file), QByteArray("Level 3 V/m \xB1 1 dB\r\nsecond\r\n"));
        FileError err;
        EXPECT_FALSE(c.append(path(QStringLiteral("NoFolder/RAD1.txt")), QStringLiteral("x"), &err));
        EXPECT_EQ(err.number, 76);
        ASSERT_TRUE(QDir(path(QStringLiteral("Reports"))).removeRecursively());
    }
}

TEST_F(files_Io, AppendCreatesThenAppends) {
    ASSERT_TRUE(appendTextLine(path("TABLE.LOG"), "first"));
    ASSERT_TRUE(appendTextLine(path("table.log"), QString::fromUtf8("second \u00E8")));
    EXPECT_EQ(entries(), QStringList{"TABLE.LOG"});
    EXPECT_EQ(contentOf(path("TABLE.LOG")), QByteArray("first\r\nsecond \xE8\r\n"));
    FileError err;
    EXPECT_FALSE(appendTextLine(path("NoFolder/TABLE.LOG"), "x", &err));
    EXPECT_EQ(err.number, 76);
}

}  // namespace
