/*
 * Feeds hand-made Rock Ridge system use entries to the parser and compares what it then holds with
 * an expected line of text. Small helpers encode one entry each, the data tables join them into
 * areas, and describe() turns the parser's state into one string. Names, link targets and
 * continuations gather in the object from one parseArea() call to the next, so reset() marks the
 * start of each file. The last pair of tests covers the static search for the entry that announces
 * the protocol.
 */
#include "iso/RockRidgeFields.h"

#include <QTest>

namespace {

// A system use entry: signature, length, version 1, then its payload.
QByteArray entry(const char* signature, const QByteArray& payload)
{
    QByteArray bytes(signature, 2);
    // The length counts the four header bytes too: nm(0, "file.txt") has nine payload bytes and
    // gets 13. The field is one byte, so a payload may hold at most 251, which the 250-byte names
    // below reach with their flags byte.
    bytes.append(char(4 + payload.size()));
    bytes.append('\1');
    bytes.append(payload);
    return bytes;
}

// Writes the little-endian half first, then the big-endian one: 1234 becomes D2 04 00 00 00 00 04
// D2. Two separate values let a row make halves that disagree.
QByteArray bothEndian32(quint32 value, quint32 bigEndianValue)
{
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(value >> (8 * i));
        bytes[7 - i] = char(bigEndianValue >> (8 * i));
    }
    return bytes;
}

QByteArray bothEndian32(quint32 value)
{
    return bothEndian32(value, value);
}

QByteArray nm(quint8 flags, const QByteArray& text)
{
    return entry("NM", char(flags) + text);
}

QByteArray px(quint32 mode)
{
    return entry("PX", bothEndian32(mode) + bothEndian32(1) + bothEndian32(0) + bothEndian32(0));
}

QByteArray sl(quint8 flags, quint8 componentFlags, const QByteArray& text)
{
    // The entry's own flags come first, then one component: its flags, its text length and its
    // text. Starting from a QByteArray makes each + append a byte instead of adding numbers.
    return entry("SL",
                 QByteArray(1, char(flags)) + char(componentFlags) + char(text.size()) + text);
}

QByteArray ce(quint32 block, quint32 offset, quint32 length)
{
    return entry("CE", bothEndian32(block) + bothEndian32(offset) + bothEndian32(length));
}

