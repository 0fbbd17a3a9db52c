/*
 * Checks that the windows, message boxes, plural forms and image faults come out in one language
 * at a time, and that the captions fit where the layouts put them. The translation catalogues are
 * parsed from the source tree, and the phrases that belong to one language alone are drawn from
 * them, so that any shown text can be searched for a foreign one. A test makes its Translations
 * object first and its MainWindow after it, then drives the window by clicks. An answer for a file
 * chooser has to be set before the click that opens it. The work folder, the box recorder and the
 * chooser answers are shared state, set up or cleared around each data row.
 */
#include "app/CharsetReferenceWindow.h"
#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/StartFolder.h"
#include "app/Translations.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/genisoimage/GenisoimageLimits.h"
#include "check/ImageSize.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"
#include "iso/ImageVerifier.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

using TestSupport::writeFile;
using WindowTestSupport::BoxRecorder;
using WindowTestSupport::control;
using WindowTestSupport::ShownBox;

namespace {

// Edges of a control's rectangle.
constexpr int LeftEdge = 1;
// A bit of its own, so that a row can name both edges at once: 1 | 2 is 3, and each is tested with
// &.
constexpr int RightEdge = 2;

// One entry of a catalogue as lupdate wrote it; a plural one has a form per plural rule.
struct CatalogueEntry
{
    QString context;
    QString source;
    QString comment;
    // One form for a plain entry, and one per numerusform element for a plural one, in the order
    // of the file.
    QStringList forms;
    bool numerus = false;
};

// Walks the file once as a stream and keeps the context and the entry being filled between
// elements. A catalogue that cannot be read ends the whole test program, as no check could mean
// anything without it.
QList<CatalogueEntry> catalogue(const QString& language)
{
    QFile file(QStringLiteral(TAVRENIX_SOURCE_DIR "/translations/tavrenix_%1.ts").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QXmlStreamReader xml(&file);
    QList<CatalogueEntry> entries;
    QString context;
    CatalogueEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        // An entry is complete only at the end of its message element. The end tags of its
        // children never get here, because readElementText() consumes them.
        if (xml.isEndElement() && xml.name() == u"message") {
            entries.append(entry);
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            // A context is named once, ahead of its messages, so the name is kept for all that
            // follow until the next one.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // The whole entry is replaced, or the forms of the message before would stay in it.
            // The plural mark is read here because it decides below how the translation is taken.
            entry = {
                context, {}, {}, {}, xml.attributes().value(QStringLiteral("numerus")) == u"yes"};
        } else if (xml.name() == u"source") {
            entry.source = xml.readElementText();
        } else if (xml.name() == u"comment") {
            entry.comment = xml.readElementText();
        } else if (xml.name() == u"numerusform" ||
                   (xml.name() == u"translation" && !entry.numerus)) {
            // For a plural entry the translation element itself is passed over: it has child
            // elements, at which readElementText() would raise an error. Its numerusform children
            // arrive here one by one instead.
            entry.forms.append(xml.readElementText());
        }
    }
    // A well-formed file without messages is refused too, since the loops over its entries would
    // then check nothing and pass.
    if (xml.hasError() || entries.isEmpty())
        qFatal("cannot parse %s: %s", qPrintable(file.fileName()), qPrintable(xml.errorString()));
    return entries;
}

// The pieces of a text that can tell its language: what lies between its placeholders and
// line breaks, of two words and more.
QSet<QString> pieces(const QString& text)
{
    // Matches %n, %Ln, numbered placeholders such as %1, and line breaks. "%n files are too
    // large\nSplit them" falls into " files are too large" and "Split them".
    static const QRegularExpression separator(QStringLiteral("%L?n|%\\d+|\\n"));
    QSet<QString> kept;
    for (const QString& part : text.split(separator)) {
        const QString piece = part.trimmed();
        // Short or single words may be the same in both languages or turn up in a name, so they
        // prove nothing. "Generate ISO" has 12 characters and a space and is kept; "Lao" is
        // dropped.
        if (piece.size() >= 8 && piece.contains(QLatin1Char(' ')))
            kept.insert(piece);
    }
    return kept;
}

// The pieces that only one language has, from every text that the catalogues translate: the
// messages (written in English) and the window (written in French).
struct LanguagePieces
{
    // Each set is gathered entry by entry, after taking away the pieces that the same entry has in
    // the other language.
    QSet<QString> frenchMessages;
    QSet<QString> englishMessages;
    QSet<QString> frenchWindow;
    QSet<QString> englishWindow;
};

// Tells the two kinds of entry apart by their translation: where a catalogue repeats the source,
// the source is already in that language. The English catalogue goes first, because the French
// pass needs its plural forms.
LanguagePieces languagePieces()
{
    LanguagePieces result;
    QHash<QString, QStringList> englishForms;
    const QList<CatalogueEntry> english = catalogue(QStringLiteral("en"));
    for (const CatalogueEntry& entry : english) {
        // The separator character keeps the three fields apart, so that "ab" with "c" and "a" with
        // "bc" do not give the same key.
        const QString key = entry.context + u'\x1f' + entry.source + u'\x1f' + entry.comment;
        englishForms.insert(key, entry.forms);
        // An unchanged text is an English message and is left to the French pass. Plural entries
        // are left to it as well: their joined forms would differ from the source even though both
        // are English.
        if (entry.numerus || entry.forms.join(QString()) == entry.source)
            continue;
        const QSet<QString> frenchPieces = pieces(entry.source);
        const QSet<QString> englishPieces = pieces(entry.forms.join(QLatin1Char('\n')));
        // Pieces found on both sides, such as a name that is not translated, cannot tell the
        // languages apart and are subtracted.
        result.frenchWindow += frenchPieces - englishPieces;
        result.englishWindow += englishPieces - frenchPieces;
    }
    for (const CatalogueEntry& entry : catalogue(QStringLiteral("fr"))) {
        const QString french = entry.forms.join(QLatin1Char('\n'));
        // Here an unchanged text is one of the window's, written in French and already handled
        // above.
        if (french == entry.source)
            continue;
        const QString key = entry.context + u'\x1f' + entry.source + u'\x1f' + entry.comment;
        const QSet<QString> frenchPieces = pieces(french);
        // The English side takes in the source and the English catalogue's plural forms, so both
        // wordings of a count are recognised. An entry the English catalogue does not have adds an
        // empty list.
        const QSet<QString> englishPieces =
            pieces(entry.source + u'\n' + englishForms.value(key).join(QLatin1Char('\n')));
        result.frenchMessages += frenchPieces - englishPieces;
        result.englishMessages += englishPieces - frenchPieces;
    }
    return result;
}

// What a text in the language must not hold: any piece of the other language.
QSet<QString> foreignPieces(const QString& language)
{
    // Built on the first call and kept, so the catalogues are parsed for this once and not for
    // each text examined.
    static const LanguagePieces all = languagePieces();
    if (language == u"fr")
        return all.englishMessages + all.englishWindow;
    if (language == u"en")
        return all.frenchMessages + all.frenchWindow;
    // As written: a French window and English messages.
    return all.frenchMessages + all.englishWindow;
}

// The foreign pieces that a text holds, for a failure message; empty when there are none.
QString foreignIn(const QString& text, const QString& language)
{
    // A piece found whole, not as the start of a longer word ("Lao" in "Laotian").
    const auto holdsWhole = [&text](const QString& piece) {
        // Goes on after a rejected place, as a whole match may come later. For "the image" in "the
        // images the image", the match at 0 is followed by "s" and rejected; the one at 11 ends at
        // 20, the end of the text, and counts.
        for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
            const qsizetype end = at + piece.size();
            if ((at == 0 || !text.at(at - 1).isLetterOrNumber()) &&
                (end == text.size() || !text.at(end).isLetterOrNumber()))
                return true;
        }
        return false;
    };
    QStringList found;
    for (const QString& piece : foreignPieces(language)) {
        if (holdsWhole(piece))
            found.append(piece);
    }
    // The callers test the result with isEmpty() and print it when the test fails, so it carries
    // the pieces as well as the text around them.
    return found.isEmpty() ? QString()
                           : QStringLiteral("«%1» in:\n%2").arg(found.join(u"», «"_s), text);
}

