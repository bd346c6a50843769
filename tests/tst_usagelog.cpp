// The usage log's date and time fields, cut from the Japanese standard date-and-time text
// whatever the host's locale.
#include "app/core/usagelog.h"
#include "support/coresupport.h"

#include <QLocale>
#include <QtTest>

class TestUsageLog : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
};

// Each row pairs a moment with a locale made the default during the calls, plus the expected full
// text, date field and time field.
void TestUsageLog::fields_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // The same morning is reused by the German row, so its expected strings match the first row
    // exactly.
    const QDateTime morning(QDate(2026, 3, 4), QTime(9, 5, 7));
    const QDateTime late(QDate(2026, 12, 10), QTime(23, 59, 59));
    // The hour has no leading zero, so the time field is one character short before ten.
    QTest::newRow("one-digit hour") << morning << u"ja_JP"_qs << u"2026/03/04 9:05:07"_qs
                                    << u"2026/03/04"_qs << u"9:05:07"_qs;
    QTest::newRow("two-digit hour") << late << u"ja_JP"_qs << u"2026/12/10 23:59:59"_qs
                                    << u"2026/12/10"_qs << u"23:59:59"_qs;
    // At midnight the hour prints as a single 0, not 00 or 24.
    QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0)) << u"ja_JP"_qs
                              << u"2027/01/01 0:00:00"_qs << u"2027/01/01"_qs << u"0:00:00"_qs;
    // With the default locale set to German, the output still uses the Japanese slash-and-colon
    // form.
    QTest::newRow("another locale on the host") << morning << u"de_DE"_qs
                                                << u"2026/03/04 9:05:07"_qs << u"2026/03/04"_qs
                                                << u"9:05:07"_qs;
}

void TestUsageLog::fields() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, locale);
    // Saves the current default locale so it can be restored. The restore runs before the QTEST
    // checks, because a failing check returns early and would otherwise leave the row's locale in
    // place.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString text = usagelog::standardDateTimeText(moment);
    const QString date = usagelog::dateField(moment), time = usagelog::timeField(moment);
    QLocale::setDefault(before);
    QTEST(text, "text");
    QTEST(date, "date");
    QTEST(time, "time");
}

QUMO_CORE_TEST_MAIN(TestUsageLog)
#include "tst_usagelog.moc"
