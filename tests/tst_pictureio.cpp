// Picture files: JPEG through libjpeg and our BMP reader and writer, on good files of every
// kind they accept and on damaged, truncated and absurd ones.
#include "mwex/core/bmpio.h"
#include "mwex/core/jpegio.h"
#include "mwex/core/jpegthumb.h"
#include "mwex/core/pictureio.h"
#include "mwex/core/resize.h"
#include "support/coresupport.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

using namespace testsupport;

namespace {

// Red rises from 0 at the left to 255 at the right, green from 0 at the top to 255 at the bottom,
// and blue stays at 90. qMax(1, w - 1) keeps a width or height of 1 from dividing by zero: for w =
// 1 the only column is x = 0, which gives 0. For w = 37, column 36 gives 36 * 255 / 36 = 255.
QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 90));
    return img;
}

// Encodes with Qt's own writer into memory, giving files made by another program than ours. A
// writer failure stops the whole run through qFatal rather than failing one test, since no row
// could mean anything without its fixture.
QByteArray qtWrite(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, format))
        qFatal("Qt could not write the fixture");
    return bytes;
}

// Returns the largest difference in red, green or blue over all pixels and ignores alpha. It walks
// a's size, so b must be at least as large; callers compare sizes first where they differ.
int maxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = qMax(worst, qAbs(qRed(p) - qRed(q)));
            worst = qMax(worst, qAbs(qGreen(p) - qGreen(q)));
            worst = qMax(worst, qAbs(qBlue(p) - qBlue(q)));
        }
    return worst;
}

// A CMYK JPEG as image programs write it (Adobe marker, inverted values: 255 = no ink).
QByteArray cmykJpeg(const QList<std::array<uchar, 4>>& pixels) {
    // libjpeg's standard error manager ends the process on a fatal error, which is acceptable for
    // building a fixture of known-good parameters.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buf itself; it is released with free once the bytes are copied
    // into the QByteArray below.
    jpeg_mem_dest(&cinfo, &buf, &size);
    // A single row, one pixel per entry, four bytes each in the order given: cyan, magenta,
    // yellow, black.
    cinfo.image_width = JDIMENSION(pixels.size());
    cinfo.image_height = 1;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // Defaults are set after in_color_space because libjpeg derives the stored colour space and
    // component layout from it; the overrides must come after this call, not before.
    jpeg_set_defaults(&cinfo);
    // Quality 100 keeps the four ink values close to what was given, so the colour test can use a
    // tight tolerance.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    QByteArray row;
    for (const auto& p : pixels)
        row.append(reinterpret_cast<const char*>(p.data()), 4);
    JSAMPROW r = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&cinfo, &r, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    free(buf);
    return out;
}

// Offset of the first marker 0xFF `code`, or -1.
qsizetype marker(const QByteArray& jpeg, uchar code) {
    // A plain byte scan that returns the first 0xFF followed by code, even one inside entropy
    // data. Callers look for markers that sit in the headers, which come before any picture data.
    // The bound i + 1 < size keeps the second byte inside the array, and input shorter than two
    // bytes gives -1.
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == code)
            return i;
    return -1;
}

