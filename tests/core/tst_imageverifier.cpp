/*
 * Runs a Qt Test object that declares no test functions.
 */
#include <QTest>
class TestImageVerifier : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestImageVerifier)
#include "tst_imageverifier.moc"
