#include "builder/BuilderReport.h"
#include "builders/BuilderOutput.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "builders/LineSplitter.h"
#include "builders/genisoimage/GenisoimageOutput.h"
#include "builders/xorriso/XorrisoOutput.h"

#include <QFile>
#include <QTest>

namespace {

// Where tests/data/builder-output/record.sh ran the builder and made its fixtures.
const QString RecordedPayload = QStringLiteral("/tmp/tavrenix-Ab12Cd");
// The expected messages are built from these two paths, which stand literally in the transcripts.
// If the transcripts are recorded in other places, both constants have to change with them.
const QString RecordedFixtures = QStringLiteral("/tmp/tavrenix-recording");

// The name may hold a subfolder, as in "xorriso-1.5.6/xorriso-links.txt".
QByteArray transcript(const QString& name)
{
    QFile file(QStringLiteral(":/builder-output/") + name);
    // Stops the whole program. An empty result would let the rows that expect no messages and no
    // progress pass without having read anything.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("transcript %s is missing", qPrintable(name));
    return file.readAll();
}

// A QDateTime made from a date and a time alone is in local time, which is how the builders'
// estimates are to be read.
QDateTime localTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// genisoimage's warnings and errors in the output, without the payload directory; given the
// folder it walked, without the reports of the entries it skipped.
QStringList genisoimageMessages(const QByteArray& output, const QString& payloadDirectory = {},
                                const QString& folder = {})
{
    // Worked out once for all lines. With the default empty folder, no report counts as a skipped
    // entry, so the "not readable" lines come back as messages.
    const QByteArray folderPrefix = builderFolderPrefix(folder);
    QStringList messages;
    for (const QByteArray& line : LineSplitter::split(output)) {
        // Progress lines, skipped entries, totals and short-name reports are classified as other
        // kinds and drop out here. The payload directory is removed only after the line has been
        // classified from its raw bytes.
        if (classifyGenisoimageLine(line, folderPrefix).kind == BuilderLine::Kind::Message)
            messages.append(
                withoutPayloadDirectory(QString::fromLocal8Bit(line), payloadDirectory));
    }
    return messages;
}

// The entries of the folder that genisoimage reported as unreadable, in the order it met them.
QList<SkippedEntry> genisoimageSkippedEntries(const QByteArray& output, const QString& folder)
{
    const QByteArray folderPrefix = builderFolderPrefix(folder);
    QList<SkippedEntry> entries;
    for (const QByteArray& line : LineSplitter::split(output)) {
        // Not const, so that the entry can be moved out of it below. The skipped member is read
        // only after the kind says that it is filled.
        BuilderLine classified = classifyGenisoimageLine(line, folderPrefix);
        if (classified.kind == BuilderLine::Kind::Skipped)
            entries.append(std::move(classified.skipped));
    }
    return entries;
}

// Turns each entry into one line of text, so that a failed comparison prints something readable. A
// folder gives "locked/ Permission denied", a file "secret.txt Permission denied".
QStringList described(const QList<SkippedEntry>& entries)
{
    QStringList lines;
    for (const SkippedEntry& entry : entries)
        lines.append(entry.path + (entry.isFolder ? "/ " : " ") + entry.reason);
    return lines;
}

// The three colliding names of joliet-collision.txt: 103 shared characters, then a, b or c.
QString collidingPath(char tail)
{
    // The whole name has 103 + 1 + 9 = 113 characters. Joliet names end at 103 even with
    // -joliet-long, so the letter that tells the three apart is the first one cut off.
    return RecordedFixtures + "/collision/" + QString(103, u'n') + QLatin1Char(tail) + "-tail.txt";
}

} // namespace

// Both types are used as table columns, and Qt's meta-type system has to know them for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(BuilderKind)
Q_DECLARE_METATYPE(std::optional<RoomShortfall>)

class TestBuilderOutput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: parsePercent_data fills the table for parsePercent. A data
    // slot without its partner, or with a differing name, would leave the test without rows.
    void parsePercent_data();
    void parsePercent();
    void estimatedFinish_data();
    void estimatedFinish();
    void xorrisoEstimatedFinish_data();
    void xorrisoEstimatedFinish();
    void transcriptProgress_data();
    void transcriptProgress();
    void messages_data();
    void messages();
    void quotedCut_data();
    void quotedCut();
    void payloadDirectoryRemoval_data();
    void payloadDirectoryRemoval();
    void skipped_data();
    void skipped();
    void eachBuilderReport_data();
    void eachBuilderReport();
    void damagedImage_data();
    void damagedImage();
    void caughtStopSignal_data();
    void caughtStopSignal();
    void printedBlocks_data();
    void printedBlocks();
    void shortNames_data();
    void shortNames();
    void outputRoom_data();
    void outputRoom();
};

void TestBuilderOutput::parsePercent_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected"); // -1: no percentage

    // Lines as genisoimage writes them.
    const QByteArray finish = " done, estimate finish Mon Dec 14 07:28:13 2026";
    // The expected value is the whole part, so 0.52 gives 0. That is a valid percentage and has to
    // stay distinct from "none", hence -1 as the marker.
    QTest::newRow("below one") << "  0.52%" + finish << 0;
    QTest::newRow("one digit") << "  9.52%" + finish << 9;
    QTest::newRow("one exactly") << "  1.00%" + finish << 1;
    QTest::newRow("two digits") << " 19.52%" + finish << 19;
    QTest::newRow("repeated digit") << " 11.11%" + finish << 11;
    QTest::newRow("digit order") << " 21.12%" + finish << 21;
    // 99.99 stays 99, so that 100 is reached only by a line that says 100.00%.
    QTest::newRow("cut, not rounded") << " 99.99%" + finish << 99;
    QTest::newRow("hundred") << "100.00%" + finish << 100;
    QTest::newRow("captured") << " 40.42%" + finish << 40;
    // The estimate is optional for the percentage: "done" after the number is enough.
    QTest::newRow("without an estimate") << QByteArray(" 40.42% done") << 40;

    QTest::newRow("total") << QByteArray("Total translation table size: 0") << -1;
    QTest::newRow("extents") << QByteArray("12392 extents written (24 MB)") << -1;
    QTest::newRow("brk") << QByteArray("Max brk space used 0") << -1;
    QTest::newRow("warning")
        << QByteArray("genisoimage: Permission denied. File a is not readable - ignoring") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    // From here on the lines are near misses. In the accepted rows the number fills six characters
    // before the percent sign, padded with blanks, as in "  0.52", " 19.52" and "100.00". A line
    // that arrived in pieces does not have this form and must not yield a wrong number.
    QTest::newRow("tail of a line") << ".52%" + finish << -1;
    QTest::newRow("head of a line") << QByteArray(" 19.5") << -1;
    QTest::newRow("letters for digits") << QByteArray(" 1a.bc% done") << -1;
    QTest::newRow("one decimal") << QByteArray(" 19.5% done") << -1;
    QTest::newRow("no done") << QByteArray(" 19.52% finished") << -1;
    // It has the right width and two decimals, so only a check of the range can refuse it.
    QTest::newRow("over a hundred") << QByteArray("101.00% done") << -1;
    QTest::newRow("four digits") << QByteArray("1000.00% done") << -1;
    QTest::newRow("sign") << QByteArray(" -1.00% done") << -1;
    // The length is given because the constructor would otherwise stop at the zero byte and the
    // row would test just " 19". The 13 counts the zero as one character.
    QTest::newRow("zero byte") << QByteArray(" 19\0.52% done", 13) << -1;
}