std::optional<QLocale> languageNamed(const QString& name)
{
    // No locale at all stands for the texts as written in the code, which is a case of its own: a
    // French window with English messages.
    if (name == u"default")
        return std::nullopt;
    return QLocale(name);
}

// The texts the main window shows, those of its charset window and its folder chooser's title.
QStringList windowTexts(MainWindow& window)
{
    // findChildren() searches the whole tree below the window, so the labels and buttons of nested
    // widgets are collected too.
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts.append(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts.append(button->text());
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        texts.append(edit->text());
    const auto* charsets = window.findChild<CharsetReferenceWindow*>();
    texts.append(charsets->windowTitle());
    texts.append(charsets->findChild<QPlainTextEdit*>()->toPlainText());
    QString chooserTitle;
    // The chooser's title exists only while the dialog is open, so the answer notes it and then
    // rejects the dialog, which leaves no folder chosen.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, [&chooserTitle](QFileDialog& dialog) {
        chooserTitle = dialog.windowTitle();
        dialog.reject();
    });
    // The answer writes into a local variable that is read right after this, so it must have run
    // by the time the click returns.
    QTest::mouseClick(control<QPushButton>(window, "folderButton"), Qt::LeftButton);
    texts.append(chooserTitle);
    return texts;
}

void confirm(QFileDialog& dialog, const QString& path)
{
    dialog.selectFile(path);
    // The base class has it public, and as it is virtual the call still reaches QFileDialog's own
    // version.
    static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
}

