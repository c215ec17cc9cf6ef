#pragma once
// The folder a write goes into, opened so that no symbolic link on its way can send a byte elsewhere.
//
// A write under the program folder never goes through a link: the folders from the program folder down to
// the file's are opened one at a time, each relative to the one before and never following a link
// (openat with O_NOFOLLOW | O_DIRECTORY), and the write is made relative to the last one's descriptor. A
// folder swapped for a link after it was opened changes nothing: the descriptor holds the folder that was
// opened. A link at the file itself is refused as well. A write outside the program folder takes its path
// as the lab gave it (a link at the file names the file written: a lab's own file kept elsewhere), unless
// it refuses links (Links::Refuse): then neither its own folder nor the file may be one.
//
//     FileFolder place = fileFolderOf(path, links, &err);
//     if (!place.open()) return false;   // err says why: a link on the way, a folder not there ...
//     ::openat(place.fd(), place.name.constData(), ...);
#include "platform/files/fileio.h"

#include <QByteArray>
#include <QString>

namespace tarvo::files {

// A descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// A file's folder opened for a write into it, and the file's name there.
struct FileFolder {
    Descriptor folder;          // not open: the error given says why
    QString folderPath;         // the folder, as messages name it
    QString fileName;           // the file's name in it
    QByteArray name;            // ... in the bytes the file system sees
    bool refusesLinks = false;  // a link at the name is refused, not followed

    bool open() const { return folder.open(); }
    int fd() const { return folder.fd(); }
    QString filePath() const { return folderPath + QLatin1Char('/') + fileName; }
};

// `path` absolute, a backslash taken as a separator, each component that exists found without case.
QString absoluteResolved(const QString& path);

// Whether a write of `path` (absolute, found without case) refuses links: it lies under the program folder,
// or `links` refuses them.
bool refusesLinks(const QString& path, Links links);

// The folder of `path` opened for a write of the file, by `links` and by where the file lies (see above).
// Not open when the folder cannot be reached: ErrPathNotFound for a folder that is not there, the refusal
// of a link on the way (linkRefused), else the error met. `followFileLink` false: a link at the file is
// the file itself (a removal takes the link away, never what it names).
FileFolder fileFolderOf(const QString& path, Links links, FileError* err, bool followFileLink = true);

// The folder `folder` itself opened, reached as a write into it would reach it; a link at the folder itself
// is refused wherever it lies.
Descriptor openFolderRefusingLinks(const QString& folder, FileError* err);

}  // namespace tarvo::files
