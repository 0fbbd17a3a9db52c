/*
 * Tests how LinkTarget puts a symbolic link's target together from SL entries. Rows build raw
 * entries with slEntry, and Qt Test runs the slot named like each _data function once per row.
 * Both slots feed a row's entries in order to one LinkTarget, since whether a separator goes
 * between two entries depends on how the earlier one ended. One slot compares the joined text, the
 * other expects a refusal with a matching message.
 */
#include "iso/LinkTarget.h"

#include <QTest>

#include <initializer_list>
#include <utility>

namespace {

// Continues serves at two levels: in an entry's flags it announces another entry, in a component's
// flags it says the text goes on in the next component.
enum : quint8
{
    Continues = 0x01,
    Current = 0x02,
    Parent = 0x04,
    Root = 0x08
};

using Component = std::pair<quint8, QByteArray>;

// An SL entry: signature, length, version, the entry's flags, then each component's flags,
// length and text.
QByteArray slEntry(quint8 flags, std::initializer_list<Component> components)
{
    // The explicit size keeps the zero byte; without it the literal would end after "SL".
    QByteArray entry("SL\0\1", 4);
    entry.append(char(flags));
    for (const auto& [componentFlags, text] : components) {
        entry.append(char(componentFlags));
        entry.append(char(text.size()));
        entry.append(text);
    }
    // The length is known only once the components are in: one part "abc" gives 5 + 2 + 3 = 10.
    entry[2] = char(entry.size());
    return entry;
}

} // namespace

class TestLinkTarget : public QObject
{
    Q_OBJECT

private slots:
    void joinsLikeLinux_data();
    void joinsLikeLinux();
    void refusesBrokenEntries_data();
    void refusesBrokenEntries();
};

void TestLinkTarget::joinsLikeLinux_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("one part") << QByteArrayList{slEntry(0, {{0, "file.txt"}})}
                              << QByteArray("file.txt");
    QTest::newRow("parts") << QByteArrayList{slEntry(0, {{0, "a"}, {0, "b"}, {0, "c"}})}
                           << QByteArray("a/b/c");
    QTest::newRow("root first") << QByteArrayList{slEntry(0, {{Root, {}}, {0, "usr"}})}
                                << QByteArray("/usr");
    QTest::newRow("root alone") << QByteArrayList{slEntry(0, {{Root, {}}})} << QByteArray("/");
    // The builder records the empty part of "d//f" as a root.
    QTest::newRow("root inside") << QByteArrayList{slEntry(0, {{0, "d"}, {Root, {}}, {0, "f"}})}
                                 << QByteArray("d//f");
    // A root brings its own slash after the separator that follows "a", hence two; nothing more is
    // added after a root.
    QTest::newRow("root last") << QByteArrayList{slEntry(0, {{0, "a"}, {Root, {}}})}
                               << QByteArray("a//");
    QTest::newRow("current and parent")
        << QByteArrayList{slEntry(0, {{Current, {}}, {Parent, {}}, {0, "x"}})}
        << QByteArray("./../x");
    QTest::newRow("dots as text") << QByteArrayList{slEntry(0, {{0, "..."}})} << QByteArray("...");
    QTest::newRow("part continued in the entry")
        << QByteArrayList{slEntry(0, {{Continues, "ab"}, {0, "cd"}, {0, "e"}})}
        << QByteArray("abcd/e");
    QTest::newRow("part continued in the next entry")
        << QByteArrayList{slEntry(Continues, {{Continues, "ab"}}), slEntry(0, {{0, "cd"}})}
        << QByteArray("abcd");
    QTest::newRow("entry continued after a whole part")
        << QByteArrayList{slEntry(Continues, {{0, "ab"}}), slEntry(0, {{0, "cd"}})}
        << QByteArray("ab/cd");
    QTest::newRow("entry continued after a root")
        << QByteArrayList{slEntry(Continues, {{Root, {}}}), slEntry(0, {{0, "x"}})}
        << QByteArray("/x");
    // Linux joins entries that do not say they continue as they come.
    QTest::newRow("next entry without continuation")
        << QByteArrayList{slEntry(0, {{0, "ab"}}), slEntry(0, {{0, "cd"}})} << QByteArray("abcd");
    // The text "zz" is dropped, yet the part still counts as one, so a slash precedes "x".
    QTest::newRow("unknown flags add only a separator")
        << QByteArrayList{slEntry(0, {{Current | Parent, "zz"}, {0, "x"}})} << QByteArray("/x");
    // One byte cannot hold a component's flags and length, so it is ignored as padding.
    QTest::newRow("lone byte after the parts")
        << QByteArrayList{slEntry(0, {{0, "a"}}) + QByteArray(1, '\0')} << QByteArray("a");
    QTest::newRow("no parts") << QByteArrayList{slEntry(0, {})} << QByteArray();
}

void TestLinkTarget::joinsLikeLinux()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, target);
    LinkTarget link;
    for (QByteArray entry : entries) {
        // Rows may append bytes after slEntry has set the length, as the lone byte row does, so it
        // is set again on this copy.
        entry[2] = char(entry.size());
        QString error;
        QVERIFY2(link.appendEntry(entry, &error), qPrintable(error));
        QCOMPARE(error, QString());
    }
    QCOMPARE(link.text(), target);
    link.clear();
    QVERIFY(link.text().isEmpty());
}

void TestLinkTarget::refusesBrokenEntries_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QString>("error");

    QByteArray pastEntry = slEntry(0, {{0, "abc"}});
    // Index 6 is the first component's length, after the five leading bytes and the component's
    // flags.
    pastEntry[6] = char(4); // one byte more than the entry holds
    QTest::newRow("part past its entry") << QByteArrayList{pastEntry} << "runs past its entry";
    // Four bytes stop just before the entry's flags.
    QTest::newRow("header cut") << QByteArrayList{QByteArray("SL\4\1", 4)} << "shorter than";
    QByteArrayList longTarget;
    // The division rounds down, so the extra entry takes the text past MaxLength even when 250
    // divides it evenly.
    for (int i = 0; i < LinkTarget::MaxLength / 250 + 1; ++i)
        longTarget.append(slEntry(Continues, {{Continues, QByteArray(250, 'x')}}));
    QTest::newRow("too long") << longTarget << "longer than";
}

void TestLinkTarget::refusesBrokenEntries()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QString, error);
    LinkTarget link;
    QString found;
    bool read = true;
    for (const QByteArray& entry : entries) {
        // Earlier entries may be accepted; stopping at the first refusal keeps its result and
        // message from being overwritten by a later call.
        read = link.appendEntry(entry, &found);
        if (!read)
            break;
    }
    QVERIFY(!read);
    QVERIFY2(found.contains(error), qPrintable(found));
}

QTEST_APPLESS_MAIN(TestLinkTarget)
#include "tst_linktarget.moc"