// A file of that size that takes no room on disk.
void makeSparseFile(const QString& path, qint64 size)
{
    // Creates the file first: the open() below has no O_CREAT and would fail without it.
    writeFile(path, {});
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    // Growing a file with ftruncate() leaves a hole that reads as zeros, so gigabytes are had
    // without writing them. A failed open is caught before the descriptor is used.
    if (fd < 0 || ::ftruncate(fd, size) != 0)
        qFatal("cannot size %s", qPrintable(path));
    ::close(fd);
}

// Every control lies inside the window, beside the others, its caption within its room.
void checkCaptionsFit(const QWidget& window)
{
    QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Windows of their own can be children of the main window by ownership, but they are not laid
    // out inside it and would fail the checks of place.
    controls.removeIf([](const QWidget* widget) { return widget->isWindow(); });
    // Keeps the loop below from passing on too few controls; controlsWhereTheyWereDrawn_data() has
    // a row for each of the 16. A failed check leaves this function only, and the caller runs on.
    QCOMPARE(controls.size(), 16);
    for (const QWidget* widget : controls) {
        const QString name = widget->objectName();
        QVERIFY2(window.rect().contains(widget->geometry()), qPrintable(name));
        // Controls that are neither labels nor buttons, such as the line edits, keep 0 for both
        // widths and pass the caption check.
        int captionWidth = 0;
        int roomWidth = 0;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            captionWidth = label->sizeHint().width();
            roomWidth = label->width();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // The style says how much of a button is left for its caption once the frame, or the
            // box of a check box, is taken off. It works that out from the button's state and
            // rectangle, which initFrom() copies.
            QStyleOptionButton option;
            option.initFrom(button);
            const auto element = qobject_cast<const QCheckBox*>(widget)
                                     ? QStyle::SE_CheckBoxContents
                                     : QStyle::SE_PushButtonContents;
            captionWidth = button->fontMetrics().horizontalAdvance(button->text());
            roomWidth = button->style()->subElementRect(element, &option, button).width();
        }
        QVERIFY2(
            captionWidth <= roomWidth,
            qPrintable(QStringLiteral("%1: %2 > %3").arg(name).arg(captionWidth).arg(roomWidth)));

        for (const QWidget* other : controls) {
            const QStringList pair = {name, other->objectName()};
            if (other == widget)
                continue;
            // A QRect's right edge is its last pixel, left + width - 1. A control at 384 that is
            // 80 wide ends at 463 and does not intersect one that starts at 464.
            QVERIFY2(!widget->geometry().intersects(other->geometry()),
                     qPrintable(pair.join(QStringLiteral(" overlaps "))));
        }
    }
}

// Captions longer than any catalogue's, to see the controls grow.
class LongerCaptions : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        static const QHash<QString, QString> longer = {
            {u"Générer l'ISO"_s, u"Générer l'image ISO maintenant"_s},
            {u"Masquer Mkisofs"_s, u"Masquer la sortie de Mkisofs"_s},
            {u"Dossier à Convertir"_s, u"Dossier à convertir en image ISO"_s}};
        // A caption not in the table gives a null string, as does any other context. Qt then goes
        // on to the next translator and at last to the source text, so only these three captions
        // change.
        return qstrcmp(context, "MainWindow") == 0 ? longer.value(QString::fromUtf8(sourceText))
                                                   : QString();
    }
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, so rows do not see each other's files,
// boxes or chooser answers.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void languageChoice_data();
    void languageChoice();
    void captionsFitAndDoNotOverlap_data();
    void captionsFitAndDoNotOverlap();
    void controlsWhereTheyWereDrawn_data();
    void controlsWhereTheyWereDrawn();
    void longerCaptionsGrowWithinTheWindow();
    void windowInOneLanguage_data();
    void windowInOneLanguage();
    void boxesInOneLanguage_data();
    void boxesInOneLanguage();
    void pluralForms_data();
    void pluralForms();
    void imageFaultsInOneLanguage_data();
    void imageFaultsInOneLanguage();

