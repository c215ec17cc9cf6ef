// The seeds of the channel replies' fuzz target hold what it asserts (monitor/fuzz/replyproperties.h), so
// every build checks the replies the target starts from, also without the fuzz build.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "monitor/fuzz/replyproperties.h"

namespace tarvo::monitor {
namespace {

TEST(monitor_ReplyCorpus, TheSeedsOfTheRepliesFuzzTargetHoldWhatItAsserts) {
    const QDir folder(QStringLiteral(TARVO_MONITOR_FUZZ_CORPUS));
    const QStringList seeds = folder.entryList(QDir::Files);
    EXPECT_GE(seeds.size(), 10);
    for (const QString& seed : seeds) {
        QFile f(folder.filePath(seed));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << seed.toStdString();
        const QString broken = fuzzing::replyBroken(f.readAll());
        EXPECT_TRUE(broken.isEmpty()) << seed.toStdString() << ": " << broken.toStdString();
    }
}

}  // namespace
}  // namespace tarvo::monitor
