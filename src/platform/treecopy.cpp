// The file work of a folder copy: written aside, one sync, then put in place by renames.
#include "platform/treecopy.h"
#include "platform/core/savefile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <ftw.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Bytes moved by one call: large enough that a big file costs few system calls, small enough
// that a cancel is seen soon.
constexpr size_t kChunk = 8 << 20;

// A file of this size or more is handed to the disk as soon as it is written, so that the
// one sync finds little of it left. Smaller ones are left to that sync, which writes them
// together in large requests: handing each small file to the disk on its own made a copy of
// thousands of them a third slower than writing them all at the sync.
constexpr off_t kEarlyWriteback = 1 << 20;

bool writeAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies what is left of `in` into `out`, in the kernel where it can.
bool copyData(int in, int out, TreeCopyProgress &progress, std::vector<char> &buffer) {
    bool kernel = true;
    for (;;) {
        if (progress.cancel.load(std::memory_order_relaxed))
            return false;
        ssize_t n;
        if (kernel) {
            n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP || errno == EBADF || errno == EPERM)) {
                kernel = false; // another file system or an old kernel: plain reads and writes
                continue;
            }
        } else {
            if (buffer.empty())
                buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0 && !writeAll(out, buffer.data(), size_t(n)))
                return false;
        }
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        progress.bytes.fetch_add(n, std::memory_order_relaxed);
    }
}

struct Written {
    QByteArray temp, final;
    QString shown; // the relative name a failure is reported by
};