private:
    // Usable between init() and cleanup() only, as there is no work folder outside them.
    QString path(const QString& relative) const { return m_work->filePath(relative); }
    // Chooses the folder and the image, starts the build and waits for its box.
    ShownBox build(MainWindow& window, const QString& folder, const QString& image);

    std::unique_ptr<QTemporaryDir> m_work;
    // Holds the boxes in the order they were shown. build() waits for the list to grow and takes
    // the last one.
    std::unique_ptr<BoxRecorder> m_recorder;
};

void TestTranslations::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_recorder = std::make_unique<BoxRecorder>();
}

void TestTranslations::cleanup()
{
    m_recorder.reset();
    // An answer that no chooser asked for must not serve the next test. The one set in
    // windowTexts() also refers to a local variable that is gone by now.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, {});
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, {});
    m_work.reset();
}

// Goes through the same buttons as a user. Failures end the program with qFatal() because QVERIFY
// returns without a value, which a function with a result cannot do.
ShownBox TestTranslations::build(MainWindow& window, const QString& folder, const QString& image)
{
    FileChooser::setNextAnswer(FileChooser::Kind::Folder,
                               [folder](QFileDialog& dialog) { confirm(dialog, folder); });
    QTest::mouseClick(control<QPushButton>(window, "folderButton"), Qt::LeftButton);
    // The image is chosen and the build started only once the scan of the new folder is over.
    if (!WindowTestSupport::waitForFolderScan(window))
        qFatal("the folder scan did not end");
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile,
                               [image](QFileDialog& dialog) { confirm(dialog, image); });
    QTest::mouseClick(control<QPushButton>(window, "imageButton"), Qt::LeftButton);
    // Counted before the click, because a refusal may show its box while the click is still being
    // handled. With none before, the count is then already 1 and the wait ends at once; counted
    // afterwards, the wait would be for a second box.
    const qsizetype before = m_recorder->boxes.size();
    QTest::mouseClick(control<QPushButton>(window, "startButton"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return m_recorder->boxes.size() > before; }, 120'000))
        qFatal("the build showed no box");
    return m_recorder->boxes.last();
}

void TestTranslations::languageChoice_data()
{
    // The languages in order of preference, in the form that QLocale::uiLanguages() gives them.
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("chosen"); // empty: none, the texts as written

    QTest::newRow("French") << QStringList{"fr-FR", "fr-Latn-FR", "fr"} << "fr_FR";
    QTest::newRow("Canadian French keeps its territory") << QStringList{"fr-CA"} << "fr_CA";
    // An entry with a territory must be enough, as the bare language is not always in the list.
    QTest::newRow("British English, without a bare en")
        << QStringList{"en-GB", "en-Latn-GB"} << "en_GB";
    QTest::newRow("English") << QStringList{"en", "en-Latn-US", "en-US"} << "en_US";
    QTest::newRow("German") << QStringList{"de-DE", "de-Latn-DE", "de"} << "";
    // The German entries give nothing and are passed over. The first English one is the bare "en",
    // which QLocale completes to en_US.
    QTest::newRow("German, then English (LANGUAGE=de:en)")
        << QStringList{"de", "de-Latn-DE", "de-DE", "en", "en-Latn-US", "en-US"} << "en_US";
    QTest::newRow("Portuguese, then French") << QStringList{"pt-BR", "fr"} << "fr_FR";
    // Both languages have a catalogue here, so the order of the list decides, and the territory is
    // that of the entry taken.
    QTest::newRow("English before French") << QStringList{"en-IE", "fr-FR"} << "en_IE";
    QTest::newRow("C") << QStringList{"C"} << "";
    QTest::newRow("nothing") << QStringList{} << "";
}

void TestTranslations::languageChoice()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, chosen);

    const std::optional<QLocale> language = catalogueLanguage(uiLanguages);
    // No choice becomes an empty string, which is what the rows without a catalogue expect.
    QCOMPARE(language ? language->name() : QString(), chosen);
}