void TestBuilderOutput::parsePercent()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);

    // The marker -1 cannot hide a real result, since a line with a minus sign is itself expected
    // to give none.
    QCOMPARE(::parseGenisoimagePercent(line).value_or(-1), expected);
}

void TestBuilderOutput::estimatedFinish_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QDateTime>("expected"); // invalid: no estimate

    // The percentage is the same in most rows, so that only the text after "estimate finish "
    // decides the result.
    const QByteArray head = " 16.21% done, estimate finish ";
    QTest::newRow("two-digit day")
        << head + "Mon Dec 14 10:58:25 2026" << localTime(2026, 12, 14, 10, 58, 25);
    // The date has the form of C's ctime: a day below 10 is padded with a blank, so there are two
    // blanks between "Jan" and "2".
    QTest::newRow("one-digit day, space-padded")
        << head + "Fri Jan  2 00:00:00 2026" << localTime(2026, 1, 2, 0, 0, 0);
    QTest::newRow("leap day") << head + "Thu Feb 29 23:59:59 2024"
                              << localTime(2024, 2, 29, 23, 59, 59);
    QTest::newRow("hundred percent") << QByteArray("100.00% done, estimate finish Sun Mar 31 "
                                                   "12:30:00 2030")
                                     << localTime(2030, 3, 31, 12, 30, 0);

    // A default-constructed QDateTime is invalid, which the test reads as "no estimate expected".
    const QDateTime none;
    QTest::newRow("no estimate") << QByteArray(" 16.21% done") << none;
    // The words and the date are well formed, but no percentage opens the line, so the date must
    // not be taken.
    QTest::newRow("not a progress line")
        << QByteArray("Total directory bytes: estimate finish Mon Dec 14 10:58:25 2026") << none;
    QTest::newRow("other words") << QByteArray(" 16.21% done, finish Mon Dec 14 10:58:25 2026")
                                 << none;
    QTest::newRow("empty date") << head << none;
    QTest::newRow("cut short") << head + "Mon Dec 14 10:58" << none;
    // The names have to match letter for letter, in English and in this case, whatever language
    // the test runs in.
    QTest::newRow("lower-case names") << head + "mon dec 14 10:58:25 2026" << none;
    QTest::newRow("upper-case names") << head + "MON DEC 14 10:58:25 2026" << none;
    // The literal is split after \xA9 because the c of "Déc" is a hex digit and would be drawn
    // into the escape.
    QTest::newRow("French names") << head + "Lun D\xC3\xA9"
                                            "c 14 10:58:25 2026"
                                  << none;
    QTest::newRow("full names") << head + "Monday December 14 10:58:25 2026" << none;
    QTest::newRow("names swapped") << head + "Dec Mon 14 10:58:25 2026" << none;
    // 14 December 2026 is a Monday. The weekday is checked against the date and not merely skipped
    // over.
    QTest::newRow("wrong weekday") << head + "Tue Dec 14 10:58:25 2026" << none;
    // A parser that let the day run over would read 2 March 2026, which is a Monday as the row
    // says, so the weekday check alone would not catch it. The next row works alike: 29 February
    // 2026 would become 1 March, a Sunday.
    QTest::newRow("day 30 of February") << head + "Mon Feb 30 10:58:25 2026" << none;
    QTest::newRow("February 29 of a common year") << head + "Sun Feb 29 12:00:00 2026" << none;
    QTest::newRow("day zero") << head + "Sun Nov  0 12:00:00 2026" << none;
    // Refused for genisoimage, although the same form is the right one for xorriso below. The two
    // builders' rules must not be merged.
    QTest::newRow("zero-padded day") << head + "Fri Jan 02 00:00:00 2026" << none;
    QTest::newRow("unpadded day") << head + "Fri Jan 2 00:00:00 2026" << none;
    QTest::newRow("day padded twice") << head + "Mon Dec  14 10:58:25 2026" << none;
    QTest::newRow("negative day") << head + "Mon Dec -1 10:58:25 2026" << none;
    // Each of the next three rows puts one field just past its highest value, 23, 59 and 59.
    QTest::newRow("hour 24") << head + "Mon Dec 14 24:00:00 2026" << none;
    QTest::newRow("minute 60") << head + "Mon Dec 14 10:60:25 2026" << none;
    QTest::newRow("second 60") << head + "Mon Dec 14 10:58:60 2026" << none;
    QTest::newRow("one-digit hour") << head + "Mon Dec 14 9:58:25 2026" << none;
    QTest::newRow("space-padded hour") << head + "Mon Dec 14  9:58:25 2026" << none;
    // The second character of the hour is a capital letter O, not a zero.
    QTest::newRow("letter in the time") << head + "Mon Dec 14 1O:58:25 2026" << none;
    QTest::newRow("two-digit year") << head + "Mon Dec 14 10:58:25 26" << none;
    QTest::newRow("zero-padded year") << head + "Mon Dec 14 10:58:25 0026" << none;
    QTest::newRow("five-digit year") << head + "Mon Dec 14 10:58:25 20260" << none;
    // The date has to end the line. In this row and the next, one character too many is enough to
    // refuse it, so a line must come without its line break.
    QTest::newRow("trailing blank") << head + "Mon Dec 14 10:58:25 2026 " << none;
    QTest::newRow("line break kept") << head + "Mon Dec 14 10:58:25 2026\n" << none;
    QTest::newRow("tab for a blank") << head + "Mon\tDec 14 10:58:25 2026" << none;
    // The date has 24 characters; the length 25 adds the zero byte, which a plain literal would
    // lose.
    QTest::newRow("zero byte") << head + QByteArray("Mon Dec 14 10:58:25 2026\0", 25) << none;
}

void TestBuilderOutput::estimatedFinish()
{
    QFETCH(QByteArray, line);
    QFETCH(QDateTime, expected);

    const std::optional<QDateTime> finish = parseGenisoimageEstimatedFinish(line);
    // Presence is compared first. When the two disagree the function returns here, so the value
    // below is compared only if one was both found and expected.
    QCOMPARE(finish.has_value(), expected.isValid());
    if (finish) {
        QCOMPARE(*finish, expected);
        // Two QDateTime values are equal when they name the same instant, even in different time
        // specifications. This line makes sure that the result is local time and not, say, the
        // same moment in UTC.
        QCOMPARE(finish->timeSpec(), Qt::LocalTime);
    }
}

