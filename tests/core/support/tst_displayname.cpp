/*
 * Checks that displayLocalName decodes a name's valid UTF-8 and shows invalid bytes and line
 * breaks as \x escapes, and that isValidUtf8 agrees with the result.
 */
#include "support/DisplayName.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDisplayName : public QObject
{
    Q_OBJECT

private slots:
    void displayedNames_data();
    void displayedNames();
};

void TestDisplayName::displayedNames_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QString>("shown");

    QTest::newRow("valid UTF-8") << QByteArray("r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac")
                                 << u"résumé €"_s;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9") << "caf\\xE9";
    QTest::newRow("cut short") << QByteArray("a\xe2\x82") << "a\\xE2\\x82";
    // C0 AF would spell "/" in two bytes, a form UTF-8 forbids.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << "\\xC0\\xAF";
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "\\xED\\xA0\\x80";
    QTest::newRow("line break") << QByteArray("two\nlines") << "two\\x0Alines";
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << u"😀"_s;
}

void TestDisplayName::displayedNames()
{
    QFETCH(QByteArray, local);
    QTEST(displayLocalName(local), "shown");
    // An escape means invalid bytes, except for a line break, which is valid yet escaped. A new
    // row mixing a line break with invalid bytes would fail here.
    QCOMPARE(isValidUtf8(local),
             !displayLocalName(local).contains(QLatin1String("\\x")) || local.contains('\n'));
}

QTEST_MAIN(TestDisplayName)
#include "tst_displayname.moc"
