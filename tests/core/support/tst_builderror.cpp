/*
 * Checks withClosingPeriod() on pairs of text and expected result: a period is added after a
 * letter or a digit, while text that ends in punctuation, or is empty, comes back unchanged.
 */
#include "support/BuildError.h"

#include <QTest>

class TestBuildError : public QObject
{
    Q_OBJECT

private slots:
    void closingPeriod_data();
    void closingPeriod();
};

void TestBuildError::closingPeriod_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("has period") << "Done."
                                << "Done.";
    QTest::newRow("exclamation sorts before") << "Done !"
                                              << "Done !";
    // The last characters lie on both sides of the period, 0x2E: ')' is 0x29 and stays as it is,
    // '2' in the next row is 0x32 and gains a period.
    QTest::newRow("closing parenthesis sorts before") << "(x)"
                                                      << "(x)";
    QTest::newRow("digit sorts after") << "code 2"
                                       << "code 2.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBuildError::closingPeriod()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QCOMPARE(withClosingPeriod(text), shown);
}

QTEST_APPLESS_MAIN(TestBuildError)
#include "tst_builderror.moc"