// xorriso writes the day below 10 with a zero where genisoimage writes a blank.
void TestBuilderOutput::xorrisoEstimatedFinish_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QDateTime>("expected"); // invalid: no estimate

    // xorriso puts its own name and "UPDATE" before the percentage, so its progress lines need
    // other rules than genisoimage's.
    const QByteArray head = "xorriso : UPDATE :  53.72% done, estimate finish ";
    QTest::newRow("two-digit day")
        << head + "Tue Dec 15 05:28:41 2026" << localTime(2026, 12, 15, 5, 28, 41);
    QTest::newRow("one-digit day, zero-padded")
        << head + "Sat Jan 02 19:31:43 2027" << localTime(2027, 1, 2, 19, 31, 43);
    const QDateTime none;
    // The line is still progress: the test requires that kind for each row, and only the finish
    // time is missing.
    QTest::newRow("no estimate") << QByteArray("xorriso : UPDATE :  4.13% done") << none;
    // This is genisoimage's form, refused here just as the zero-padded day is refused there.
    QTest::newRow("one-digit day, space-padded") << head + "Sat Jan  2 19:31:43 2027" << none;
    QTest::newRow("unpadded day") << head + "Sat Jan 2 19:31:43 2027" << none;
    QTest::newRow("day zero") << head + "Sat Jan 00 19:31:43 2027" << none;
    // 2 January 2027 is a Saturday.
    QTest::newRow("wrong weekday") << head + "Sun Jan 02 19:31:43 2027" << none;
}

void TestBuilderOutput::xorrisoEstimatedFinish()
{
    QFETCH(QByteArray, line);
    QFETCH(QDateTime, expected);

    const BuilderLine read = classifyXorrisoLine(line);
    // Holds for the rows with a malformed date too. A date that cannot be read costs the estimate,
    // never the progress.
    QCOMPARE(read.kind, BuilderLine::Kind::Progress);
    QCOMPARE(read.estimatedFinish.has_value(), expected.isValid());
    if (read.estimatedFinish)
        QCOMPARE(*read.estimatedFinish, expected);
}

void TestBuilderOutput::transcriptProgress_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QDateTime>("finish"); // the same on every line of these short runs

    // The recorded run succeeded although its last progress line says 97, so nothing may wait for
    // 100 to call a build finished.
    QTest::newRow("success") << "success.txt" << QList<int>{16, 32, 48, 64, 80, 97}
                             << localTime(2026, 12, 14, 10, 58, 25);
    // The percentages stop at 32, where the write failed.
    QTest::newRow("disk full") << "disk-full.txt" << QList<int>{16, 32}
                               << localTime(2026, 12, 14, 10, 58, 26);
    // Transcripts without a single progress line. They show that no total, warning or error is
    // mistaken for one; the invalid finish time is never compared, since the loop finds no
    // percentage.
    for (const char* file :
         {"skipped.txt", "file-too-large.txt", "charset.txt", "joliet-collision.txt",
          "unknown-charset.txt", "loader-error.txt", "short-names.txt"})
        QTest::newRow(file) << QString::fromLatin1(file) << QList<int>{} << QDateTime();
}

void TestBuilderOutput::transcriptProgress()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, positions);
    QFETCH(QDateTime, finish);

    QList<int> seen;
    for (const QByteArray& line : LineSplitter::split(transcript(file))) {
        const std::optional<int> percent = ::parseGenisoimagePercent(line);
        const std::optional<QDateTime> estimate = parseGenisoimageEstimatedFinish(line);
        // Every progress line of the builder carries its estimate, and only those do.
        QCOMPARE(estimate.has_value(), percent.has_value());
        // The comparison above returns from the test on a mismatch, so the estimate holds a value
        // whenever the percentage does.
        if (percent) {
            seen.append(*percent);
            QCOMPARE(*estimate, finish);
        }
    }
    // Comparing the whole list also catches a progress line that was missed or read twice, which
    // the checks inside the loop cannot see.
    QCOMPARE(seen, positions);
}

void TestBuilderOutput::messages_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");

    // The totals that genisoimage prints at the end are no messages either, so a successful run
    // has nothing to quote.
    QTest::newRow("success: progress and totals only")
        << transcript("success.txt") << RecordedPayload << RecordedFixtures + "/success"
        << QStringList{};
    // The progress lines before the error are dropped and the error itself stays.
    QTest::newRow("disk full after progress")
        << transcript("disk-full.txt") << RecordedPayload << QString()
        << QStringList{"genisoimage: No space left on device. cannot fwrite 32768*1"};
    // These lines do not begin with the builder's name. A message is recognised by not being any
    // other known kind, not by its prefix.
    QTest::newRow("file too large")
        << transcript("file-too-large.txt") << RecordedPayload << QString()
        << QStringList{"File " + RecordedFixtures + "/huge/sparse.bin is larger than 4GiB-1.",
                       "-allow-limited-size was not specified. There is no way do represent "
                       "this file size. Aborting."};
    // The transcript holds a byte that cannot be decoded. It becomes U+FFFD, so the user still
    // sees which name is meant and where the odd character stands.
    QTest::newRow("name not in the charset: bytes shown, not dropped")
        << transcript("charset.txt") << RecordedPayload << QString()
        << QStringList{"Incorrectly encoded string (caf\uFFFD.txt) encountered.",
                       "Possibly creating an invalid Joliet extension. Aborting."};
    const QString nameStart = QString(103, u'n');
    // Each pair is reported once, the later name first: b with a, c with a, c with b. With the
    // closing hint that makes four messages.
    QTest::newRow("Joliet collision")
        << transcript("joliet-collision.txt") << RecordedPayload << QString()
        << QStringList{"genisoimage: Error: " + collidingPath('b') + " and " + collidingPath('a') +
                           " have the same Joliet name",
                       "genisoimage: Error: " + collidingPath('c') + " and " + collidingPath('a') +
                           " have the same Joliet name",
                       "genisoimage: Error: " + collidingPath('c') + " and " + collidingPath('b') +
                           " have the same Joliet name",
                       "Joliet tree sort failed. The -joliet-long switch may help you."};
    // The directory is taken out in both places, before mkisofs and before the library, so its
    // temporary name does not reach the user.
    QTest::newRow("loader error: payload directory removed")
        << transcript("loader-error.txt") << RecordedPayload << QString()
        << QStringList{"mkisofs: error while loading shared libraries: libmagic.so.1: cannot "
                       "read file data"};
    QTest::newRow("loader error: nothing removed without a payload directory")
        << transcript("loader-error.txt") << QString() << QString()
        << QStringList{RecordedPayload + "/mkisofs: error while loading shared libraries: " +
                       RecordedPayload + "/libmagic.so.1: cannot read file data"};

    const QString skippedFolder = RecordedFixtures + "/skipped";
    const QString denied = "genisoimage: Permission denied. ";
    // Serves as the reference for the next two rows: without a folder, all seven reports are plain
    // messages. The lines for "." and ".." come from the same directory as f.txt, which can be
    // listed but not entered.
    QTest::newRow("skipped entries kept without the folder")
        << transcript("skipped.txt") << RecordedPayload << QString()
        << QStringList{
               denied + "File " + skippedFolder + "/été privé.txt is not readable - ignoring",
               denied + "Non-existent or inaccessible: " + skippedFolder + "/listed only/f.txt",
               denied + "Non-existent or inaccessible: " + skippedFolder + "/listed only/.",
               denied + "Non-existent or inaccessible: " + skippedFolder + "/listed only/..",
               denied + "Unable to open directory " + skippedFolder + "/locked",
               denied + "File " + skippedFolder + "/sub/hidden.txt is not readable - ignoring",
               denied + "File " + skippedFolder + "/secret.txt is not readable - ignoring"};
    // All seven lines vanish from the messages, including those for "." and "..", which do not
    // appear as skipped entries either.
    QTest::newRow("skipped entries left out with the folder")
        << transcript("skipped.txt") << RecordedPayload << skippedFolder << QStringList{};
    // With the subfolder given, just sub/hidden.txt counts as skipped. The other six reports lie
    // outside it and stay, followed by the error of the second transcript.
    QTest::newRow("only the folder's entries are left out")
        << transcript("skipped.txt") + transcript("disk-full.txt") << RecordedPayload
        << skippedFolder + "/sub"
        << QStringList{
               denied + "File " + skippedFolder + "/été privé.txt is not readable - ignoring",
               denied + "Non-existent or inaccessible: " + skippedFolder + "/listed only/f.txt",
               denied + "Non-existent or inaccessible: " + skippedFolder + "/listed only/.",
               denied + "Non-existent or inaccessible: " + skippedFolder + "/listed only/..",
               denied + "Unable to open directory " + skippedFolder + "/locked",
               denied + "File " + skippedFolder + "/secret.txt is not readable - ignoring",
               "genisoimage: No space left on device. cannot fwrite 32768*1"};
    QTest::newRow("short ISO 9660 names are no messages")
        << transcript("short-names.txt") << RecordedPayload << RecordedFixtures + "/short-names"
        << QStringList{};
    // A lone CR ends a line just as LF does. The text splits into blank lines, "first", " 50.00%
    // done" and "second"; blanks and progress go, and "second" counts although no line end follows
    // it.
    QTest::newRow("blank lines and CR line ends")
        << QByteArray("\r\n  \nfirst\r 50.00% done\rsecond") << QString() << QString()
        << QStringList{"first", "second"};
}