// What a parse found, in one line that a failure shows whole.
QString describe(RockRidgeFields& fields)
{
    QStringList parts;
    if (fields.hasName())
        parts << QStringLiteral("name %1").arg(QString::fromLatin1(fields.name()));
    if (fields.hasMode())
        parts << QStringLiteral("mode %1").arg(fields.mode(), 0, 8);
    if (!fields.linkTarget().isEmpty())
        parts << QStringLiteral("target %1").arg(QString::fromLatin1(fields.linkTarget()));
    if (fields.hasChildLink())
        parts << QStringLiteral("child %1").arg(fields.childBlock());
    if (fields.isRelocated())
        parts << QStringLiteral("relocated");
    RockRidgeFields::Continuation next;
    // Taking the continuation removes it from the parser, so a second describe() would no longer
    // show it.
    if (fields.takeContinuation(&next))
        parts << QStringLiteral("continues %1+%2/%3")
                     .arg(next.block)
                     .arg(next.offset)
                     .arg(next.length);
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TestRockRidgeFields : public QObject
{
    Q_OBJECT

private slots:
    void parseArea_data();
    void parseArea();
    void fieldsAcrossAreas();
    void sharingProtocol_data();
    void sharingProtocol();
};

void TestRockRidgeFields::parseArea_data()
{
    QTest::addColumn<QByteArray>("area");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << QString() << QString();
    QTest::newRow("name") << nm(0, "file.txt") << "name file.txt" << QString();
    QTest::newRow("name in two entries")
        << nm(1, "long") + nm(0, "name") << "name longname" << QString();
    // A failing row may still name fields: what was read before the error stays.
    QTest::newRow("two names") << nm(0, "a") + nm(0, "b") << "name a"
                               << "two names";
    // Twenty pieces of 250 bytes, each flagged as continued, add up to 5,000, so the limit is
    // passed by the sum and not by one entry.
    QTest::newRow("name too long") << [] {
        QByteArray area;
        for (int i = 0; i < 20; ++i)
            area += nm(1, QByteArray(250, 'n'));
        return area;
    }() << QString() << "longer than";
    QTest::newRow("everything") << nm(0, "link") + px(0120777) + sl(0, 0, "target") +
                                       entry("TF", QByteArray(8, 'x'))
                                << "name link, mode 120777, target target" << QString();
    QTest::newRow("moved folder's link")
        << px(040755) + entry("CL", bothEndian32(1234)) << "mode 40755, child 1234" << QString();
    QTest::newRow("moved folder") << entry("RE", {}) << "relocated" << QString();
    QTest::newRow("continuation") << nm(0, "x") + ce(30, 100, 200) << "name x, continues 30+100/200"
                                  << QString();
    QTest::newRow("continuation halves disagree")
        << entry("CE", bothEndian32(30, 31) + bothEndian32(0) + bothEndian32(10)) << QString()
        << "disagrees with itself";
    QTest::newRow("nothing read after ST")
        << nm(0, "a") + entry("ST", {}) + nm(0, "b") << "name a" << QString();
    QTest::newRow("nothing read after padding")
        << nm(0, "a") + QByteArray(4, '\0') + nm(0, "b") << "name a" << QString();
    QTest::newRow("short tail ignored")
        << nm(0, "a") + QByteArray("NM\0", 3) << "name a" << QString();
    // The last entry declares 6 bytes and only 5 are left.
    QTest::newRow("entry past its area") << nm(0, "a") + nm(0, "b").chopped(1) << "name a"
                                         << "runs past its area";
    QTest::newRow("entry shorter than its header")
        << QByteArray("NM\3\1", 4) << QString() << "runs past its area";
    QTest::newRow("link part past its entry") << [] {
        QByteArray area = sl(0, 0, "abc");
        // Byte 6 is the component's length, after four header bytes and two flag bytes. It now
        // claims nine bytes where three follow.
        area[6] = char(9);
        return area;
    }() << QString() << "runs past its entry";
}

void TestRockRidgeFields::parseArea()
{
    QFETCH(QByteArray, area);
    QFETCH(QString, fields);
    QFETCH(QString, error);
    RockRidgeFields parsed;
    parsed.reset();
    QString found;
    QCOMPARE(parsed.parseArea(area, &found), error.isEmpty());
    // Every string contains the empty one, so a row that expects no error needs the exact check
    // below too.
    QVERIFY2(found.contains(error), qPrintable(found));
    if (error.isEmpty())
        QCOMPARE(found, QString());
    if (error.isEmpty() || !fields.isEmpty())
        QCOMPARE(describe(parsed), fields);
    parsed.reset();
    QCOMPARE(describe(parsed), QString());
}

// The builder puts what does not fit in the record into a continuation area: a name and a
// link target split there read back whole.
void TestRockRidgeFields::fieldsAcrossAreas()
{
    RockRidgeFields fields;
    fields.reset();
    QString error;
    // The flag 1 says more follows: for the name, for the link entry and for the component inside
    // it. "ta" and "rg" therefore join into one component, while "rg" ends its own, which puts the
    // slash before "et".
    QVERIFY(fields.parseArea(nm(1, "na") + sl(1, 1, "ta") + ce(30, 0, 64), &error));
    RockRidgeFields::Continuation next;
    QVERIFY(fields.takeContinuation(&next));
    QCOMPARE(next.block, 30u);
    QVERIFY(!fields.takeContinuation(&next));
    QVERIFY(fields.parseArea(nm(0, "me") + sl(1, 0, "rg") + sl(0, 0, "et"), &error));
    QCOMPARE(error, QString());
    QVERIFY(!fields.takeContinuation(&next));
    QCOMPARE(fields.name(), QByteArray("name"));
    QCOMPARE(fields.linkTarget(), QByteArray("targ/et"));
}

void TestRockRidgeFields::sharingProtocol_data()
{
    QTest::addColumn<QByteArray>("systemUse");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("skip");

    // The explicit size keeps the final zero byte, the skip, which a plain C string would lose.
    QTest::newRow("announced") << QByteArray("SP\7\1\xBE\xEF\0", 7) + px(040755) << true << 0;
    QTest::newRow("with a skip") << QByteArray("SP\7\1\xBE\xEF\x05", 7) << true << 5;
    QTest::newRow("wrong check bytes") << QByteArray("SP\7\1\xBE\xEE\0", 7) << false << 0;
    QTest::newRow("cut short") << QByteArray("SP\7\1\xBE\xEF", 6) << false << 0;
    QTest::newRow("length too small") << QByteArray("SP\6\1\xBE\xEF\0", 7) << false << 0;
    // The announcement counts only as the first entry.
    QTest::newRow("other entry first") << px(040755) << false << 0;
}

void TestRockRidgeFields::sharingProtocol()
{
    QFETCH(QByteArray, systemUse);
    QFETCH(bool, found);
    QFETCH(int, skip);
    int foundSkip = 0;
    QCOMPARE(RockRidgeFields::findSharingProtocol(systemUse, &foundSkip), found);
    QCOMPARE(foundSkip, skip);
}

QTEST_APPLESS_MAIN(TestRockRidgeFields)
#include "tst_rockridgefields.moc"