// A hand-made BMP: file header, a header of `headerSize` bytes, then `extra` (masks,
// colour table) and the pixel bytes.
QByteArray bmp(int headerSize, qint32 w, qint32 h, int bpp, quint32 compression,
               const QByteArray& extra, const QByteArray& pixels, qint64 offBits = -1) {
    // Zero-filled, so every field not written below (image size, resolutions, colours used) reads
    // as 0.
    QByteArray header(headerSize, '\0');
    auto* p = reinterpret_cast<uchar*>(header.data());
    qToLittleEndian<quint32>(quint32(headerSize), p);
    // The 12-byte core header stores width and height as 16 bits and has no compression field, so
    // compression is ignored for it.
    if (headerSize == 12) {
        qToLittleEndian<quint16>(quint16(w), p + 4);
        qToLittleEndian<quint16>(quint16(h), p + 6);
        qToLittleEndian<quint16>(1, p + 8);
        qToLittleEndian<quint16>(quint16(bpp), p + 10);
    } else {
        // Height is signed: a negative value stores rows top-down, and the tests use that.
        qToLittleEndian<qint32>(w, p + 4);
        qToLittleEndian<qint32>(h, p + 8);
        qToLittleEndian<quint16>(1, p + 12);
        qToLittleEndian<quint16>(quint16(bpp), p + 14);
        qToLittleEndian<quint32>(compression, p + 16);
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // By default the pixels start right after the headers and extra. For example, a 40-byte header
    // with a 16-byte colour table gives 14 + 40 + 16 = 70. An explicit offBits lets a row point
    // past the end of the file.
    const qint64 off = offBits >= 0 ? offBits : 14 + headerSize + extra.size();
    qToLittleEndian<quint32>(quint32(off), reinterpret_cast<uchar*>(file.data()) + 10);
    file += header + extra + pixels;
    // The total size at bytes 2..5 is written only after everything is joined, so it always
    // matches the final length.
    qToLittleEndian<quint32>(quint32(file.size()), reinterpret_cast<uchar*>(file.data()) + 2);
    return file;
}

// Each value becomes four little-endian bytes, used for channel masks and colour tables. A table
// entry 0x00FF0000 is stored as bytes 00 00 FF 00, which is blue, green, red, reserved, and so
// means red.
QByteArray le32(std::initializer_list<quint32> values) {
    QByteArray out;
    for (quint32 v : values) {
        uchar b[4];
        qToLittleEndian(v, b);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    return out;
}

// Each int is truncated to one byte, so values are written in 0..255.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Pixels go in row-major order with the top row first. The list must hold exactly w * h values,
// since nothing checks its length.
QImage rgbImage(int w, int h, std::initializer_list<QRgb> pixels) {
    QImage img(w, h, QImage::Format_RGB888);
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, *it++);
    return img;
}


// A JPEG made by libjpeg of a picture like a photograph (shading with fine noise, so every
// coefficient of every block is busy), in the kind asked for.
struct JpegKind {
    // Handed to jpeg_set_quality with forced baseline tables.
    int quality = 90;
    int lumaH = 2, lumaV = 2; // luma sampling against chroma 1x1: 2x2 is 4:2:0
    // The picture is stored as one component; the luma sampling fields are then not used.
    bool grey = false;
    bool progressive = false;
    int restartInterval = 0; // in MCUs
    // Asks libjpeg for arithmetic coding in place of Huffman tables.
    bool arithmetic = false;
    bool scanPerComponent = false; // baseline, but one scan for each component
};

QByteArray makeJpeg(int w, int h, const JpegKind& kind) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults resets sampling, scans and tables, so every setting of the kind is applied
    // after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kind.quality, TRUE);
    // jpeg_set_colorspace rebuilds the component list, which is why sampling is only set in the
    // colour branch.
    if (kind.grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    } else {
        // Only component 0 (luma) changes; both chroma components keep the 1x1 factors from the
        // defaults. Luma 2x2 gives 4:2:0, 2x1 gives 4:2:2, 1x1 gives 4:4:4, 1x2 gives 4:4:0 and
        // 4x1 gives 4:1:1.
        cinfo.comp_info[0].h_samp_factor = kind.lumaH;
        cinfo.comp_info[0].v_samp_factor = kind.lumaV;
    }
    // jpeg_simple_progression installs its own scan script. The per-component script below would
    // replace it, so the two are not combined in any row.
    if (kind.progressive)
        jpeg_simple_progression(&cinfo);
    // Zero means no restart markers at all.
    cinfo.restart_interval = JDIMENSION(kind.restartInterval);
    // Zero-initialised, so each scan has Ss = 0 and Ah = Al = 0. Together with Se = 63, each scan
    // is a full sequential scan of one component. The array lives until compression ends, as
    // libjpeg reads scan_info during it.
    jpeg_scan_info scans[3] = {};
    if (kind.scanPerComponent) {
        for (int i = 0; i < 3; ++i) {
            scans[i].comps_in_scan = 1;
            // Components are scanned as 2, 1, 0, which is Cr, Cb, Y.
            scans[i].component_index[0] = 2 - i; // and not in the components' order
            scans[i].Se = 63;
        }
        cinfo.scan_info = scans;
        cinfo.num_scans = 3;
    }
    cinfo.arith_code = kind.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    // One scanline buffer is reused for every row, three bytes per pixel.
    QByteArray row(3 * w, '\0');
    // The seed depends on the size, so pictures of different sizes get different noise. The same
    // size and kind always give the same bytes, so every run sees identical files.
    quint32 noise = 2463534242u + quint32(w * 31 + h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Three xorshift steps make the next pseudo-random value.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // n is in 0..31, and so is n ^ 9. Each channel is at most 219 + 31 = 250, so no value
            // wraps past a byte.
            const int n = int(noise & 31);
            row[3 * x] = char((x * 3 + y) % 220 + n);
            row[3 * x + 1] = char((y * 2 + x / 5) % 220 + n);
            row[3 * x + 2] = char(((x ^ y) * 5) % 220 + (n ^ 9));
        }
        JSAMPROW r = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    free(buf);
    return out;
}

// Compares the first width * 3 bytes of each line, which covers all pixels only for three-byte
// formats such as RGB888. Padding at the end of a line is not compared. The format must match too,
// so a result in another format fails.
bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 3) != 0)
            return false;
    return true;
}

} // namespace

class TestPictureIo : public QObject {
    Q_OBJECT
private slots:
    void jpegRoundTripAtQuality100();
    void jpegDecodesWhatOthersWrite_data();
    void jpegDecodesWhatOthersWrite();
    void jpegCmyk();
    void jpegRefusesBadInput_data();
    void jpegRefusesBadInput();
    void jpegFiles();
    void jpegThumbnailEqualsWholeDecoding_data();
    void jpegThumbnailEqualsWholeDecoding();

    void bmpRoundTripIsExact_data();
    void bmpRoundTripIsExact();
    void bmpWriterLayout();
    void bmpReadsWhatQtWrites_data();
    void bmpReadsWhatQtWrites();
    void bmpHandMadeKinds_data();
    void bmpHandMadeKinds();
    void bmpRefusesBadInput_data();
    void bmpRefusesBadInput();
    void bmpFiles();
    void onlyOrdinaryFilesAreRead_data();
    void onlyOrdinaryFilesAreRead();
    void pictureFileWrittenWhole();

private:
    // One temporary folder is shared by all test functions, which use distinct names inside it. It
    // is removed when the test object goes away.
    QTemporaryDir dir_;
};