void TestBuilderOutput::messages()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, payload);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);

    QCOMPARE(genisoimageMessages(output, payload, folder), expected);
}

void TestBuilderOutput::quotedCut_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("quoted");

    // Eight is the largest number of messages that is quoted whole.
    const QStringList eight = {"1", "2", "3", "4", "5", "6", "7", "8"};
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("eight: all") << eight << "1\n2\n3\n4\n5\n6\n7\n8";
    // The mark takes the place of just one message here: 1 to 4, the mark, then 6 to 9, so only
    // "5" is lost. The rule stays the same for longer lists.
    QTest::newRow("nine: first and last four")
        << eight + QStringList{"9"} << QString("1\n2\n3\n4\n…\n6\n7\n8\n9");

    // Neither a payload directory nor a folder is given, so the lines stand as the builder wrote
    // them. Four are below the limit, and the list comes back joined and uncut.
    const QStringList collision = genisoimageMessages(transcript("joliet-collision.txt"));
    QTest::newRow("Joliet collision: all four") << collision << collision.join('\n');
    // The first four lines keep the error and the start of the list of charsets; the last four
    // keep its last name and the three lines of advice. What is cut is the long middle of the
    // list.
    QTest::newRow("unknown charset: its list cut")
        << genisoimageMessages(transcript("unknown-charset.txt"))
        << QString("Unknown charset\nKnown charsets are:\ncp10081\ncp10079\n…\niso8859-1\n"
                   "Additional input charsets are available for Joliet through the iconv "
                   "support.\n"
                   "Run \"iconv -l\" to display them. Iconv charsets cannot be used with HFS, "
                   "Apple\n"
                   "extension, ISO9660 version 2 or Rock Ridge.");
}

void TestBuilderOutput::quotedCut()
{
    QFETCH(QStringList, messages);
    QFETCH(QString, quoted);

    QCOMPARE(quotedMessages(messages), quoted);
}

void TestBuilderOutput::payloadDirectoryRemoval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("expected");

    // The text is passed whole and not by lines, so its final line break has to survive the
    // removal.
    QTest::newRow("every path through it")
        << QString::fromLocal8Bit(transcript("loader-error.txt")) << RecordedPayload
        << "mkisofs: error while loading shared libraries: libmagic.so.1: cannot read file "
           "data\n";
    QTest::newRow("execve error") << "execve: " + RecordedPayload + "/mkisofs: Permission denied"
                                  << RecordedPayload << "execve: mkisofs: Permission denied";
    // Only the directory followed by a slash is removed. The first path goes on with "2" and the
    // second ends without a slash, so both stay.
    QTest::newRow("a directory whose name starts alike")
        << RecordedPayload + "2/mkisofs " + RecordedPayload << RecordedPayload
        << RecordedPayload + "2/mkisofs " + RecordedPayload;
    // Without this case, an empty directory plus a slash would match each slash, and /a/b would
    // shrink to ab.
    QTest::newRow("no payload directory: slashes stay") << "/a/b" << QString() << "/a/b";
}

void TestBuilderOutput::payloadDirectoryRemoval()
{
    QFETCH(QString, text);
    QFETCH(QString, payload);
    QFETCH(QString, expected);

    QCOMPARE(withoutPayloadDirectory(text, payload), expected);
}

void TestBuilderOutput::skipped_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("entries"); // path, "/" for a folder, then the reason

    const QString skippedFolder = RecordedFixtures + "/skipped";
    // The order is that of the transcript, not of the alphabet. "listed only" yields one entry,
    // f.txt: the reports on its "." and ".." name no entry of their own.
    const QStringList recorded = {
        "été privé.txt Permission denied", "listed only/f.txt Permission denied",
        "locked/ Permission denied",       "sub/hidden.txt Permission denied",
        "secret.txt Permission denied",
    };
    QTest::newRow("recorded") << transcript("skipped.txt") << skippedFolder << recorded;
    // A folder with or without its final slash has to give the same relative paths, without a
    // slash left at their start.
    QTest::newRow("folder given with a slash")
        << transcript("skipped.txt") << skippedFolder + "/" << recorded;
    // /skip is the beginning of /skipped as text only. The separator after the folder's name has
    // to be part of the comparison.
    QTest::newRow("a folder whose name starts alike")
        << transcript("skipped.txt") << RecordedFixtures + "/skip" << QStringList{};
    QTest::newRow("a subfolder") << transcript("skipped.txt") << skippedFolder + "/sub"
                                 << QStringList{"hidden.txt Permission denied"};
    for (const char* file : {"success.txt", "joliet-collision.txt", "file-too-large.txt"}) {
        // The part of the file name before the first dot serves as the folder: "success.txt" gives
        // the folder "success". None of the three transcripts reports a skipped entry.
        QTest::newRow(file) << transcript(QString::fromLatin1(file))
                            << RecordedFixtures + "/" + QString::fromLatin1(file).section('.', 0, 0)
                            << QStringList{};
    }

    // After the prefix /data/top/ nothing is left of the path. The entry is then named ".", and
    // the slash in "./" comes from its being a folder.
    QTest::newRow("the folder itself")
        << QByteArray("genisoimage: Permission denied. Unable to open directory /data/top/\n")
        << "/data/top" << QStringList{"./ Permission denied"};
    // The root is handed to the builder as //, so its reports hold a double slash, and both have
    // to go to leave etc/shadow. The reason is whatever the system said, not only "Permission
    // denied".
    QTest::newRow("the root folder")
        << QByteArray("genisoimage: Input/output error. File //etc/shadow is not readable - "
                      "ignoring\n")
        << "/" << QStringList{"etc/shadow Input/output error"};
    // The file's name holds both the message's ending and its word "File". The path therefore runs
    // from the first "File " to the last " is not readable - ignoring", and the expected name
    // keeps the inner copy.
    QTest::newRow("a name with the words of the message")
        << QByteArray("genisoimage: Permission denied. File /data/a. File /data/b is not readable"
                      " - ignoring is not readable - ignoring")
        << "/data" << QStringList{"a. File /data/b is not readable - ignoring Permission denied"};
    // The first line lacks the builder's name at its start, the second the words " - ignoring" at
    // its end. Either is enough to refuse the line.
    QTest::newRow("not the builder's message")
        << QByteArray("warning: Permission denied. File /data/a is not readable - ignoring\n"
                      "genisoimage: Permission denied. File /data/a is not readable\n")
        << "/data" << QStringList{};
}

