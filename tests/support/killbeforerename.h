#pragma once
// The library that kills a program under test at a given rename (killbeforerename.cpp), as LD_PRELOAD
// names it. The loader splits LD_PRELOAD at blanks and colons, so a library in a checkout whose path holds
// one is named through a link in a folder whose path holds none.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace tarvo::testsupport {

inline bool preloadCanName(const QString& path) {
    return !path.contains(QLatin1Char(' ')) && !path.contains(QLatin1Char(':'));
}

// `library` as LD_PRELOAD takes it: itself, or a link to it that a loader cannot split.
inline QString preloadPath(const QString& library) {
    if (preloadCanName(library)) return library;
    const QString folder = preloadCanName(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral("/tmp");
    const QByteArray key = QCryptographicHash::hash(library.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString link = folder + QStringLiteral("/tarvo-preload-") + QString::fromLatin1(key) + QStringLiteral(".so");
    if (QFileInfo(link).symLinkTarget() == library) return link;
    // made beside its name and renamed over it, so tests starting at once never see half a link
    const QString made = link + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(made);
    if (QFile::link(library, made)) ::rename(QFile::encodeName(made).constData(), QFile::encodeName(link).constData());
    return link;
}

}  // namespace tarvo::testsupport