void TestTranslations::captionsFitAndDoNotOverlap_data()
{
    QTest::addColumn<QString>("language");

    QTest::newRow("as written") << "default";
    QTest::newRow("French") << "fr";
    QTest::newRow("English") << "en";
}

void TestTranslations::captionsFitAndDoNotOverlap()
{
    QFETCH(QString, language);

    // Made before the window, which then finds its texts translated, and destroyed after it, as
    // locals go in reverse order.
    const Translations texts(languageNamed(language));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QFontInfo tells the font really in use, not the one asked for. With a substitute, every
    // width measured below would be another one.
    QCOMPARE(QFontInfo(window.font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(window.font()).pixelSize(), 11);
    QCOMPARE(window.size(), QSize(510, 192));

    checkCaptionsFit(window);
}

void TestTranslations::controlsWhereTheyWereDrawn_data()
{
    // The name of each row is the object name of the control, by which the test finds it.
    QTest::addColumn<QRect>("drawn"); // where the form of fixed rectangles had it
    // Which edges move right when the style makes the choosers' buttons wider than drawn.
    QTest::addColumn<int>("withWiderButtons"); // LeftEdge, RightEdge

    // The right edge is 16 + 105 - 1 = 120. The line edit beside it starts at 128, which leaves 7
    // pixels between them.
    QTest::newRow("folderButton") << QRect(16, 8, 105, 33) << RightEdge;
    QTest::newRow("imageButton") << QRect(16, 48, 105, 33) << RightEdge;
    // Its right edge stays at 128 + 361 - 1 = 488, so a wider button makes it narrower.
    QTest::newRow("folderEdit") << QRect(128, 16, 361, 21) << LeftEdge;
    // Both edges move, so this caption is shifted and keeps its width.
    QTest::newRow("folderSizeCaption") << QRect(272, 40, 79, 13) << (LeftEdge | RightEdge);
    // Its right edge stays at 354 + 156 - 1 = 509, the last pixel column of the 510 wide window.
    QTest::newRow("folderSizeLabel") << QRect(354, 40, 156, 13) << LeftEdge;
    QTest::newRow("imageEdit") << QRect(128, 56, 361, 21) << LeftEdge;
    QTest::newRow("volumeLabelCaption") << QRect(16, 100, 105, 13) << 0;
    QTest::newRow("volumeLabelEdit") << QRect(128, 96, 177, 21) << 0;
    QTest::newRow("charsetCaption") << QRect(336, 100, 45, 13) << 0;
    // As drawn, the list's last column is 384 + 81 - 1 = 464, where the next button begins. The
    // layout cannot keep that shared column, which is one use of the pixel of tolerance.
    QTest::newRow("charsetCombo") << QRect(384, 96, 81, 21) << 0;
    QTest::newRow("charsetHelpButton") << QRect(464, 94, 25, 25) << 0;
    QTest::newRow("hideBuilderOutputCheck") << QRect(16, 128, 110, 17) << 0;
    QTest::newRow("startButton") << QRect(200, 144, 89, 25) << 0;
    QTest::newRow("makerLabel") << QRect(408, 144, 95, 13) << 0;
    QTest::newRow("translatorLabel") << QRect(389, 160, 93, 13) << 0;
    // Fills the foot of the window: 175 + 17 is its height of 192, and 510 its width.
    QTest::newRow("progressBar") << QRect(0, 175, 510, 17) << 0;
}

// With the French captions the layouts put each control where it was drawn, give or take a
// pixel on each edge (the charset list now ends where "?" begins). Where the style needs the
// choosers' buttons wider than drawn for their captions (Qt 6.11's does, by 4 px), their column
// takes its size hint and what lies right of it starts that much later.
void TestTranslations::controlsWhereTheyWereDrawn()
{
    QFETCH(QRect, drawn);
    QFETCH(int, withWiderButtons);

    const Translations texts(languageNamed(QStringLiteral("fr")));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int drawnButtonWidth = 105;
    // The 0 covers buttons that need no more than was drawn. The larger of the two hints counts,
    // as both buttons share a column: hints of 109 and 100 give 4.
    const int buttonsWider = std::max(
        {0, control<QPushButton>(window, "folderButton")->sizeHint().width() - drawnButtonWidth,
         control<QPushButton>(window, "imageButton")->sizeHint().width() - drawnButtonWidth});
    // From here on this variable hides the control() helper of the same name, so the helper has to
    // be called above.
    const QWidget* control = window.findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);
    // Moves the left edge alone, which changes the width too. With 4 pixels the folder's line edit
    // goes from 128 to 132, still ends at 488 and is 357 wide.
    if ((withWiderButtons & LeftEdge) != 0)
        drawn.setLeft(drawn.left() + buttonsWider);
    if ((withWiderButtons & RightEdge) != 0)
        drawn.setRight(drawn.right() + buttonsWider);
    const QRect placed = control->geometry();
    // Compares the edges, not the size, so each edge may be off by a pixel on its own.
    QVERIFY2(std::abs(placed.left() - drawn.left()) <= 1 &&
                 std::abs(placed.top() - drawn.top()) <= 1 &&
                 std::abs(placed.right() - drawn.right()) <= 1 &&
                 std::abs(placed.bottom() - drawn.bottom()) <= 1,
             qPrintable(QStringLiteral("placed at %1,%2 %3x%4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));
}

void TestTranslations::longerCaptionsGrowWithinTheWindow()
{
    // The measure to compare with. It is made and shown before the translator is installed, so it
    // has the captions as written.
    MainWindow asWritten;
    asWritten.show(); // its layout places the controls
    QVERIFY(QTest::qWaitForWindowExposed(&asWritten));
    LongerCaptions longer; // taken out of the application as it goes
    QCoreApplication::installTranslator(&longer);
    // Made after the translator was installed, to have the long captions, and destroyed before it.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* start = control<QPushButton>(window, "startButton");
    QCOMPARE(start->text(), QStringLiteral("Générer l'image ISO maintenant"));
    // The button keeps its top left corner, so all of its growth goes to the right.
    QCOMPARE(start->pos(), control<QPushButton>(asWritten, "startButton")->pos());
    QVERIFY(start->width() > control<QPushButton>(asWritten, "startButton")->width());
    auto* hide = control<QCheckBox>(window, "hideBuilderOutputCheck");
    QVERIFY(hide->width() > control<QCheckBox>(asWritten, "hideBuilderOutputCheck")->width());
    checkCaptionsFit(window);
    // The folder button grows, its line edit making room beside it.
    auto* folder = control<QPushButton>(window, "folderButton");
    QVERIFY(folder->width() > control<QPushButton>(asWritten, "folderButton")->width());
    // The gap of 7 pixels is the one of the drawn form: with a right edge of 120, the line edit is
    // at 120 + 1 + 7 = 128.
    QCOMPARE(control<QLineEdit>(window, "folderEdit")->x(), folder->geometry().right() + 1 + 7);
}

void TestTranslations::windowInOneLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("startCaption");

    // The window is written in French, so without a catalogue its caption is the same as with the
    // French one.
    QTest::newRow("as written") << "default"
                                << "Générer l'ISO";
    QTest::newRow("French") << "fr"
                            << "Générer l'ISO";
    QTest::newRow("English") << "en"
                             << "Generate ISO";
}

void TestTranslations::windowInOneLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, startCaption);

    const Translations texts(languageNamed(language));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(control<QPushButton>(window, "startButton")->text(), startCaption);

    // A copy of the texts, taken before the wait for the scan, so the checks below do not depend
    // on what the scan changes in the window.
    const QStringList shown = windowTexts(window);
    QVERIFY(WindowTestSupport::waitForFolderScan(window));
    for (const QString& text : shown)
        QVERIFY2(foreignIn(text, language).isEmpty(), qPrintable(foreignIn(text, language)));

    // Every text of the windows is shown as its language's catalogue has it, or as written.
    const bool asWritten = language == u"default";
    // Without a language, the French catalogue serves only as a list of the window's texts, and
    // each is expected as its source has it.
    for (const CatalogueEntry& entry : catalogue(asWritten ? u"fr"_s : language)) {
        if (entry.context != u"MainWindow" && entry.context != u"CharsetReferenceWindow")
            continue;
        // Shown only while a build runs or as it ends: the stop caption, the verification's
        // bar, the title of a window closed during the build, the success box's button.
        if (entry.source == u"Arrêter" || entry.source.startsWith(u"Vérification") ||
            entry.source.contains(u"se fermera") || entry.source == u"Ouvrir le dossier")
            continue;
        const QString expected = asWritten ? entry.source : entry.forms.value(0);
        // A match on the beginning is accepted only for a text that ends with "|| "; any other
        // must be equal, or a longer text could hide a missing one.
        const bool found = std::any_of(shown.begin(), shown.end(), [&](const QString& text) {
            // The window's title ends with the translator's address.
            return text == expected || (text.startsWith(expected) && expected.endsWith(u"|| "));
        });
        QVERIFY2(found, qPrintable(expected));
    }
}