void TestBuilderOutput::skipped()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, folder);
    QFETCH(QStringList, entries);

    QCOMPARE(described(genisoimageSkippedEntries(output, folder)), entries);
}

// Each builder's transcripts read as the job reads them, line by line: the progress, the
// messages a box quotes (without the payload directory) and the entries it left out.
void TestBuilderOutput::eachBuilderReport_data()
{
    // Skipped entries have no column, since eachBuilderReport expects none for any row.
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("messages");

    using enum BuilderKind;
    // The same percentages as in transcriptProgress, this time through the report and not the
    // parser alone.
    QTest::newRow("genisoimage, success")
        << Genisoimage << "success.txt" << QList<int>{16, 32, 48, 64, 80, 97} << QStringList{};
    QTest::newRow("genisoimage, file of 4 GiB")
        << Genisoimage << "file-too-large.txt" << QList<int>{}
        << QStringList{"File " + RecordedFixtures + "/huge/sparse.bin is larger than 4GiB-1.",
                       "-allow-limited-size was not specified. There is no way do represent "
                       "this file size. Aborting."};
    // Its banner, notes, the state of its "drive", the files added, the warning on a lowercase
    // label and the closing lines are noise; the progress lines have no estimate this short.
    QTest::newRow("xorriso, success")
        << Xorriso << "xorriso-success.txt" << QList<int>{1, 6, 21, 36, 48, 53, 55, 67, 85}
        << QStringList{};
    // A warning for each link kept out of the Joliet tree: the box says it once for all.
    QTest::newRow("xorriso, links")
        << Xorriso << "xorriso-links.txt" << QList<int>{} << QStringList{};
    // It fails on an entry it cannot read, where genisoimage leaves it out.
    QTest::newRow("xorriso, unreadable file")
        << Xorriso << "xorriso-unreadable.txt" << QList<int>{}
        << QStringList{"libisofs: FAILURE : Access to file is not allowed",
                       "xorriso : FAILURE : Grafting failed:  '/été privé.txt' = '" +
                           RecordedFixtures + "/skipped/été privé.txt'",
                       "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'"};
    // The sweep's transcripts (tests/data/xorriso-sweep): what the failure box quotes.
    QTest::newRow("xorriso, a crash after the image was written: a failure all the same")
        << Xorriso << "xorriso-crash-after-success.txt" << QList<int>{}
        << QStringList{"UNIX-SIGNAL:  SIGSEGV  errno= 0",
                       "xorriso : ABORT : Trying to shut down drive and library",
                       "xorriso : ABORT : Wait the normal burning time before any kill -9",
                       "xorriso : ABORT : Program done. Even if you do not see a shell prompt."};
    // xorriso refuses before it writes, so there is no progress line. The "s" after each figure is
    // part of its words and is quoted with them.
    QTest::newRow("xorriso, disk full before writing")
        << Xorriso << "xorriso-disk-full.txt" << QList<int>{}
        << QStringList{"xorriso : FAILURE : Image size 30904s exceeds free space on media 10240s",
                       "libisofs: MISHAP : Image write cancelled"};
    // One progress line came before the write failed, and all five error lines are kept in their
    // order. The third-party reason, "No space left on device", stands inside the second.
    QTest::newRow("xorriso, disk full while writing: the system's words quoted")
        << Xorriso << "xorriso-disk-full-during.txt" << QList<int>{3}
        << QStringList{
               "libisofs: MISHAP : Image write cancelled",
               "libburn : SORRY : Cannot write desired amount of 32768 bytes. write(2) returned "
               "-1. : No space left on device",
               "libburn : FATAL : Burn run failed",
               "xorriso : FATAL : -abort_on 'FAILURE' encountered 'FATAL' during image writing",
               "xorriso : FAILURE : libburn indicates failure with writing."};
    // One byte over the limit: 33 against 32.
    QTest::newRow("xorriso, label over 32 bytes")
        << Xorriso << "xorriso-label-too-long.txt" << QList<int>{}
        << QStringList{"xorriso : FAILURE : -volid: Text too long (33 > 32)",
                       "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'"};
    QTest::newRow("xorriso, link target piece of 256 bytes, refused")
        << Xorriso << "xorriso-link-piece.txt" << QList<int>{}
        << QStringList{"libisofs: FAILURE : Rock Ridge leaf name too long: '/link'",
                       "xorriso : FAILURE : Grafting failed:  '/link' = '" + RecordedFixtures +
                           "/xlxxxxxxxxxxxxxx/link'",
                       "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'"};
    // The first message comes from the C library and bears no builder's name, yet it must be
    // quoted, because it is the only line that tells what went wrong.
    QTest::newRow("xorriso, link target piece of 256 bytes, heap corrupted")
        << Xorriso << "xorriso-link-piece-abort.txt" << QList<int>{}
        << QStringList{"corrupted size vs. prev_size", "UNIX-SIGNAL:  SIGABRT  errno= 61",
                       "xorriso : ABORT : Trying to shut down drive and library",
                       "xorriso : ABORT : Wait the normal burning time before any kill -9",
                       "xorriso : ABORT : Program done. Even if you do not see a shell prompt."};
    QTest::newRow("xorriso, link target of 1,024 bytes")
        << Xorriso << "xorriso-link-too-long.txt" << QList<int>{}
        << QStringList{"libisofs: FAILURE : Rock Ridge path too long: '/link'",
                       "xorriso : FAILURE : Grafting failed:  '/link' = '" + RecordedFixtures +
                           "/xlinklong/link'",
                       "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'"};
    // The path keeps its "stdio:" prefix, as xorriso names the output file as a drive. Only the
    // payload directory is ever removed from a message.
    QTest::newRow("xorriso, no output folder")
        << Xorriso << "xorriso-no-output-folder.txt" << QList<int>{}
        << QStringList{"libburn : SORRY : Neither stdio-path nor its directory exist",
                       "xorriso : FAILURE : Cannot acquire drive 'stdio:" + RecordedFixtures +
                           "/no-such-folder/out.iso'",
                       "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'"};
    QTest::newRow("xorriso, malformed SOURCE_DATE_EPOCH")
        << Xorriso << "xorriso-source-date-malformed.txt" << QList<int>{}
        << QStringList{
               "xorriso : SORRY : Malformed environment variable SOURCE_DATE_EPOCH encountered",
               "xorriso : HINT : Unset SOURCE_DATE_EPOCH before starting xorriso or see "
               "https://reproducible-builds.org/…",
               "libisofs: WARNING : Filename not suitable for Joliet character set UCS-2 : \"smile "
               "😀.txt\"",
               "libisofs: WARNING : Sum of filenames not suitable for Joliet character set UCS-2: "
               "1"};
    // With the unreadable entries excluded by path, the failure of the earlier row is gone and
    // nothing is left to quote.
    QTest::newRow("xorriso, unreadable entries left out by path")
        << Xorriso << "xorriso-unreadable-left-out.txt" << QList<int>{} << QStringList{};
    // The special file stays out of the Joliet tree, which the box says; the name is changed.
    const QStringList pastBmp{
        "libisofs: WARNING : Filename not suitable for Joliet character set UCS-2 : \"smile "
        "😀.txt\"",
        "libisofs: WARNING : Sum of filenames not suitable for Joliet character set UCS-2: 1"};
    // The emoji lies past U+FFFF and does not fit into one UCS-2 unit, so xorriso names the file
    // and then sums up.
    QTest::newRow("xorriso, special file and a name past U+FFFF")
        << Xorriso << "xorriso-warnings.txt" << QList<int>{} << pastBmp;
    QTest::newRow("xorriso, three links and three FIFOs, each named")
        << Xorriso << "xorriso-links-many.txt" << QList<int>{} << QStringList{};
    // Warnings and errors of three sources, libisofs, libburn and xorriso itself, are kept
    // together in the order they were written.
    QTest::newRow("xorriso, a damaged tree")
        << Xorriso << "xorriso-damaged-tree.txt" << QList<int>{}
        << QStringList{"libisofs: WARNING : Calculated and written ECMA-119 tree end differ: 26 "
                       "<> 25",
                       "libisofs: FATAL : Image is most likely damaged. Calculated/written tree "
                       "end address mismatch.",
                       "libisofs: FATAL : Image is most likely damaged. Calculated/written image "
                       "end address mismatch.",
                       "libburn : FAILURE : Premature end of input encountered. Missing: 2048 "
                       "bytes",
                       "xorriso : FAILURE : libburn indicates failure with writing."};
    // A link target part over 255 bytes crashes it (the check refuses such a folder first).
    QTest::newRow("xorriso, link target part over 255 bytes")
        << Xorriso << "xorriso-long-link-part.txt" << QList<int>{}
        << QStringList{"double free or corruption (!prev)", "UNIX-SIGNAL:  SIGABRT  errno= 61",
                       "xorriso : ABORT : Trying to shut down drive and library",
                       "xorriso : ABORT : Wait the normal burning time before any kill -9",
                       "xorriso : ABORT : Program done. Even if you do not see a shell prompt."};

    // Later versions sum up what they leave out of the Joliet tree, and write the rest alike.
    const QStringList fullWhileWriting{
        "libisofs: MISHAP : Image write cancelled",
        "libburn : SORRY : Cannot write desired amount of 32768 bytes. write(2) returned -1. : "
        "No space left on device",
        "libburn : FATAL : Burn run failed",
        "xorriso : FATAL : -abort_on 'FAILURE' encountered 'FATAL' during image writing",
        "xorriso : FAILURE : libburn indicates failure with writing."};
    // The number is the one percentage that was printed before the disk filled. It depends on the
    // timing of each recording, 17 and 4 here against 3 above, so it belongs to the transcript and
    // says nothing about the version.
    for (const auto& [version, progress] : {std::pair{"1.5.6", 17}, std::pair{"1.5.8", 4}}) {
        // The transcripts keep their file names and differ only in this folder, for example
        // "xorriso-1.5.6/xorriso-links.txt".
        const QString folder = QStringLiteral("xorriso-%1/").arg(QLatin1String(version));
        QTest::addRow("xorriso %s, links", version)
            << Xorriso << folder + "xorriso-links.txt" << QList<int>{} << QStringList{};
        // One summary line takes the place of a warning for each entry. Both forms have to be
        // recognised, and neither is quoted.
        QTest::addRow("xorriso %s, three links and three FIFOs, summed up", version)
            << Xorriso << folder + "xorriso-links-many.txt" << QList<int>{} << QStringList{};
        // The same expectation as for the earlier version: the lines on the file name have not
        // changed.
        QTest::addRow("xorriso %s, special file, link and a name past U+FFFF", version)
            << Xorriso << folder + "xorriso-warnings.txt" << QList<int>{} << pastBmp;
        QTest::addRow("xorriso %s, disk full before writing", version)
            << Xorriso << folder + "xorriso-disk-full.txt" << QList<int>{}
            << QStringList{"xorriso : FAILURE : Image size 30904s exceeds free space on media "
                           "10240s",
                           "libisofs: MISHAP : Image write cancelled"};
        QTest::addRow("xorriso %s, disk full while writing", version)
            << Xorriso << folder + "xorriso-disk-full-during.txt" << QList<int>{progress}
            << fullWhileWriting;
        QTest::addRow("xorriso %s, link target part over 255 bytes", version)
            << Xorriso << folder + "xorriso-long-link-part.txt" << QList<int>{}
            << QStringList{"double free or corruption (!prev)", "UNIX-SIGNAL:  SIGABRT  errno= 61",
                           "xorriso : ABORT : Trying to shut down drive and library",
                           "xorriso : ABORT : Wait the normal burning time before any kill -9",
                           "xorriso : ABORT : Program done. Even if you do not see a shell "
                           "prompt."};
    }
}

