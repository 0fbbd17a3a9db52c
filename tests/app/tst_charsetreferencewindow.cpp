/*
 * Checks the window that describes the charsets: its text, its fixed look, what the keyboard may
 * do to it and where it opens. Each test works on a window made by init() and not yet shown,
 * because placement depends on the first showing. The text is cut into entries by entriesOf(), and
 * these are matched by position with the charset list of the main window, through names that
 * comparable() reduces to a common form.
 */
#include "app/CharsetReferenceWindow.h"
#include "app/DesktopPlacement.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// The reference's entries: runs of non-empty lines between single empty lines.
QList<QStringList> entriesOf(const QString& text)
{
    // Starts with one open entry, and each empty line opens another: "a", "b", "", "c" gives {a,
    // b} and {c}. Two empty lines in a row, or one at either end, leave an entry without lines,
    // which referenceLayout() takes as an error.
    QList<QStringList> entries(1);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            entries.append(QStringList());
        else
            entries.last().append(line);
    }
    return entries;
}

// A charset name reduced to what both lists agree on: "# ISO 8859-1 ..." and "iso8859-1".
QString comparable(const QString& text)
{
    // Keeps letters and digits, in lower case: "iso8859-1" becomes "iso88591" and "# ISO 8859-1
    // Albanian, ..." becomes "iso88591albanian...", so the first is the start of the second.
    QString key;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

} // namespace

class TestCharsetReferenceWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void referenceLayout();
    void describesEveryOfferedCharset();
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

void TestCharsetReferenceWindow::referenceLayout()
{
    const QString text = memo()->toPlainText();
    const QList<QStringList> entries = entriesOf(text);
    // One entry per line or run of lines, each opened by its charset's name, with exactly one
    // empty line between two entries and none around them.
    for (const QStringList& entry : entries) {
        QVERIFY2(!entry.isEmpty(), "two empty lines in a row, or one at an end");
        QVERIFY2(entry.first().startsWith(QLatin1Char('#')), qPrintable(entry.first()));
    }
    // Counts the empty separator lines too. A line added to or removed from the reference changes
    // this number and may shift the fixed indexes used below and in longLinesWrap().
    QCOMPARE(memo()->document()->blockCount(), 123);

    // Blanks inside and at the ends of lines are part of the text.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(),
             "# ISO 8859-1 Albanian, Basque, Catalan, Danish, Dutch, English, Faroese, ");
    // Two blanks follow this name, and in the next check no blank follows the '#' while three
    // follow the name: tidying the spacing of the reference would fail here.
    QCOMPARE(lines.at(56), "# KOI8-R  Russian, Bulgarian");
    QCOMPARE(lines.at(66), "#CP437   MS-DOS United States");
    QCOMPARE(lines.last(), "# UTF-8 Full Unicode");
}

void TestCharsetReferenceWindow::describesEveryOfferedCharset()
{
    // Made for its charset list alone and never shown.
    MainWindow window;
    const auto* combo = window.findChild<QComboBox*>("charsetCombo");
    QVERIFY(combo);
    const QList<QStringList> entries = entriesOf(memo()->toPlainText());

    // Entry i describes item i: the lists drift apart if either gains, loses or moves a charset.
    QCOMPARE(entries.size(), combo->count());
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = comparable(combo->itemText(i));
        const QString entry = comparable(entries.at(i).first());
        // The digit check tells names apart when one begins another: "iso88591" also starts
        // "iso885915...", but there a 5 comes next. It reads the character just after the name, so
        // an entry's first line needs some text beyond the name.
        QVERIFY2(entry.startsWith(item) && !entry.at(item.size()).isDigit(),
                 qPrintable(QStringLiteral("item %1 \"%2\" beside \"%3\"")
                                .arg(i + 1)
                                .arg(combo->itemText(i), entries.at(i).first())));
    }
}

void TestCharsetReferenceWindow::windowSettings()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("CharsetReferenceWindow"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Charsets"));
    QVERIFY(m_form->isHidden());
    QCOMPARE(m_form->windowType(), Qt::Tool);
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Leaving this window open does not keep the program running once its main window is closed.
    QVERIFY(!m_form->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!m_form->windowIcon().isNull());
    // Equal minimum and maximum sizes make the window impossible to resize.
    QCOMPARE(m_form->minimumSize(), QSize(419, 299));
    QCOMPARE(m_form->maximumSize(), QSize(419, 299));
    // QFontInfo tells the font really in use, not the one asked for, so this needs Liberation Sans
    // to be installed.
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
    // Typing and both deleting keys are tried, since each would alter an editable text.
    QTest::keyClicks(memo(), QStringLiteral("typed"));
    QTest::keyClick(memo(), Qt::Key_Delete);
    QTest::keyClick(memo(), Qt::Key_Backspace);
    QCOMPARE(memo()->toPlainText(), text);

    // Emptied first, so that the text found afterwards can come from this copy alone.
    QApplication::clipboard()->clear();
    QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void TestCharsetReferenceWindow::longLinesWrap()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Block numbers start at 0, so this is the fortieth line. The length check catches a reference
    // whose lines have moved.
    const QTextBlock longest = memo()->document()->findBlockByNumber(39); // 86 characters
    QCOMPARE(longest.text().size(), 86);
    // Lines are laid out when they come into view.
    memo()->setTextCursor(QTextCursor(longest));
    memo()->ensureCursorVisible();
    QVERIFY(longest.layout()->lineCount() > 1);
    // No width is left to scroll to. With the horizontal bar always off, text that did not wrap
    // would be out of the reader's sight.
    QCOMPARE(memo()->horizontalScrollBar()->maximum(), 0);
}

void TestCharsetReferenceWindow::centredAtTheFirstShowingOnly()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The frame's size is used, borders included, as pos() is the frame's corner too. The virtual
    // geometry spans the screens of the whole desktop.
    QCOMPARE(m_form->pos(), desktopCentredPosition(m_form->screen()->virtualGeometry(),
                                                   m_form->frameGeometry().size()));

    const QPoint movedTo(12, 34);
    // Closing hides the window and keeps the object, so the second showing has to respect the
    // place that the user chose instead of centring again.
    m_form->move(movedTo);
    m_form->close();
    QVERIFY(m_form->isHidden());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->pos(), movedTo);
}

QTEST_MAIN(TestCharsetReferenceWindow)
#include "tst_charsetreferencewindow.moc"