// 37 x 23 is not a multiple of the 8-pixel block in either direction, so partial edge blocks are
// encoded too.
void TestPictureIo::jpegRoundTripAtQuality100() {
    const QImage src = gradient(37, 23);
    QString error;
    const QByteArray jpeg = jpegio::encode(src, &error);
    QVERIFY2(!jpeg.isEmpty(), qPrintable(error));
    // Baseline (SOF0, no progressive SOF2), and quality 100 means every quantiser is 1.
    QVERIFY(marker(jpeg, 0xC0) > 0);
    QCOMPARE(marker(jpeg, 0xC2), qsizetype(-1));
    const qsizetype dqt = marker(jpeg, 0xDB);
    QVERIFY(dqt > 0);
    // From the DQT marker, +0 and +1 are FF DB, +2 and +3 are the segment length, +4 holds
    // precision and table number, and +5 is the first of 64 entries. Only the first table is
    // checked.
    for (int i = 0; i < 64; ++i)
        QCOMPARE(int(uchar(jpeg[dqt + 5 + i])), 1);

    const QImage back = jpegio::decode(jpeg, &error);
    QCOMPARE(back.format(), QImage::Format_RGB888);
    QCOMPARE(back.size(), src.size());
    // With every quantiser at 1, what remains is rounding in the colour conversion and in any
    // chroma subsampling, which stays within 8 per channel.
    QVERIFY(maxDifference(back, src) <= 8);
}

void TestPictureIo::jpegDecodesWhatOthersWrite_data() {
    QTest::addColumn<QImage>("source");
    QTest::newRow("colour") << gradient(64, 48);
    QTest::newRow("grey") << gradient(33, 17).convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("one pixel") << gradient(1, 1);
}

void TestPictureIo::jpegDecodesWhatOthersWrite() {
    QFETCH(QImage, source);
    const QByteArray jpeg = qtWrite(source, "JPG");
    QString error;
    const QImage ours = jpegio::decode(jpeg, &error);
    QVERIFY2(!ours.isNull(), qPrintable(error));
    QCOMPARE(ours.format(), QImage::Format_RGB888);
    // Qt's reader gives the reference; it is converted to RGB888 because it may return another
    // format.
    const QImage qt = QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_RGB888);
    QCOMPARE(ours.size(), qt.size());
    QVERIFY(maxDifference(ours, qt) <= 2); // both libjpeg; colour conversion may differ a bit
}

void TestPictureIo::jpegCmyk() {
    // Ink is inverted, so 255 means no ink. All 255 is white. Cyan and black at 255 with magenta
    // and yellow at 0 means full magenta and yellow, which is red. All 0 is full ink, which is
    // black.
    const QByteArray jpeg = cmykJpeg({{255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}});
    QString error;
    const QImage img = jpegio::decode(jpeg, &error);
    QVERIFY2(!img.isNull(), qPrintable(error));
    QVERIFY(maxDifference(
                img, rgbImage(3, 1, {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 0)})) <= 8);
}

void TestPictureIo::jpegRefusesBadInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxPixels");
    const QByteArray good = qtWrite(gradient(64, 64), "JPG");
    // Every row but the last uses the default pixel bound, so it fails for the damage alone.
    QTest::newRow("empty") << QByteArray() << jpegio::MaxPixels;
    QTest::newRow("not a jpeg") << QByteArray("GIF89a not a jpeg at all") << jpegio::MaxPixels;
    // Only the two start-of-image bytes.
    QTest::newRow("only the start marker") << good.left(2) << jpegio::MaxPixels;
    QTest::newRow("cut inside the header") << good.left(100) << jpegio::MaxPixels;
    QTest::newRow("cut inside the picture") << good.left(good.size() / 2) << jpegio::MaxPixels;
    const QByteArray tall = qtWrite(gradient(64, 1024), "JPG");
    // The missing tenth lies in the last rows, so a reader that stops at the first rows it needs
    // would still have to notice the end.
    QTest::newRow("tall picture cut near its end")
        << tall.left(tall.size() * 9 / 10) << jpegio::MaxPixels;
    QByteArray corrupt = good;
    // After FF DA come a two-byte length and the component count at +4, so +5 is the first
    // component selector of the scan. It is set to an id that the frame header does not declare.
    corrupt[marker(corrupt, 0xDA) + 5] = char(0x77); // a scan of a component that is not there
    QTest::newRow("corrupt scan header") << corrupt << jpegio::MaxPixels;
    QByteArray garbage = good;
    // Everything from 20 bytes past the scan marker up to the last two bytes becomes 0xFF. The
    // end-of-image marker stays, but no entropy-coded data is left.
    for (qsizetype i = marker(garbage, 0xDA) + 20; i < garbage.size() - 2; ++i)
        garbage[i] = char(0xFF); // entropy data replaced by fill bytes: no picture follows
    QTest::newRow("garbage instead of the picture") << garbage << jpegio::MaxPixels;
    // Header claiming 65000 x 65000 pixels: refused before any pixel memory is taken.
    QByteArray huge = good;
    // In SOF0, +4 is the precision, +5 and +6 the height and +7 and +8 the width, big-endian. Odd
    // k gets 0xFD and even k gets 0xE8, so both become FD E8, which is 65000.
    const qsizetype sof = marker(huge, 0xC0);
    for (int k : {5, 6, 7, 8})
        huge[sof + k] = char(k % 2 ? 0xFD : 0xE8);
    QTest::newRow("absurd dimensions") << huge << jpegio::MaxPixels;
    // The bound is one pixel short of 64 * 64 = 4096, so an otherwise valid picture of exactly
    // that size must be refused.
    QTest::newRow("above a given bound") << good << qint64(64 * 64 - 1);
}

void TestPictureIo::jpegRefusesBadInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxPixels);
    QString error;
    QVERIFY(jpegio::decode(bytes, &error, maxPixels).isNull());
    QVERIFY(!error.isEmpty());
    // Skipping rows must not let a damaged or cut-short file pass.
    error.clear();
    // The predicate gets the picture's height and returns one flag per row; only row 0 is asked
    // for, so a reader that skips rows still has to check the rest of the data.
    const auto firstRowOnly = [](int height) {
        std::vector<bool> rows(size_t(height), false);
        rows[0] = true;
        return rows;
    };
    // The error is cleared first so that only a message set by decodeRows itself can make this
    // pass.
    QVERIFY(jpegio::decodeRows(bytes, &error, firstRowOnly, maxPixels).isNull());
    QVERIFY(!error.isEmpty());
}