// A builder that said it damaged the image, and whether its version is one that damages a
// folder of many long names or link targets, which the user can change.
void TestBuilderOutput::damagedImage_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("longRecordFolder");

    const QByteArray damaged = transcript("xorriso-damaged-tree.txt");
    QTest::newRow("recorded: xorriso 1.5.4") << damaged << true << true;
    QByteArray later = damaged;
    // Only the version in the banner is exchanged, so the next row differs from the recorded one
    // in nothing else. Had the text not been found, the row would still be the old version and
    // would fail.
    later.replace("xorriso 1.5.4 : ", "xorriso 1.5.6 : ");
    // The damage is still reported, as the builder's own words say so, but it is no longer put
    // down to long names or link targets.
    QTest::newRow("the same words from another version") << later << true << false;
    QTest::newRow("recorded: a success") << transcript("xorriso-success.txt") << false << false;
    // Shows that a failed write is not taken for a damaged image, though libisofs and libburn
    // complain in both.
    QTest::newRow("recorded: a failure of another kind")
        << transcript("xorriso-disk-full-during.txt") << false << false;
}

void TestBuilderOutput::damagedImage()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, damaged);
    QFETCH(bool, longRecordFolder);

    BuilderReport report(imageBuilder(BuilderKind::Xorriso), RecordedFixtures + "/folder",
                         RecordedPayload);
    // The report gathers state over the lines: the version stands in the banner at the top, the
    // words on the damage near the end. It has to see all lines, in order, before it is asked.
    for (const QByteArray& line : LineSplitter::split(output))
        report.addLine(line);
    QCOMPARE(report.imageDamaged(), damaged);
    QCOMPARE(report.damagedLongRecordFolder(), longRecordFolder);
}

