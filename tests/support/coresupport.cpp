// Test helpers for the suites of the pure core.
#include "support/coresupport.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QString win(const QString &hostPath) { return platform::fromHost(hostPath); }

void writeFile(const QString &hostPath, const QByteArray &bytes) {
    // Makes the parent folder first, so a path inside folders that are not there yet can be
    // written; an existing folder is left as it is.
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile f(hostPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(hostPath));
    f.write(bytes);
}

QByteArray readFile(const QString &hostPath) {
    QFile f(hostPath);
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList filesBelow(const QString &root) {
    QStringList out;
    // Only files are listed, never the folders themselves; Hidden and System add dot files and
    // special entries.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    // Sorted so the result does not depend on the order the file system lists entries in.
    out.sort();
    return out;
}

QByteArray sjis(const QString &text) { return platform::ansiEncode(text); }

QImage uniquePixels(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // uchar(x) wraps at 256, so pixels differ only while w and h are at most 256.
            uchar *p = img.scanLine(y) + 3 * x;
            p[0] = uchar(x);
            p[1] = uchar(y);
            p[2] = 77;
        }
    return img;
}

QImage frozenScreen(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        // Red stays within 20–69, green within 60–109 and blue within 140–179; for example, pixel
        // (0,0) is (20,60,140).
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(20 + x % 50, 60 + y % 50, 140 + (x + y) % 40);
    }
    return img;
}

} // namespace testsupport