void TestPictureIo::jpegFiles() {
    // A name outside ASCII, so the path has to reach the file system intact for both writing and
    // reading.
    const QString path = dir_.filePath(QStringLiteral("写真.jpg"));
    QString error;
    QVERIFY2(jpegio::writeFile(gradient(20, 10), win(path), &error), qPrintable(error));
    QCOMPARE(jpegio::readFile(win(path), &error).size(), QSize(20, 10));

    // The folders on this path do not exist, so the write must fail and report why.
    const QString missingFolder = dir_.filePath(QStringLiteral("no/such/x.jpg"));
    QVERIFY(!jpegio::writeFile(gradient(2, 2), win(missingFolder), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(jpegio::readFile(win(dir_.filePath(QStringLiteral("none.jpg"))), &error).isNull());
    // A null image must not be written, even to a path whose folder exists.
    QVERIFY(!jpegio::writeFile(QImage(), win(path), &error));
}

void TestPictureIo::jpegThumbnailEqualsWholeDecoding_data() {
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("thumb");
    // The expected outcome of decodeResizedFromCoefficients alone; decodeResized must give the
    // same pixels whichever way it goes.
    QTest::addColumn<bool>("shortWay"); // made from the coefficients, not by the whole decoder
    // The target size shared by the rows that shrink or enlarge.
    const QSize t(50, 36);
    const JpegKind k420;
    JpegKind k422;
    k422.lumaV = 1;
    JpegKind k444;
    k444.lumaH = k444.lumaV = 1;
    JpegKind grey;
    grey.grey = true;
    // Sizes: edges of blocks and of chroma samples cut anywhere, shrinking and enlarging.
    QTest::newRow("1x1 (chroma one sample wide: whole)") << makeJpeg(1, 1, k420) << t << false;
    QTest::newRow("7x5") << makeJpeg(7, 5, k420) << t << true;
    QTest::newRow("17x9") << makeJpeg(17, 9, k420) << t << true;
    QTest::newRow("50x36 exact") << makeJpeg(50, 36, k420) << t << true;
    QTest::newRow("30x20 enlarged") << makeJpeg(30, 20, k420) << t << true;
    QTest::newRow("1920x1080") << makeJpeg(1920, 1080, k420) << t << true;
    QTest::newRow("4000x3000") << makeJpeg(4000, 3000, k420) << t << true;
    // Every pixel read: a "thumbnail" of the picture's own size is the whole picture.
    for (const auto& [name, kind] : {std::pair{"4:2:0", k420}, std::pair{"4:2:2", k422},
                                     std::pair{"4:4:4", k444}, std::pair{"grey", grey}}) {
        QTest::addRow("whole 333x217 %s", name) << makeJpeg(333, 217, kind) << QSize(333, 217)
                                                << true;
        QTest::addRow("whole 21x13 %s", name) << makeJpeg(21, 13, kind) << QSize(21, 13) << true;
        QTest::addRow("1001x601 %s", name) << makeJpeg(1001, 601, kind) << t << true;
        JpegKind progressive = kind;
        progressive.progressive = true;
        QTest::addRow("whole 333x217 progressive %s", name)
            << makeJpeg(333, 217, progressive) << QSize(333, 217) << true;
        QTest::addRow("1001x601 progressive %s", name) << makeJpeg(1001, 601, progressive) << t
                                                       << true;
        JpegKind restarts = kind;
        restarts.restartInterval = 3;
        QTest::addRow("whole 333x217 restarts %s", name)
            << makeJpeg(333, 217, restarts) << QSize(333, 217) << true;
        JpegKind arithmetic = kind;
        arithmetic.arithmetic = true;
        QTest::addRow("whole 333x217 arithmetic %s", name)
            << makeJpeg(333, 217, arithmetic) << QSize(333, 217) << true;
    }
    // Coarse and exact quantisation, whole and shrunk to the shared target.
    for (const int quality : {50, 100}) {
        JpegKind q = k420;
        q.quality = quality;
        QTest::addRow("whole 333x217 quality %d", quality) << makeJpeg(333, 217, q)
                                                           << QSize(333, 217) << true;
        QTest::addRow("640x480 quality %d", quality) << makeJpeg(640, 480, q) << t << true;
    }
    JpegKind perComponent = k420;
    perComponent.scanPerComponent = true;
    QTest::newRow("whole 333x217 one scan per component")
        << makeJpeg(333, 217, perComponent) << QSize(333, 217) << true;
    JpegKind everyMcu = k420;
    everyMcu.restartInterval = 1;
    // A restart marker after every MCU, the densest case.
    QTest::newRow("restart every block") << makeJpeg(640, 480, everyMcu) << t << true;
    // Sampling the library upsamples without the triangle filter or by other factors.
    JpegKind k440 = k420;
    k440.lumaH = 1;
    QTest::newRow("4:4:0 (whole)") << makeJpeg(333, 217, k440) << t << false;
    JpegKind k411 = k420;
    k411.lumaH = 4;
    k411.lumaV = 1;
    QTest::newRow("4:1:1 (whole)") << makeJpeg(333, 217, k411) << t << false;
    QTest::newRow("CMYK (whole)") << cmykJpeg({{255, 0, 0, 255}, {0, 0, 0, 0}}) << t << false;

    // Damaged files fail as the whole decoder fails, with its message.
    const QByteArray good = makeJpeg(640, 480, k420);
    QTest::newRow("cut short") << good.left(good.size() / 2) << t << false;
    JpegKind progressive = k420;
    progressive.progressive = true;
    const QByteArray goodProgressive = makeJpeg(640, 480, progressive);
    QTest::newRow("progressive cut short")
        << goodProgressive.left(goodProgressive.size() * 3 / 4) << t << false;
    QTest::newRow("not a JPEG") << QByteArray("GIF89a not a jpeg at all") << t << false;
    // A real 0xFF inside entropy data is followed by a stuffed zero, so writing FF C4 in the
    // middle makes the decoder meet a marker mid-scan.
    QByteArray marker = good;
    marker[marker.size() / 2] = char(0xFF);
    marker[marker.size() / 2 + 1] = char(0xC4);
    QTest::newRow("a marker inside the picture data") << marker << t << false;
    const QByteArray restarted = makeJpeg(640, 480, everyMcu);
    QByteArray wrongRestart = restarted;
    // Restart markers cycle D0 to D7. The first D3 becomes D5, so after D2 the decoder does not
    // find the D3 it expects.
    const qsizetype rst = wrongRestart.indexOf(QByteArray("\xFF\xD3", 2));
    wrongRestart[rst + 1] = char(0xD5);
    QTest::newRow("restart marker out of order") << wrongRestart << t << false;
    // A Huffman table whose second code of length 1 is all ones (the library refuses it).
    QByteArray allOnes = good;
    // After FF C4 come a two-byte length and the table class and number at +4; +5 onward count the
    // codes of each length from 1 to 16. The first table has 0, 1 and 5 codes of lengths 1 to 3.
    const qsizetype dht = allOnes.indexOf(QByteArray("\xFF\xC4", 2));
    QCOMPARE(QByteArray(allOnes.constData() + dht + 5, 3), QByteArray("\0\1\5", 3));
    allOnes[dht + 5] = char(2); // two codes of one bit
    // The counts become 2, 1 and 3. The total stays at six, so the symbol list and the segment
    // length still match, and only the code assignment becomes invalid.
    allOnes[dht + 7] = char(3); // two fewer of three
    QTest::newRow("Huffman code of all ones") << allOnes << t << false;
    // The whole decoder reads a little ahead: data that ends without its end marker is
    // cut short to it, what follows the last block otherwise does not matter.
    QTest::newRow("no end marker") << good.left(good.size() - 2) << t << false;
    // Fill bytes where the end marker's code should follow: the data ends inside a marker.
    QTest::newRow("ends with fill bytes, no marker code")
        << good.left(good.size() - 2) + QByteArray("\xFF\xFF", 2) << t << false;
    // Trailing bytes after the last block are the one damage the short way accepts, because the
    // whole decoder ignores them too.
    QTest::newRow("bytes after the picture") << good.left(good.size() - 2) + QByteArray(64, 'x')
                                             << t << true;
}

void TestPictureIo::jpegThumbnailEqualsWholeDecoding() {
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, thumb);
    QFETCH(bool, shortWay);
    QString wholeError, error;
    // The whole decoder's result and message are the reference for every row.
    const QImage whole = jpegio::decode(jpeg, &wholeError);
    const QImage partial =
        jpegio::decodeResizedFromCoefficients(jpeg, thumb.width(), thumb.height());
    // Checks whether the short way produced an image, which must match the row's expectation.
    QCOMPARE(!partial.isNull(), shortWay);
    const QImage small = jpegio::decodeResized(jpeg, &error, thumb.width(), thumb.height());
    // When the whole decoder fails, decodeResized must fail with exactly the same message.
    if (whole.isNull()) {
        QVERIFY(small.isNull());
        QVERIFY(!error.isEmpty());
        QCOMPARE(error, wholeError);
        return;
    }
    // The reference thumbnail is the bilinear resize of the whole decoding. Both resized results
    // must match it byte for byte, not within a tolerance.
    const QImage expected = BitmapResize_Bilinear(whole, thumb.width(), thumb.height());
    QVERIFY(sameBytes(small, expected));
    if (shortWay)
        QVERIFY(sameBytes(partial, expected));
}

void TestPictureIo::bmpRoundTripIsExact_data() {
    QTest::addColumn<QImage>("source");
    // Seven pixels make 21 bytes, padded to 24 per row; four pixels make 12 bytes with no padding.
    QTest::newRow("odd width needs padding") << gradient(7, 5);
    QTest::newRow("width 4, no padding") << gradient(4, 3);
    QTest::newRow("one pixel") << gradient(1, 1);
    // Non-premultiplied alpha 40 over colour 10, 20, 30: the writer drops alpha and must keep the
    // colour unchanged.
    QImage alpha(3, 2, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 40));
    QTest::newRow("alpha dropped") << alpha;
}