void TestTranslations::boxesInOneLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("failure");

    // Numbers as each language writes them: "4,294,967,294" and "4 294 967 294".
    const QString englishLimit = QLocale(QLocale::English).toString(MaxGenisoimageFileBytes);
    const QString frenchLimit = QLocale(QLocale::French).toString(MaxGenisoimageFileBytes);
    // The messages are written in English, so these texts equal those of the English row, although
    // the window around them is French. The size is 5,000,000,000 / 1024³ = 4.657, shown as 4.66.
    QTest::newRow("as written")
        << "default"
        << "The image cannot be built:\n2 files are too large for the image builder genisoimage "
           "(over " +
               englishLimit +
               " bytes), and xorriso, which can store them, is not used for this build. Split them "
               "or move them out:\n    big1 (4.66 GiB)\n    big2 (4.66 GiB)"
        << "1 name differs in the Joliet tree (what Windows shows)."
        << "The folder \"<work>/gone\" does not exist.";
    // French puts a no-break space before a colon and inside its quotation marks. The boxes are
    // compared character by character, so a plain space there would fail.
    QTest::newRow("French")
        << "fr"
        << u"L'image ne peut pas être créée\u00a0:\n2 fichiers sont trop gros pour le générateur "
           u"d'images genisoimage "
           "(plus de "_s +
               frenchLimit +
               u" octets), et xorriso, qui peut les stocker, n'est pas utilisé pour cette "
               u"création. Découpez-les ou déplacez-les\u00a0:\n    big1 (4,66 Gio)\n"
               "    big2 (4,66 Gio)"_s
        << "1 nom diffère dans l'arborescence Joliet (ce qu'affiche Windows)."
        << u"Le dossier «\u00a0<work>/gone\u00a0» n'existe pas."_s;
    QTest::newRow("English")
        << "en"
        << "The image cannot be built:\n2 files are too large for the image builder genisoimage "
           "(over " +
               englishLimit +
               " bytes), and xorriso, which can store them, is not used for this build. Split them "
               "or move them out:\n    big1 (4.66 GiB)\n    big2 (4.66 GiB)"
        << "1 name differs in the Joliet tree (what Windows shows)."
        << "The folder \"<work>/gone\" does not exist.";
}