QByteArray randomTag() {
    return QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

// A new temporary file beside `final`, named as the shell's other temporary files are.
int createTemp(const QString &final, QByteArray *temp) {
    const qsizetype slash = final.lastIndexOf(u'/');
    const QByteArray folder = QFile::encodeName(final.left(slash + 1)),
                     name = QFile::encodeName(final.mid(slash + 1));
    for (int attempt = 0; attempt < 16; ++attempt) {
        *temp = folder + '.' + name + '.' + randomTag() + ".part";
        const int fd = ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Locked while written, as the shell's other temporary files are, so that a
            // start-up clearing leftovers passes over it.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return fd;
    }
    return -1;
}

// The hidden folder a fresh target is written as: "." + its name + "." + 8 hex digits +
// ".copying", beside it.
bool isStagingOf(const QByteArray &entry, const QByteArray &leaf) {
    static const QByteArray suffix(".copying");
    const qsizetype tagAt = 1 + leaf.size() + 1;
    if (entry.size() != tagAt + 8 + suffix.size() || !entry.startsWith('.') ||
        entry.mid(1, leaf.size()) != leaf || entry.at(tagAt - 1) != '.' ||
        !entry.endsWith(suffix))
        return false;
    for (qsizetype i = tagAt; i < tagAt + 8; ++i)
        if (!std::isxdigit(uchar(entry.at(i))) || std::isupper(uchar(entry.at(i))))
            return false;
    return true;
}

int removeEntry(const char *path, const struct stat *, int kind, struct FTW *) {
    if (kind == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0; // on with the rest whatever one entry did
}

// Removes a folder and everything below it; links are removed, never followed.
void removeTree(const QByteArray &path) {
    ::nftw(path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// What a copy broken off by a crash or a power cut left beside `target`: the hidden folder
// of a fresh copy of the same name, no longer held by a running copy.
void removeStaleStaging(const QByteArray &parent, const QByteArray &leaf) {
    DIR *dir = ::opendir(parent.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!isStagingOf(name, leaf))
            continue;
        const QByteArray path = parent + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeTree(path);
        ::close(fd);
    }
    ::closedir(dir);
}

// The hidden folder beside `target`, made and locked; returns the lock's descriptor.
int createStaging(const QString &target, QByteArray *staging) {
    const qsizetype slash = target.lastIndexOf(u'/');
    const QByteArray parent = QFile::encodeName(target.left(slash)),
                     leaf = QFile::encodeName(target.mid(slash + 1));
    removeStaleStaging(parent, leaf);
    for (int attempt = 0; attempt < 16; ++attempt) {
        *staging = parent + "/." + leaf + '.' + randomTag() + ".copying";
        if (::mkdir(staging->constData(), 0777) == 0) {
            const int fd = ::open(staging->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (fd >= 0)
                    ::close(fd);
                ::rmdir(staging->constData());
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The source file opened for reading, when it is a regular file. Opened without waiting: a
// FIFO on the stick would otherwise hold the copy until something wrote into it.
int openSource(const QString &path, struct stat *st) {
    const int in =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in >= 0 && (::fstat(in, st) != 0 || !S_ISREG(st->st_mode))) {
        ::close(in);
        return -1;
    }
    return in;
}

// Fills the new file `out` from `in` and closes it.
bool fill(int in, const struct stat &st, int out, TreeCopyProgress &progress,
          std::vector<char> &buffer) {
    // The copy keeps the original's permissions (a program stays a program).
    bool ok = ::fchmod(out, st.st_mode & 07777) == 0 && copyData(in, out, progress, buffer);
    // The disk starts writing a big file now, while the next files are copied.
    if (ok && st.st_size >= kEarlyWriteback)
        ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
    return (::close(out) == 0) && ok;
}

// Writes every file as `temp` of its Written (made by `create`); returns what was written.
template <typename Create>
std::vector<Written> writeFiles(const QString &source, const QString &target,
                                const QStringList &files, TreeCopyProgress &progress,
                                QStringList &failed, Create create) {
    std::vector<Written> written;
    written.reserve(size_t(files.size()));
    std::vector<char> buffer;
    for (const QString &rel : files) {
        if (progress.cancel.load())
            break;
        struct stat st {};
        const int in = openSource(source + u'/' + rel, &st);
        if (in < 0) {
            failed.append(rel);
            continue;
        }
        Written w{{}, QFile::encodeName(target + u'/' + rel), rel};
        const int out = create(rel, &w.temp);
        const bool ok = out >= 0 && fill(in, st, out, progress, buffer);
        if (ok)
            written.push_back(std::move(w));
        else if (out >= 0)
            ::unlink(w.temp.constData());
        ::close(in);
        if (!ok && !progress.cancel.load())
            failed.append(rel);
        progress.files.fetch_add(1, std::memory_order_relaxed);
    }
    return written;
}

// Puts each written file in place over what is there.
void renameEach(const std::vector<Written> &written, QStringList &failed) {
    for (const Written &w : written) {
        if (::rename(w.temp.constData(), w.final.constData()) != 0) {
            ::unlink(w.temp.constData());
            failed.append(w.shown);
        }
    }
}

// A target that is there already: each file is written under a temporary name beside its
// own target and renamed over it, so that the target's other files stay.
QStringList copyOver(const QString &source, const QString &target, const QStringList &dirs,
                     const QStringList &files, TreeCopyProgress &progress) {
    QStringList failed;
    if (!QDir().mkpath(target))
        failed.append(target);
    for (const QString &d : dirs)
        if (!QDir().mkpath(target + u'/' + d))
            failed.append(d);
    const std::vector<Written> written =
        writeFiles(source, target, files, progress, failed, [&](const QString &rel, QByteArray *t) {
            return createTemp(target + u'/' + rel, t);
        });
    if (progress.allWritten)
        progress.allWritten();
    const auto discard = [&written] {
        for (const Written &w : written)
            ::unlink(w.temp.constData());
    };
    // Decided once: a cancel from now on comes too late.
    if (progress.cancel.load()) {
        discard();
        return failed;
    }
    progress.placing = true;
    // One sync of the whole file system for all the files, before any of them is put in
    // place: after a power cut a name shows the old file or the whole new one.
    const int dirFd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY |
                                                                        O_CLOEXEC);
    const bool synced = dirFd >= 0 && ::syncfs(dirFd) == 0;
    if (dirFd >= 0)
        ::close(dirFd);
    if (!synced) {
        discard();
        for (const Written &w : written)
            failed.append(w.shown);
        return failed;
    }
    renameEach(written, failed);
    return failed;
}

// A fresh target: the whole tree is written as one hidden folder beside it and renamed into
// place once, which saves a temporary name and a rename for each of thousands of files.
QStringList copyFresh(const QString &source, const QString &target, const QStringList &dirs,
                      const QStringList &files, TreeCopyProgress &progress) {
    QByteArray staging;
    const int lock = createStaging(target, &staging);
    if (lock < 0)
        return copyOver(source, target, dirs, files, progress);
    QStringList failed;
    const QString root = QFile::decodeName(staging);
    for (const QString &d : dirs)
        if (!QDir().mkpath(root + u'/' + d))
            failed.append(d);
    std::vector<Written> written =
        writeFiles(source, target, files, progress, failed, [&](const QString &rel, QByteArray *t) {
            *t = QFile::encodeName(root + u'/' + rel);
            return ::open(t->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
    if (progress.allWritten)
        progress.allWritten();
    if (progress.cancel.load()) {
        removeTree(staging);
        ::close(lock);
        return failed;
    }
    progress.placing = true;
    // As above: everything is on the disk before the folder gets its name.
    if (::syncfs(lock) != 0) {
        for (const Written &w : written)
            failed.append(w.shown);
    } else if (::rename(staging.constData(), QFile::encodeName(target).constData()) != 0) {
        // Something made the target meanwhile: the files go over it one by one.
        QDir().mkpath(target);
        for (const QString &d : dirs)
            QDir().mkpath(target + u'/' + d);
        renameEach(written, failed);
    }
    removeTree(staging); // gone already after the rename
    ::close(lock);
    return failed;
}

} // namespace

QStringList copyTreeFiles(const QString &source, const QString &target, const QStringList &dirs,
                          const QStringList &files, TreeCopyProgress &progress) {
    struct stat st {};
    const bool fresh = ::lstat(QFile::encodeName(target).constData(), &st) != 0 && errno == ENOENT;
    return fresh ? copyFresh(source, target, dirs, files, progress)
                 : copyOver(source, target, dirs, files, progress);
}

} // namespace platform
