#include "CharsetReferenceWindow.h"
#include "DesktopPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

constexpr int ReferenceLineCount = 123;

struct ReferenceLine
{
    int number;
    const char* text;
};

// Every non-empty line of the reference, blanks included; all other lines are empty.
const ReferenceLine NonEmptyLines[] = {
    {1, "# ISO 8859-1 Albanian, Basque, Catalan, Danish, Dutch, English, Faroese, "},
    {2, "French, Finnish, German, Icelandic,Irish, Italian, Norwegian, "},
    {3, "Portuguese, Rhaeto-Romanic, Scottish, Spanish, Swedish. Other languages "},
    {4, "covered include Afrikaans and Swahili. Thus, this character encoding is used "},
    {5, "throughout The Americas, Western Europe, Oceania, and much of Africa."},
    {7, "# ISO 8859-2 Bosnian, Croatian, Czech, Hungarian, Polish, Romanian, Serbian (in "},
    {8, "Latin transcription), "},
    {9, "Serbocroatian, Slovak, Slovenian, "},
    {10, "Upper Sorbian and Lower Sorbian"},
    {12, "# ISO 8859-3 Turkish, Maltese and Esperanto"},
    {14, "# ISO 8859-4 Estonian, Latvian, Lithuanian, Greenlandic, and Sami"},
    {16, "# ISO 8859-5 Russian, Ukrainian, or Belarusian"},
    {18, "# ISO 8859-6 Arabic alphabet, but lacks many needed glyphs and therefore was "},
    {19, "never too popular."},
    {21, "# ISO 8859-7 Greek alphabet"},
    {23, "# ISO 8859-8 Hebrew letters (consonants only, no Hebrew vowel signs)."},
    {25, "# ISO 8859-9 Turkic languages"},
    {27, "# ISO 8859-10 Nordic languages ( Danish and Swedish Finland-Swedish)"},
    {29, "# ISO 8859-11 Thai language"},
    {31, "# ISO 8859-13 Baltic languages (Lithuania,Latvia)"},
    {33, "# ISO 8859-14 Gaelic, Welsh and Breton."},
    {35, "# ISO 8859-15 English, French, German, Spanish and Portuguese"},
    {37, "# ISO 8859-16 Albanian, Croatian, Hungarian, Italian, Polish, Romanian and "},
    {38, "Slovenian, but also Finnish, French, "},
    {39, "German and Irish Gaelic "},
    {40, "(new orthography). It differs from the other ISO 8859 standards in that it has almost "},
    {41, "no symbols, instead opting to "},
    {42, "include as many "},
    {43, "letters as possible."},
    {45, "#ISO-2022-JP Widely used encoding for Japanese"},
    {47, "# ARMSCII-8 Armenian"},
    {49, "# TIS-620 Thai"},
    {51, "# MuleLao-1 Laotian"},
    {53, "# VISCII Vietnamese"},
    {55, "# KOI8-T Tajik"},
    {57, "# KOI8-R  Russian, Bulgarian"},
    {59, "# KOI8-U  Ukrainian"},
    {61, "# EUC-JP Japanese"},
    {63, "# EUC-CN Chinese"},
    {65, "# EUC-KR Korean"},
    {67, "#CP437   MS-DOS United States"},
    {69, "#CP737   Greek"},
    {71, "#CP775   Baltic languages (1)"},
    {73, "#CP850   MS-DOS Multilingual (Latin-1)"},
    {75, "#CP852   MS-DOS Slavic (Latin-2)"},
    {77, "#CP855   IBM Cyrillic"},
    {79, "#CP857   IBM Turkish"},
    {81, "#CP860   MS-DOS Portuguese"},
    {83, "#CP861   MS-DOS Icelandic"},
    {85, "#CP862   Hebrew"},
    {87, "#CP863   MS-DOS Canadian French"},
    {89, "#CP865   MS-DOS Nordic languages"},
    {91, "#CP866   MS-DOS Russian"},
    {93, "#CP869   IBM Modern Greek"},
    {95, "#CP874   MS-DOS Thai"},
    {97, "#CP932   Japanese"},
    {99, "#CP936  Chinese (People's Republic of China)"},
    {101, "#CP949   Korean"},
    {103, "#CP950   Chinese (Hong Kong)"},
    {105, "#CP1250  Windows Latin-2"},
    {107, "#CP1251  Windows Cyrillic"},
    {109, "#CP1252  Windows Latin-1"},
    {111, "#CP1253  Windows Greek"},
    {113, "#CP1254  Windows Turkish"},
    {115, "#CP1255  Windows Hebrew"},
    {117, "#CP1256  Windows Arabic"},
    {119, "#CP1257  Windows Baltic (1)"},
    {121, "#CP1258  Windows Vietnamese"},
    {123, "# UTF-8 Full Unicode"},
};