void TestTranslations::boxesInOneLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, refusal);
    QFETCH(QString, notes);
    QFETCH(QString, failure);

    // Without that builder the first of the three boxes could not come up, so the row is skipped
    // rather than failed.
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("the refusal of large files needs genisoimage, which this build does not embed");
    const Translations texts(languageNamed(language));
    MainWindow window;
    // xorriso would build the large files: the refusal is genisoimage's.
    window.setBuilder(BuilderKind::Genisoimage);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDir().mkpath(path("out"));

    // Over the limit of 4,294,967,294 bytes. Two such files are needed for the plural wording of
    // the refusal.
    makeSparseFile(path("large/big1"), 5'000'000'000);
    makeSparseFile(path("large/big2"), 5'000'000'000);
    const ShownBox refused = build(window, path("large"), path("out/large.iso"));
    QCOMPARE(refused.icon, QMessageBox::Critical);
    QCOMPARE(refused.text, refusal);

    // Joliet does not allow a colon in a name, so this file must be renamed there, which gives the
    // note about one name.
    writeFile(path("renamed/a:b"), "1");
    const ShownBox built = build(window, path("renamed"), path("out/renamed.iso"));
    QCOMPARE(built.icon, QMessageBox::Information);
    // Only the end is compared, as a last line of its own; the text before it is left open.
    QVERIFY2(built.text.endsWith(QLatin1Char('\n') + notes), qPrintable(built.text));

    // This folder was never created. There is no wait here, so the box must be recorded by the
    // time the call returns; otherwise the last one is still that of the build, and its icon fails
    // the check.
    openStartFolder(window, path("gone"));
    const ShownBox failed = m_recorder->boxes.last();
    QCOMPARE(failed.icon, QMessageBox::Critical);
    // The work folder's name is known only at run time, so the rows hold a mark that is replaced
    // here.
    QCOMPARE(failed.text, failure.replace(u"<work>"_s, m_work->path()));

    // One box for each of the three steps, so an additional one is noticed too.
    QCOMPARE(m_recorder->boxes.size(), 3);
    // The details are searched as well as the text, since a foreign phrase may come up in either.
    for (const ShownBox& box : std::as_const(m_recorder->boxes)) {
        for (const QString& text : {box.text, box.details})
            QVERIFY2(foreignIn(text, language).isEmpty(), qPrintable(foreignIn(text, language)));
    }
}

// Makes a row for each plural entry of the catalogues, so a new one is tested without a change
// here.
void TestTranslations::pluralForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QStringList>("forms"); // for 0, 1 and 2

    // French takes the singular for 0 and 1, English for 1 only; without a catalogue, the
    // English forms.
    const QList<std::pair<const char*, QList<int>>> rules = {
        {"fr", {0, 0, 1}}, {"en", {1, 0, 1}}, {"default", {1, 0, 1}}};
    for (const auto& [language, formOf] : rules) {
        // Without a language the English catalogue is read, as it has the forms expected then.
        const QString catalogueName = qstrcmp(language, "fr") == 0 ? u"fr"_s : u"en"_s;
        for (const CatalogueEntry& entry : catalogue(catalogueName)) {
            if (!entry.numerus)
                continue;
            QCOMPARE(entry.forms.size(), 2);
            QStringList forms;
            // Picks the form for each count and puts the number in. For English, 0 and 2 take the
            // second form and 1 the first; for French, 0 and 1 take the first and 2 the second.
            for (int n = 0; n <= 2; ++n)
                forms.append(
                    QString(entry.forms.at(formOf.at(n))).replace(u"%Ln"_s, QString::number(n)));
            QTest::addRow("%s: %s", language, qPrintable(entry.source))
                << QString::fromLatin1(language) << entry.context << entry.source << entry.comment
                << forms;
        }
    }
}