void TestBuilderOutput::eachBuilderReport()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QString, file);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, messages);

    // No recorded folder is named "folder", so no entry can count as skipped. The check at the end
    // relies on this.
    BuilderReport report(imageBuilder(builder), RecordedFixtures + "/folder", RecordedPayload);
    QList<int> seen;
    for (const QByteArray& line : LineSplitter::split(transcript(file))) {
        // A true result is the cue to read percent(). The list thus checks two things at once,
        // which lines count as progress and which number each one gives.
        if (report.addLine(line))
            seen.append(report.percent());
    }
    QCOMPARE(seen, positions);
    QCOMPARE(report.messages(), messages);
    QVERIFY(report.skipped().isEmpty());
}

namespace {

// How xorriso 1.5.4 ends when a stop signal reaches it while it writes: it catches the signal,
// says so, shuts down and exits with 1 (recorded with SIGHUP; SIGINT and SIGTERM differ only in
// the name and errno).
QByteArray xorrisoStoppedBy(const QByteArray& signalName)
{
    // Only the name is filled in, which gives "UNIX-SIGNAL:  SIGHUP  errno= 2". The blanks around
    // it belong to the format: two after the colon and two before errno.
    return "xorriso : UPDATE :  3.52% done\n"
           "xorriso : UPDATE :  12.02% done\n"
           "\n"
           "UNIX-SIGNAL:  " +
           signalName +
           "  errno= 2\n"
           "xorriso : ABORT : Trying to shut down busy drives\n"
           "xorriso : ABORT : Wait the normal burning time before any kill -9\n"
           "libburn : ABORT : Urged drive worker threads to do emergency halt\n"
           "libisofs: MISHAP : Image write cancelled\n"
           "xorriso : ABORT : Drive is released and library is shut down now.\n"
           "xorriso : ABORT : Program done. Even if you do not see a shell prompt.\n";
}

} // namespace

// A builder that catches a stop signal exits with a status of its own: only its words tell a
// stopped build from a failed one. Read with each builder's rules, whichever one this build
// embeds or runs by default.
void TestBuilderOutput::caughtStopSignal_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("stopped");

    using enum BuilderKind;
    QTest::newRow("xorriso, SIGHUP") << Xorriso << xorrisoStoppedBy("SIGHUP") << true;
    QTest::newRow("xorriso, SIGINT") << Xorriso << xorrisoStoppedBy("SIGINT") << true;
    QTest::newRow("xorriso, SIGTERM") << Xorriso << xorrisoStoppedBy("SIGTERM") << true;
    // A crash prints a signal line and the same "Trying to shut down" and "Program done" lines as
    // a stop. Only the name of the signal tells them apart.
    QTest::newRow("xorriso, a crash (SIGSEGV)")
        << Xorriso << transcript("xorriso-crash-after-success.txt") << false;
    // SIGABRT is raised by the process itself when its heap is found corrupted, so it is a failure
    // and not a stop that was asked for.
    QTest::newRow("xorriso, heap corrupted (SIGABRT)")
        << Xorriso << transcript("xorriso-link-piece-abort.txt") << false;
    // The signal's words stand inside a quoted path. They count only at the start of a line, or
    // else a file's name could make a failure look like a stop.
    QTest::newRow("xorriso, a name that reads as the signal line")
        << Xorriso
        << QByteArray("xorriso : FAILURE : Cannot open 'UNIX-SIGNAL:  SIGHUP  errno= 2'\n")
        << false;
    // The name has to match whole; SIGHUP at the beginning of SIGHUPX is not enough.
    QTest::newRow("xorriso, a signal whose name only starts alike")
        << Xorriso << xorrisoStoppedBy("SIGHUPX") << false;
    QTest::newRow("xorriso, success") << Xorriso << transcript("xorriso-success.txt") << false;
    // genisoimage catches none: a stop signal ends it, and its exit status says so.
    QTest::newRow("genisoimage, xorriso's words")
        << Genisoimage << xorrisoStoppedBy("SIGHUP") << false;
}

void TestBuilderOutput::caughtStopSignal()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QByteArray, output);
    QFETCH(bool, stopped);
    // Takes the whole output at once, unlike the report, which is fed by lines.
    QCOMPARE(imageBuilder(builder).caughtStopSignal(output), stopped);
}

// The image's size in blocks as each builder's -print-size reports it.
void TestBuilderOutput::printedBlocks_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<qint64>("blocks"); // 0: none

    using enum BuilderKind;
    // genisoimage writes a sentence, and the count is what follows "= ". At 2048 bytes a block,
    // 2621624 blocks are 5369085952 bytes, just over 5 GiB and more than 32 bits can hold.
    QTest::newRow("genisoimage") << Genisoimage
                                 << QByteArray("I: -input-charset not specified\nTotal extents "
                                               "scheduled to be written = 2621624\n")
                                 << qint64(2621624);
    // xorriso prints the bare number on a line of its own. The digits in the banner and in "4
    // files added in 1 seconds" must not be taken for it.
    QTest::newRow("xorriso") << Xorriso
                             << QByteArray("xorriso 1.5.4 : RockRidge filesystem manipulator, "
                                           "libburnia project.\n\nxorriso : UPDATE :       4 "
                                           "files added in 1 seconds\n2621624\n")
                             << qint64(2621624);
    // An error leaves no line that is only a number, so the result is empty and not a size of
    // zero.
    QTest::newRow("xorriso, failed") << Xorriso
                                     << QByteArray("xorriso : FAILURE : Cannot determine "
                                                   "attributes of source file '/nonexist'\n")
                                     << qint64(0);
    // Each builder accepts its own form alone: a bare number means nothing to genisoimage's rules.
    QTest::newRow("genisoimage, xorriso's form")
        << Genisoimage << QByteArray("2621624\n") << qint64(0);
}

void TestBuilderOutput::printedBlocks()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QByteArray, output);
    QFETCH(qint64, blocks);

    // The fallback 0 stands for "no count", so a row cannot tell a printed 0 from a missing one.
    QCOMPARE(imageBuilder(builder).printedBlocks(output).value_or(0), blocks);
}

