#pragma once
// The file work of a folder copy, meant for a thread of its own: a target that is not there
// yet is written as a hidden folder beside it, one already there gets each file under a
// temporary name beside its own target; the file system is synced once, and only then is the
// folder or each file renamed into place, so a copy broken off (cancelled, a full disk, a
// power cut) never leaves a partial file under a target's name.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace platform {

// Shared with the thread that shows the progress.
struct TreeCopyProgress {
    std::atomic<int> files{0};      // files written
    std::atomic<qint64> bytes{0};   // their bytes
    std::atomic<bool> cancel{false}; // set by the pupil: nothing more is put in place
    std::atomic<bool> placing{false}; // the files are being put in place: too late to cancel
    // Called on the copying thread once every file is written, before anything is synced or
    // put in place (a test makes the target there meanwhile).
    std::function<void()> allWritten;
};

// Makes the folders `dirs` below `target` and copies each of `files` (paths relative to
// `source` and `target`, "/" separated, host paths) over whatever is there. Returns the
// entries that could not be made; after a cancel, none of the files is put in place.
QStringList copyTreeFiles(const QString &source, const QString &target, const QStringList &dirs,
                          const QStringList &files, TreeCopyProgress &progress);

} // namespace platform