void TestTranslations::pluralForms()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, comment);
    QFETCH(QStringList, forms);

    const Translations texts(languageNamed(language));
    // The byte arrays are named so that they live through the loop, because translate() is given
    // bare pointers into them.
    const QByteArray contextBytes = context.toUtf8();
    const QByteArray sourceBytes = source.toUtf8();
    const QByteArray commentBytes = comment.toUtf8();
    for (int n = 0; n <= 2; ++n) {
        // An entry without a comment is looked up with a null pointer, as tr() does when it is
        // given none. The count selects the form and also replaces %Ln.
        QCOMPARE(QCoreApplication::translate(contextBytes.constData(), sourceBytes.constData(),
                                             comment.isEmpty() ? nullptr : commentBytes.constData(),
                                             n),
                 forms.at(n));
    }
}

void TestTranslations::imageFaultsInOneLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fault");

    // Used for two rows, as the messages are in English both as written and with the English
    // catalogue.
    const QString english = QStringLiteral(
        "Cannot read the image: not an ISO 9660 image: no volume descriptor at sector 16");
    QTest::newRow("as written") << "default" << english;
    QTest::newRow("French") << "fr"
                            << u"Impossible de lire l'image\u00a0: pas une image ISO 9660\u00a0: "
                               "aucun descripteur de volume au secteur 16"_s;
    QTest::newRow("English") << "en" << english;
}

// What the image reader finds wrong with an image reaches the failure box's details in the
// language of the rest of the box.
void TestTranslations::imageFaultsInOneLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, fault);

    const Translations texts(languageNamed(language));
    writeFile(path("folder/a.txt"), "a");
    // ISO 9660 has its volume descriptors from sector 16 on, at byte 16 * 2048 = 32,768. With 40
    // sectors the file reaches past that place but has only zeros there, so the fault is the
    // missing descriptor and not a file that is too short.
    writeFile(path("image.iso"), QByteArray(40 * 2048, '\0'));
    const ImageVerifier::Report report = verifyImage(path("image.iso"), path("folder"));
    QVERIFY(!report.ok);
    // The fault must be the only entry: an image that cannot be read is not also compared with the
    // folder.
    QCOMPARE(report.differences, QStringList{fault});
    QVERIFY2(foreignIn(fault, language).isEmpty(), qPrintable(foreignIn(fault, language)));
}

// Windows are shown here, so the tests need the main function that creates a full application
// object.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