void TestPictureIo::bmpRoundTripIsExact() {
    QFETCH(QImage, source);
    QString error;
    const QImage back = bmpio::decode(bmpio::encode(source), &error);
    QVERIFY2(!back.isNull(), qPrintable(error));
    QCOMPARE(back.format(), QImage::Format_RGB888);
    QCOMPARE(back.size(), source.size());
    // The reference goes through ARGB32 to RGB888 so that alpha is dropped the same way for every
    // source. A difference of 0 means the round trip is exact.
    QCOMPARE(maxDifference(back, source.convertToFormat(QImage::Format_ARGB32)
                                     .convertToFormat(QImage::Format_RGB888)),
             0);
    if (source.format() == QImage::Format_ARGB32)
        QCOMPARE(back.pixel(0, 0), qRgb(10, 20, 30));
}

void TestPictureIo::bmpWriterLayout() {
    const QByteArray b =
        bmpio::encode(rgbImage(3, 2,
                               {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12),
                                qRgb(13, 14, 15), qRgb(16, 17, 18)}));
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(p + 2), quint32(b.size()));
    // The pixels start at 54, which is the 14-byte file header plus the 40-byte info header.
    QCOMPARE(qFromLittleEndian<quint32>(p + 10), 54u);
    QCOMPARE(qFromLittleEndian<quint32>(p + 14), 40u);
    QCOMPARE(qFromLittleEndian<qint32>(p + 22), 2); // positive height: bottom-up
    QCOMPARE(qFromLittleEndian<quint16>(p + 28), quint16(24));
    // Three pixels take 9 bytes, padded to 12 per row, for two rows: 54 + 24 = 78.
    QCOMPARE(b.size(), 54 + 2 * 12);
    // First stored row is the bottom one, blue first, padded to 12 bytes.
    QCOMPARE(b.mid(54, 12), bytesOf({12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0}));
    // A null image gives no bytes rather than an empty picture.
    QVERIFY(bmpio::encode(QImage()).isEmpty());
    // Another reader agrees.
    QCOMPARE(QImage::fromData(b, "BMP").convertToFormat(QImage::Format_RGB888).pixel(2, 1),
             qRgb(16, 17, 18));
}

