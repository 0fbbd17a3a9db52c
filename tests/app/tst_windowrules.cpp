/*
 * Checks four free functions with Qt Test tables: the title derived from an executable's path, the
 * list item chosen for a codeset, the codeset that holds for a locale, and the position that
 * centres a window on a desktop. Qt Test runs the slot ending in _data first to fill the rows,
 * then calls the test of the same name once per row, where QFETCH reads the columns by name. The
 * rows share no state.
 */
#include "app/ApplicationTitle.h"
#include "app/DesktopPlacement.h"
#include "app/LocaleCharset.h"

#include <QTest>

class TestWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void charsetItemForCodeset_data();
    void charsetItemForCodeset();
    void effectiveCodeset_data();
    void effectiveCodeset();
    void desktopCentredPosition_data();
    void desktopCentredPosition();
};

void TestWindowRules::applicationTitle_data()
{
    QTest::addColumn<QString>("executablePath");
    QTest::addColumn<QString>("title");

    // The first letter keeps the case it has in the file name and the letters after it become
    // lower case: tavrenix stays as it is, while TAVRENIX gives Tavrenix.
    QTest::newRow("installed name") << "/usr/bin/tavrenix"
                                    << "tavrenix";
    QTest::newRow("upper case") << "/opt/TAVRENIX.EXE"
                                << "Tavrenix";
    QTest::newRow("cut at the first dot") << "/opt/TAVRENIX.OLD.EXE"
                                          << "Tavrenix";
    QTest::newRow("mixed case") << "/home/u/My Tools/TaVReNiX"
                                << "Tavrenix";
    QTest::newRow("dot in a folder name") << "/opt/tools.d/Tavrenix"
                                          << "Tavrenix";
    QTest::newRow("no folder") << "Tavrenix.bin"
                               << "Tavrenix";
    QTest::newRow("accented") << "/opt/ÉTÉ.bin"
                              << "Été";
    QTest::newRow("name begins with a dot") << "/opt/.tavrenix"
                                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWindowRules::applicationTitle()
{
    QFETCH(QString, executablePath);
    QFETCH(QString, title);
    // The leading :: reaches the function under test; without it the name would find this slot,
    // which hides the function inside the class.
    QCOMPARE(::applicationTitle(executablePath), title);
}

void TestWindowRules::charsetItemForCodeset_data()
{
    QTest::addColumn<QByteArray>("codeset");
    QTest::addColumn<int>("item");

    QTest::newRow("UTF-8") << QByteArray("UTF-8") << 6;
    QTest::newRow("utf8") << QByteArray("utf8") << 6;
    QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << 0;
    // A comparison by prefix would stop at item 0, since iso8859-1 begins this name too; the row
    // expects 2.
    QTest::newRow("Latin-9, item with a blank") << QByteArray("ISO-8859-15") << 2;
    QTest::newRow("Turkish, item with a blank") << QByteArray("ISO-8859-9") << 1;
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << 3;
    QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << 4;
    QTest::newRow("CP1251") << QByteArray("CP1251") << 5;
    QTest::newRow("ISO-2022-JP") << QByteArray("ISO-2022-JP") << 7;
    QTest::newRow("ASCII of the C locale") << QByteArray("ANSI_X3.4-1968") << 0;
    QTest::newRow("not offered") << QByteArray("ISO-8859-5") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestWindowRules::charsetItemForCodeset()
{
    QFETCH(QByteArray, codeset);
    QFETCH(int, item);
    // The expected numbers are positions in this list. Some items end in a blank, which must not
    // keep a codeset from matching them.
    const QStringList items = {"iso8859-1", "iso8859-9 ", "iso8859-15 ", "KOI8-R ",
                               "EUC-JP",    "CP1251",     "UTF-8",       "iso-2022-JP"};
    QCOMPARE(::charsetItemForCodeset(items, codeset), item);
}

void TestWindowRules::effectiveCodeset_data()
{
    QTest::addColumn<QByteArray>("libraryCodeset");
    QTest::addColumn<QByteArray>("localeName");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("codeset");

    const QByteArray ascii("ANSI_X3.4-1968");
    const QByteArray utf8("UTF-8");
    QTest::newRow("installed locale") << utf8 << QByteArray("fr_FR.UTF-8") << true << utf8;
    QTest::newRow("missing locale naming UTF-8")
        << ascii << QByteArray("fr_FR.UTF-8") << false << utf8;
    QTest::newRow("missing locale with a modifier")
        << ascii << QByteArray("de_DE.ISO-8859-15@euro") << false << QByteArray("ISO-8859-15");
    QTest::newRow("missing locale naming no codeset")
        << ascii << QByteArray("fr_FR") << false << ascii;
    QTest::newRow("the C locale") << ascii << QByteArray("C") << true << ascii;
    QTest::newRow("no locale named") << ascii << QByteArray() << false << ascii;
    // For an installed locale the library's answer wins over the name: the name says UTF-8, the
    // result stays ASCII.
    QTest::newRow("installed locale named, the program in the C locale")
        << ascii << QByteArray("C.UTF-8") << true << ascii;
    QTest::newRow("installed locale, another codeset named")
        << QByteArray("ISO-8859-1") << QByteArray("fr_FR.UTF-8") << true
        << QByteArray("ISO-8859-1");
}

void TestWindowRules::effectiveCodeset()
{
    QFETCH(QByteArray, libraryCodeset);
    QFETCH(QByteArray, localeName);
    QFETCH(bool, installed);
    QFETCH(QByteArray, codeset);
    QCOMPARE(::effectiveCodeset(libraryCodeset, localeName, installed), codeset);
}

void TestWindowRules::desktopCentredPosition_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("even") << QRect(0, 0, 1024, 768) << QSize(510, 192) << QPoint(257, 288);
    // Halves are cut off: (1025 - 100) / 2 = 462.5 gives 462 and (769 - 100) / 2 = 334.5 gives
    // 334.
    QTest::newRow("remainders dropped")
        << QRect(0, 0, 1025, 769) << QSize(100, 100) << QPoint(462, 334);
    // Plain centring would give (400 - 510) / 2 = -55 across and -10 down; the position is held at
    // the desktop's corner instead, so the window's top left stays in view.
    QTest::newRow("larger than the desktop")
        << QRect(0, 0, 400, 300) << QSize(510, 320) << QPoint(0, 0);
    // The offset counts from the desktop's own left edge: (3840 - 419) / 2 is cut to 1710, and
    // -1920 + 1710 gives -210.
    QTest::newRow("desktop left of the origin")
        << QRect(-1920, 0, 3840, 1080) << QSize(419, 299) << QPoint(-1920 + 1710, 390);
}

void TestWindowRules::desktopCentredPosition()
{
    QFETCH(QRect, desktop);
    QFETCH(QSize, window);
    QFETCH(QPoint, position);
    QCOMPARE(::desktopCentredPosition(desktop, window), position);
}

// No application object is created, so the functions must give their results without one.
QTEST_APPLESS_MAIN(TestWindowRules)
#include "tst_windowrules.moc"
