// Whole files and what a broken-off write leaves: the disk's reserve rule, the clearing of
// the temporary files a killed program left, and a file written whole or not at all.
#include "platform/core/fs.h"
#include "platform/core/savefile.h"
#include "support/coresupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void reserveRule_data();
    void reserveRule();
    void leftoverTemporaryFilesRemoved();
    void wholeOrNothing();

private:
    QString tmp(const QString &rel) const { return dir_->path() + u'/' + rel; }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSaveFile::reserveRule_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<qint64>("more");
    QTest::addColumn<bool>("fits");
    const qint64 MiB = 1 << 20, GiB = qint64(1) << 30;
    // 5 % of a small disk, 64 MiB of a large one.
    QTest::newRow("small disk: 5 % kept, just fits") << 100 * MiB << 30 * MiB << 25 * MiB << true;
    QTest::newRow("small disk: one byte into the 5 %")
        << 100 * MiB << 30 * MiB << 25 * MiB + 1 << false;
    QTest::newRow("large disk: 64 MiB kept, just fits") << 500 * GiB << GiB << GiB - 64 * MiB << true;
    QTest::newRow("large disk: one byte into the 64 MiB")
        << 500 * GiB << GiB << GiB - 64 * MiB + 1 << false;
    QTest::newRow("already below the reserve: nothing fits") << 100 * MiB << 4 * MiB << 1LL << false;
    QTest::newRow("already below the reserve, nothing to add") << 100 * MiB << 4 * MiB << 0LL << false;
    QTest::newRow("space unknown: not held back") << -1LL << -1LL << 10 * GiB << true;
}

void TestSaveFile::reserveRule() {
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(qint64, more);
    QTEST(platform::leavesReserve(platform::DiskSpace{total, available}, more), "fits");
}

// What a program killed while writing leaves is removed by the next start; only names of
// its own temporary files, not held by a running writer, and never through a link.
void TestSaveFile::leftoverTemporaryFilesRemoved() {
    const QString save = tmp(u"save"_qs);
    const QStringList leftovers{u"/.slow.mwx.0123abcd.part"_qs, u"/grp/.data.txt.89abcdef.part"_qs,
                                u"/grp/deeper/.x.0000ffff.part"_qs};
    const QStringList kept{u"/game.mwx"_qs,
                           u"/slow.mwx.0123abcd.part"_qs,   // no leading dot
                           u"/.slow.mwx.0123ABCD.part"_qs,  // capitals: not ours
                           u"/.slow.mwx.0123abc.part"_qs,   // seven digits
                           u"/.slow.mwx.0123abcd.part.bak"_qs,
                           u"/.0123abcd.part"_qs,           // no name
                           u"/grp/.d.0123abcd.part/inner.txt"_qs}; // a folder of that name
    for (const QString &f : leftovers + kept)
        writeFile(save + f, "x");
    writeFile(tmp(u"outside.txt"_qs), "not the save folder's");
    QVERIFY(QFile::link(tmp(u"outside.txt"_qs), save + u"/.l.0123abcd.part"_qs));
    // A file another run of the program is writing right now.
    platform::SaveFile live;
    QVERIFY(live.open(win(save + u"/live.mwx"_qs), nullptr));
    QStringList before = filesBelow(save);
    const QString liveTemp = [&] {
        for (const QString &f : before)
            if (f.startsWith(u".live.mwx."_qs))
                return f;
        return QString();
    }();
    QVERIFY(!liveTemp.isEmpty());

    QCOMPARE(platform::removeLeftoverTemporaryFiles(win(save) + u'\\'), int(leftovers.size()));
    QStringList expected;
    for (const QString &f : kept + QStringList{u"/.l.0123abcd.part"_qs, u'/' + liveTemp})
        expected.append(f.mid(1));
    expected.sort();
    QCOMPARE(filesBelow(save), expected);
    QCOMPARE(readFile(tmp(u"outside.txt"_qs)), QByteArray("not the save folder's"));
}

// A file is replaced whole: a write that is not committed leaves the old file and no
// temporary file; a committed one leaves the new bytes only.
void TestSaveFile::wholeOrNothing() {
    const QString path = tmp(u"save/work.mwx"_qs);
    writeFile(path, "old");
    {
        platform::SaveFile broken;
        QVERIFY(broken.open(win(path), nullptr));
        broken.write("new, but never committed", 24);
    }
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(filesBelow(tmp(u"save"_qs)), QStringList{u"work.mwx"_qs});
    QCOMPARE(platform::saveWholeFile(win(path), "new", nullptr), platform::WriteFailure::None);
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(filesBelow(tmp(u"save"_qs)), QStringList{u"work.mwx"_qs});
}

QUMO_CORE_TEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