void TestPictureIo::bmpReadsWhatQtWrites_data() {
    QTest::addColumn<QImage>("source");
    QTest::newRow("24-bit") << gradient(13, 9);
    QTest::newRow("32-bit with alpha") << gradient(6, 4).convertToFormat(QImage::Format_ARGB32);
    QImage indexed = gradient(11, 7).convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("8-bit colour table") << indexed;
    QTest::newRow("1-bit") << gradient(19, 5).convertToFormat(QImage::Format_Mono);
}

void TestPictureIo::bmpReadsWhatQtWrites() {
    QFETCH(QImage, source);
    const QByteArray bytes = qtWrite(source, "BMP");
    QString error;
    const QImage ours = bmpio::decode(bytes, &error);
    QVERIFY2(!ours.isNull(), qPrintable(error));
    // Qt's reader is the reference. Our decoder gives opaque RGB, so the reference is forced to
    // alpha 255 before comparing.
    const QImage qt = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(ours.size(), qt.size());
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
            QCOMPARE(ours.pixel(x, y), qt.pixel(x, y) | 0xFF000000u);
}

void TestPictureIo::bmpHandMadeKinds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255),
               W = qRgb(255, 255, 255);
    // 2 x 2: top row red green, bottom row blue white.
    const QImage rgbw = rgbImage(2, 2, {R, G, B, W});
    // The first stored row is the bottom one: 255,0,0 is blue and 255,255,255 is white in BGR,
    // plus two pad bytes. Then comes the top row of red and green.
    QTest::newRow("24-bit bottom-up")
        << bmp(40, 2, 2, 24, 0, {},
               bytesOf({255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}))
        << rgbw;
    // Negative height: the same pixels stored with the top row first.
    QTest::newRow("24-bit top-down")
        << bmp(40, 2, -2, 24, 0, {},
               bytesOf({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}))
        << rgbw;
    // The 12-byte core header with the same bottom-up pixel bytes as the first row.
    QTest::newRow("core header") << bmp(12, 2, 2, 24, 0, {},
                                        bytesOf({255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255,
                                                 0, 0, 0}))
                                 << rgbw;
    // Pixels are B, G, R, unused: 0,0,255 is red and 255,0,0 is blue, whatever the fourth byte
    // holds.
    QTest::newRow("32-bit plain, fourth byte ignored")
        << bmp(40, 2, 1, 32, 0, {}, bytesOf({0, 0, 255, 7, 255, 0, 0, 99}))
        << rgbImage(2, 1, {R, B});
    // Compression 3 takes the three masks right after the 40-byte header. Bytes 00 F8 read as
    // 0xF800, all red bits, and 1F 00 read as 0x001F, all blue bits.
    QTest::newRow("16-bit 5-6-5 masks after the header")
        << bmp(40, 2, 1, 16, 3, le32({0xF800, 0x07E0, 0x001F}), bytesOf({0x00, 0xF8, 0x1F, 0x00}))
        << rgbImage(2, 1, {R, B});
    // With no masks, 16 bits means 5 bits per channel: 0x03E0 sets all green bits and 0x7FFF sets
    // all three channels.
    QTest::newRow("16-bit plain is 5-5-5")
        << bmp(40, 2, 1, 16, 0, {}, bytesOf({0xE0, 0x03, 0xFF, 0x7F})) << rgbImage(2, 1, {G, W});
    QByteArray v5Masks(124 - 40, '\0');
    v5Masks.replace(0, 12, le32({0x000000FF, 0x0000FF00, 0x00FF0000}));
    // A 124-byte header, where compression 3 reads the masks from inside the header at its offset
    // 40, that is file offset 14 + 40. The red mask 0xFF takes the first pixel byte, so 255,0,0,0
    // is red.
    QByteArray v5 = bmp(124, 1, 1, 32, 3, {}, bytesOf({255, 0, 0, 0}));
    v5.replace(14 + 40, 12, le32({0x000000FF, 0x0000FF00, 0x00FF0000}));
    QTest::newRow("V5 header, masks inside") << v5 << rgbImage(1, 1, {R});
    // Indices 0 to 3 are red, green, blue and white.
    const QByteArray palette = le32({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
    // Two indices per byte, high nibble first: 0x01 gives 0 and 1, and 0x20 gives 2 with the last
    // nibble unused. The row is padded to four bytes.
    QTest::newRow("4-bit colour table")
        << bmp(40, 3, 1, 4, 0, palette, bytesOf({0x01, 0x20, 0, 0})) << rgbImage(3, 1, {R, G, B});
    // Index 0 is black and 1 is white, high bit first. 0xA0 is 1010 0000 and 0x80 gives a first
    // bit of 1, which yields white, black, white, five blacks, then white for the ninth pixel.
    QTest::newRow("1-bit") << bmp(40, 9, 1, 1, 0, le32({0, 0x00FFFFFF}),
                                  bytesOf({0xA0, 0x80, 0, 0}))
                           << rgbImage(9, 1,
                                       {W, qRgb(0, 0, 0), W, qRgb(0, 0, 0), qRgb(0, 0, 0),
                                        qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), W});
    // Run-length: bottom row "run of 2 x index 2", end of row; top row absolute 1,3 then end.
    // Run-length: bottom row a run, end of row; top row stored as it is (three indices and
    // a pad byte), end of picture.
    QTest::newRow("8-bit run-length")
        << bmp(40, 3, 2, 8, 1, palette, bytesOf({3, 2, 0, 0, 0, 3, 0, 3, 1, 0, 0, 1}))
        << rgbImage(3, 2, {R, W, G, B, B, B});
    // A jump over pixels leaves them at colour 0.
    QTest::newRow("4-bit run-length with a jump")
        << bmp(40, 3, 2, 4, 2, palette, bytesOf({3, 0x12, 0, 0, 0, 2, 1, 0, 1, 0x30, 0, 1}))
        << rgbImage(3, 2, {R, W, R, G, B, G});
    // A run of 200 pixels of index 1 in a row two wide: only two are kept, then 0,1 ends the
    // picture.
    QTest::newRow("run longer than the row is cut")
        << bmp(40, 2, 1, 8, 1, palette, bytesOf({200, 1, 0, 1})) << rgbImage(2, 1, {G, G});
    // One-pixel rows of three bytes are padded to four. The last stored row, the top one here, has
    // only its three bytes and no pad: blue at the bottom, red at the top.
    QTest::newRow("last row without padding")
        << bmp(40, 1, 2, 24, 0, {}, bytesOf({255, 0, 0, 0, 0, 0, 255})) << rgbImage(1, 2, {R, B});
}

