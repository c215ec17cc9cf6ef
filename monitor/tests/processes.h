#pragma once
// What the monitor tests read of the system's processes: whether a process still runs and which
// processes of a group still run, from /proc (a zombie counts as ended).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

#include "platform/exchange/process.h"
#include "platform/files/fileio.h"

namespace tarvo::monitor::testing {

// The processes of process group `group` that have not ended.
inline QList<qint64> runningInGroup(qint64 group) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) S ppid pgrp ...": the fields after the last ')'
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 3 || fields[2].toLongLong() != group) continue;
        if (fields[0] != "Z" && fields[0] != "X") found << pid;
    }
    return found;
}

// The numbers a check program wrote into `path`, once it is there (within 10 s).
inline QList<qint64> pidsIn(const QString& path) {
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(path) && t.elapsed() < 10000) QThread::msleep(5);
    QList<qint64> pids;
    for (const QByteArray& word : files::readFileWhole(path).value_or(QByteArray()).split(' '))
        if (word.toLongLong() > 0) pids << word.toLongLong();
    return pids;
}

// True once none of `pids` runs (a zombie counts as ended), looked at until `ms` have passed.
inline bool allGone(const QList<qint64>& pids, int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool any = false;
        for (qint64 pid : pids) any = any || exchange::isProcessAlive(pid);
        if (!any) return true;
        if (t.elapsed() > ms) return false;
        QThread::msleep(10);
    }
}

}  // namespace tarvo::monitor::testing
