/*
 * Checks which last characters make withClosingPeriod add a period: a letter, digit or quote gets
 * one, while text ending in a period, another closing mark or nothing comes back unchanged.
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
    QTest::newRow("exclamation mark") << "Done !"
                                      << "Done !";
    QTest::newRow("question mark") << "Build anyway?"
                                   << "Build anyway?";
    // Unlike a closing quote, a closing parenthesis counts as an end, so no period follows it.
    QTest::newRow("closing parenthesis") << "(x)"
                                         << "(x)";
    // The ellipsis here is one character, U+2026, not three periods, so the "has period" row does
    // not cover it.
    QTest::newRow("ellipsis") << "and 3 more…"
                              << "and 3 more…";
    QTest::newRow("digit") << "code 2"
                           << "code 2.";
    // xorriso's own lines end so.
    QTest::newRow("quote") << "-abort_on 'FAILURE' encountered 'FAILURE'"
                           << "-abort_on 'FAILURE' encountered 'FAILURE'.";
    QTest::newRow("double quote") << "the name \"a b\""
                                  << "the name \"a b\".";
    // Empty text has no last character and must not become a lone period.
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