void TestPictureIo::bmpHandMadeKinds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QString error;
    const QImage img = bmpio::decode(bytes, &error);
    QVERIFY2(!img.isNull(), qPrintable(error));
    QCOMPARE(img.size(), expected.size());
    // pixel() compares alpha too, so each decoded pixel must be fully opaque.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(img.pixel(x, y), expected.pixel(x, y));
}

void TestPictureIo::bmpRefusesBadInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A good 9 x 7 file from our own writer, cut below.
    const QByteArray good = bmpio::encode(gradient(9, 7));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only the signature") << QByteArray("BM");
    QTest::newRow("not a BMP") << qtWrite(gradient(4, 4), "PNG");
    // Thirty bytes end inside the info header, which runs to byte 54.
    QTest::newRow("cut inside the header") << good.left(30);
    QTest::newRow("cut inside the pixels") << good.left(good.size() - 40);
    // 200000 squared is 4 * 10^10 pixels, far past any sane bound; the 64 bytes given are nowhere
    // near enough either.
    QTest::newRow("200000 x 200000 pixels claimed")
        << bmp(40, 200000, 200000, 24, 0, {}, QByteArray(64, 'x'));
    QTest::newRow("width 0") << bmp(40, 0, 5, 24, 0, {}, QByteArray(64, 'x'));
    QTest::newRow("height 0") << bmp(40, 5, 0, 24, 0, {}, QByteArray(64, 'x'));
    QTest::newRow("negative width") << bmp(40, -5, 5, 24, 0, {}, QByteArray(64, 'x'));
    // The magnitude of INT_MIN cannot be held as a positive qint32, so turning the height around
    // cannot give a usable row count.
    QTest::newRow("height -2^31") << bmp(40, 1, INT_MIN, 24, 0, {}, QByteArray(64, 'x'));
    QTest::newRow("7 bits per pixel") << bmp(40, 1, 1, 7, 0, {}, QByteArray(64, 'x'));
    // Compression 4 marks a JPEG stored inside the BMP, which the reader does not take.
    QTest::newRow("JPEG inside") << bmp(40, 1, 1, 24, 4, {}, QByteArray(64, 'x'));
    // Twenty bytes matches none of the header sizes the reader knows.
    QTest::newRow("unknown header size") << bmp(20, 1, 1, 24, 0, {}, QByteArray(64, 'x'));
    // The pixel offset lies far beyond the 58 bytes of the file.
    QTest::newRow("pixel offset past the end")
        << bmp(40, 1, 1, 24, 0, {}, QByteArray(4, 'x'), 100000);
    // Compression 3 with a 40-byte header needs twelve mask bytes after it, and none follow.
    QTest::newRow("masks missing") << bmp(40, 1, 1, 32, 3, {}, {});
    // A negative height with run-length compression.
    QTest::newRow("run-length top-down") << bmp(40, 2, -2, 8, 1, {}, bytesOf({0, 1}));
    // A run of two pixels, then a lone 0 that starts an escape with nothing after it.
    QTest::newRow("run-length cut short") << bmp(40, 2, 2, 8, 1, {}, bytesOf({2, 1, 0}));
    // An absolute run announces eight indices, but only two bytes follow.
    QTest::newRow("absolute run past the end") << bmp(40, 8, 1, 8, 1, {}, bytesOf({0, 8, 1, 2}));
}