QStringList expectedLines()
{
    QStringList lines(ReferenceLineCount);
    for (const ReferenceLine& line : NonEmptyLines)
        lines[line.number - 1] = QString::fromUtf8(line.text);
    return lines;
}

} // namespace

class TestCharsetReferenceWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void holdsTheReferenceText();
    void windowSettings();
    void readOnlyButCopyable();
    void longLinesWrap();
    void centredAtTheFirstShowingOnly();

private:
    QPlainTextEdit* memo() const { return m_form->findChild<QPlainTextEdit*>("referenceText"); }

    std::unique_ptr<CharsetReferenceWindow> m_form;
};

void TestCharsetReferenceWindow::init()
{
    m_form = std::make_unique<CharsetReferenceWindow>();
    QVERIFY(memo());
}

void TestCharsetReferenceWindow::cleanup()
{
    m_form.reset();
}

void TestCharsetReferenceWindow::holdsTheReferenceText()
{
    const QStringList lines = memo()->toPlainText().split(QLatin1Char('\n'));
    const QStringList expected = expectedLines();
    QCOMPARE(lines.size(), ReferenceLineCount);
    for (int i = 0; i < ReferenceLineCount; ++i)
        QVERIFY2(lines.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("line %1: \"%2\"").arg(i + 1).arg(lines.at(i))));
    QCOMPARE(memo()->document()->blockCount(), ReferenceLineCount);
}

void TestCharsetReferenceWindow::windowSettings()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("CharsetReferenceWindow"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Charsets"));
    QVERIFY(m_form->isHidden());
    QCOMPARE(m_form->windowType(), Qt::Tool);
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!m_form->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!m_form->windowIcon().isNull());
    QCOMPARE(m_form->minimumSize(), QSize(419, 299));
    QCOMPARE(m_form->maximumSize(), QSize(419, 299));
    QCOMPARE(QFontInfo(m_form->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(m_form->font()).pixelSize(), 11);

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(memo()->geometry(), QRect(0, 0, 419, 299));
    QVERIFY(memo()->isReadOnly());
    QCOMPARE(memo()->font(), m_form->font());
    QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestCharsetReferenceWindow::readOnlyButCopyable()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QString text = memo()->toPlainText();
    memo()->setFocus();
    QTest::keyClicks(memo(), QStringLiteral("typed"));
    QTest::keyClick(memo(), Qt::Key_Delete);
    QTest::keyClick(memo(), Qt::Key_Backspace);
    QCOMPARE(memo()->toPlainText(), text);

    QApplication::clipboard()->clear();
    QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void TestCharsetReferenceWindow::longLinesWrap()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QTextBlock longest = memo()->document()->findBlockByNumber(39); // 86 characters
    QCOMPARE(longest.text().size(), 86);
    // Lines are laid out when they come into view.
    memo()->setTextCursor(QTextCursor(longest));
    memo()->ensureCursorVisible();
    QVERIFY(longest.layout()->lineCount() > 1);
    QCOMPARE(memo()->horizontalScrollBar()->maximum(), 0);
}

void TestCharsetReferenceWindow::centredAtTheFirstShowingOnly()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->pos(), desktopCentredPosition(m_form->screen()->virtualGeometry(),
                                                   m_form->frameGeometry().size()));

    const QPoint movedTo(12, 34);
    m_form->move(movedTo);
    m_form->close();
    QVERIFY(m_form->isHidden());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->pos(), movedTo);
}

QTEST_MAIN(TestCharsetReferenceWindow)
#include "tst_charsetreferencewindow.moc"