// The builder reports each short ISO 9660 name it made up for a name that clashed once cut;
// those lines are counted, not quoted, wherever the entry is and whatever its name holds.
void TestBuilderOutput::shortNames_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("shortNames");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("recorded: files and a folder, at the top and below")
        << transcript("short-names.txt") << 6 << QStringList{};
    // Two names were made up for the three that collide. The expected messages are the four
    // errors, which shows that counting the names takes nothing away from what is quoted.
    QTest::newRow("recorded: beside the builder's errors")
        << transcript("joliet-collision.txt") << 2
        << genisoimageMessages(transcript("joliet-collision.txt"));
    // Both the path and the name in the final brackets hold blanks and brackets of their own, so
    // the line cannot be split at the first " (". It still counts as one.
    QTest::newRow("a name with blanks and brackets")
        << QByteArray("Using NAME_WITH__PARENS__AND_MORE000.;1 for  /data/deep dir (x)/name with "
                      "(parens) and more 2 (name with (parens) and more 1)\n")
        << 1 << QStringList{};
    // rr_moved is where genisoimage puts folders that lie too deep, so this path starts with "./"
    // and not with the folder given. The count must not depend on the folder.
    QTest::newRow("a name in rr_moved")
        << QByteArray("Using INCLUDE000 for  ./rr_moved/include (include)\n") << 1 << QStringList{};
    // Each line misses one part of the form: the first has no " for ", the second has one blank
    // after it where the builder writes two, and the third has no name in brackets.
    QTest::newRow("other lines starting alike stay messages")
        << QByteArray("Using the default charset\nUsing A for B (c)\nUsing X for  /a\n") << 0
        << QStringList{"Using the default charset", "Using A for B (c)", "Using X for  /a"};
}

void TestBuilderOutput::shortNames()
{
    QFETCH(QByteArray, output);
    QFETCH(int, shortNames);
    QFETCH(QStringList, messages);

    BuilderReport report(imageBuilder(BuilderKind::Genisoimage), RecordedFixtures + "/short-names",
                         RecordedPayload);
    for (const QByteArray& line : LineSplitter::split(output))
        report.addLine(line);
    QCOMPARE(report.shortNames(), shortNames);
    QCOMPARE(report.messages(), messages);
    // The same output is read a second time by the classifier alone, without a folder. Both ways
    // have to agree on what is a message.
    QCOMPARE(genisoimageMessages(output, RecordedPayload), messages);
}

// What each builder says of the room at the output folder: a write that failed (the system's
// reason in whatever language), or xorriso's refusal before writing, with its figures.
void TestBuilderOutput::outputRoom_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("writeFailed");
    QTest::addColumn<std::optional<RoomShortfall>>("shortfall");

    using enum BuilderKind;
    const std::optional<RoomShortfall> none;
    // genisoimage gives no figures, so the shortfall stays empty even though the write failed.
    QTest::newRow("genisoimage, disk full")
        << Genisoimage << transcript("disk-full.txt") << true << none;
    // The system's reason is translated, but "cannot fwrite" is the builder's own text and stays.
    // Recognition has to rest on that part.
    QTest::newRow("genisoimage, disk full, the system's words in French")
        << Genisoimage
        << QByteArray("genisoimage: Aucun espace disponible sur le p\xc3\xa9riph\xc3\xa9rique. "
                      "cannot fwrite 32768*1\n")
        << true << none;
    QTest::newRow("genisoimage, success")
        << Genisoimage << transcript("success.txt") << false << none;
    // The build failed, but not for want of room, so neither value may be set.
    QTest::newRow("genisoimage, another failure")
        << Genisoimage << transcript("file-too-large.txt") << false << none;
    // Nothing was written yet, so no write failed; the refusal is told by its figures alone. They
    // are blocks of 2048 bytes: 30904 needed, about 60 MiB, and 10240 free, which is 20 MiB.
    QTest::newRow("xorriso, disk full before writing")
        << Xorriso << transcript("xorriso-disk-full.txt") << false
        << std::optional(RoomShortfall{30904, 10240});
    // The opposite of the row before: a write failed and no figures were given. The two results
    // come from different lines and are kept apart.
    QTest::newRow("xorriso, disk full while writing")
        << Xorriso << transcript("xorriso-disk-full-during.txt") << true << none;
    for (const char* version : {"1.5.6", "1.5.8"}) {
        const QString folder = QStringLiteral("xorriso-%1/").arg(QLatin1String(version));
        QTest::addRow("xorriso %s, disk full before writing", version)
            << Xorriso << transcript(folder + "xorriso-disk-full.txt") << false
            << std::optional(RoomShortfall{30904, 10240});
        // Lines with FATAL follow the one about the write. They must not undo what was read before
        // them.
        QTest::addRow("xorriso %s, disk full while writing, FATAL lines after", version)
            << Xorriso << transcript(folder + "xorriso-disk-full-during.txt") << true << none;
    }
    // As with genisoimage, only xorriso's own words, "Cannot write desired amount", are the same
    // in each language.
    QTest::newRow("xorriso, disk full while writing, the system's words in French")
        << Xorriso
        << QByteArray("libburn : SORRY : Cannot write desired amount of 32768 bytes. write(2) "
                      "returned -1. : Aucun espace disponible sur le p\xc3\xa9riph\xc3\xa9rique\n")
        << true << none;
    QTest::newRow("xorriso, success")
        << Xorriso << transcript("xorriso-success.txt") << false << none;
    // A problem with the output location that is not one of room. The user would be misled if it
    // were reported as a full disk.
    QTest::newRow("xorriso, no output folder")
        << Xorriso << transcript("xorriso-no-output-folder.txt") << false << none;
    // The first line lacks the "s" after its first figure, the second has no digits before its
    // last "s". A figure that is not in the exact form gives no shortfall, not one with a zero in
    // it.
    QTest::newRow("xorriso, figures it does not write")
        << Xorriso
        << QByteArray("xorriso : FAILURE : Image size 30904 exceeds free space on media 10240s\n"
                      "xorriso : FAILURE : Image size 30904s exceeds free space on media s\n")
        << false << none;
    // Both of xorriso's ways to report a full disk at once, read by genisoimage's rules, which
    // must recognise neither.
    QTest::newRow("genisoimage, xorriso's words")
        << Genisoimage
        << transcript("xorriso-disk-full.txt") + transcript("xorriso-disk-full-during.txt") << false
        << none;
}

void TestBuilderOutput::outputRoom()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QByteArray, output);
    QFETCH(bool, writeFailed);
    QFETCH(std::optional<RoomShortfall>, shortfall);

    BuilderReport report(imageBuilder(builder), RecordedFixtures + "/folder", RecordedPayload);
    for (const QByteArray& line : LineSplitter::split(output))
        report.addLine(line);
    QCOMPARE(report.imageWriteFailed(), writeFailed);
    // Compares the optional values themselves, so the row also fails when a shortfall is found
    // where none is expected, or when just one of its two figures differs.
    QCOMPARE(report.roomShortfall(), shortfall);
    // Still quoted as they are wherever a box quotes the builder's messages.
    if (writeFailed || shortfall)
        QVERIFY(!report.messages().isEmpty());
}

// Creates no application object: the tests only read resources and parse text, and none of them
// needs an event loop.
QTEST_APPLESS_MAIN(TestBuilderOutput)
#include "tst_builderoutput.moc"