void TestPictureIo::bmpRefusesBadInput() {
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(bmpio::decode(bytes, &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestPictureIo::bmpFiles() {
    // A name outside ASCII for writing and reading back.
    const QString path = dir_.filePath(QStringLiteral("絵.bmp"));
    QString error;
    QVERIFY2(bmpio::writeFile(gradient(5, 3), win(path), &error), qPrintable(error));
    // The written picture reads back pixel for pixel.
    QCOMPARE(maxDifference(bmpio::readFile(win(path), &error), gradient(5, 3)), 0);
    QVERIFY(
        !bmpio::writeFile(gradient(2, 2), win(dir_.filePath(QStringLiteral("no/x.bmp"))), &error));
    QVERIFY(!error.isEmpty());
    // The temporary folder itself: a folder is not read as a picture.
    QVERIFY(bmpio::readFile(win(dir_.path()), &error).isNull()); // a folder

    // A picture that cannot be replaced (marked read-only) stays as it was.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Only read permission remains, so the replacement write must fail.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(!bmpio::writeFile(gradient(7, 7), win(path), &error));
    QVERIFY(!error.isEmpty());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The old bytes must survive a failed write unchanged.
    QCOMPARE(after.readAll(), before);
    // Hidden files are listed too, so any leftover file whose name contains the picture's name
    // shows up here.
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*絵*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("絵.bmp")});
    // Gives the owner write permission back on the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A picture's name may lead anywhere: only an ordinary file (also through a link) of a sane
// size is read; a FIFO would block, a device never end, and neither is opened.
void TestPictureIo::onlyOrdinaryFilesAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // a part of the message; empty: read
    // Each row names the thing put at the picture's path and a part of the refusal message, or an
    // empty string when the read must succeed.
    QTest::newRow("ordinary file") << u"file"_qs << QString();
    QTest::newRow("link to an ordinary file") << u"link"_qs << QString();
    QTest::newRow("missing") << u"missing"_qs << u"x.bmp"_qs;
    QTest::newRow("a folder") << u"folder"_qs << u"x.bmp"_qs;
    QTest::newRow("FIFO") << u"fifo"_qs << u"普通のファイルではありません"_qs;
    QTest::newRow("link to a device") << u"device"_qs << u"普通のファイルではありません"_qs;
    QTest::newRow("larger than any picture") << u"huge"_qs << u"大きすぎます"_qs;
}

void TestPictureIo::onlyOrdinaryFilesAreRead() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // Each kind gets its own folder, so the rows cannot disturb one another.
    const QString path = dir_.path() + u"/"_qs + kind + u"/x.bmp"_qs;
    QDir().mkpath(dir_.path() + u"/"_qs + kind);
    // The path in the local file-name encoding, for the POSIX calls below.
    const QByteArray host = QFile::encodeName(path);
    if (kind == u"file"_qs || kind == u"link"_qs) {
        // The content is written under another name and then moved or linked into place, so the
        // path itself is either an ordinary file or a symbolic link to one.
        writeFile(path + u".real"_qs, "BM picture");
        if (kind == u"file"_qs)
            QVERIFY(QFile::rename(path + u".real"_qs, path));
        else
            QVERIFY(QFile::link(path + u".real"_qs, path));
    } else if (kind == u"folder"_qs) {
        // A folder at the very path of the picture.
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"fifo"_qs) {
        // Reading a FIFO with no writer would block, so it must be refused without being opened.
        QCOMPARE(::mkfifo(host.constData(), 0600), 0);
    } else if (kind == u"device"_qs) {
        // A device that never ends, reached through a link.
        QVERIFY(QFile::link(u"/dev/zero"_qs, path));
    } else if (kind == u"huge"_qs) {
        writeFile(path, "BM");
        // One byte past the limit. The file is sparse, so it takes no real disk space.
        QCOMPARE(::truncate(host.constData(), pictureio::MaxFileBytes + 1), 0); // sparse
    }
    QString message;
    // An empty optional means refusal, and the message says why.
    const std::optional<QByteArray> bytes = pictureio::readPictureFile(win(path), &message);
    if (error.isEmpty()) {
        QVERIFY2(bytes, qPrintable(message));
        // The content is returned as stored; readPictureFile does not check it as a picture.
        QCOMPARE(*bytes, QByteArray("BM picture"));
    } else {
        QVERIFY(!bytes);
        QVERIFY2(message.contains(error), qPrintable(message));
    }
}

// A picture replaces the old one whole; where it cannot be written, nothing is left.
void TestPictureIo::pictureFileWrittenWhole() {
    const QString path = dir_.path() + u"/save/shot.bmp"_qs;
    // An old picture that the new one must replace.
    writeFile(path, "old picture");
    QString error;
    QVERIFY2(pictureio::writePictureFile(win(path), "new picture", &error), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("new picture"));
    // Hidden files are listed too, so a leftover temporary file would show up beside shot.bmp.
    QCOMPARE(QDir(dir_.path() + u"/save"_qs).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"shot.bmp"_qs});
    const QString nowhere = dir_.path() + u"/no such folder/shot.bmp"_qs;
    // The folder does not exist, so the write fails and must leave nothing at that path.
    QVERIFY(!pictureio::writePictureFile(win(nowhere), "picture", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(nowhere));
}

QUMO_CORE_TEST_MAIN(TestPictureIo)
#include "tst_pictureio.moc"
