#include "core/check/CheckFixture.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

class TestRefusalBox : public QObject
{
    Q_OBJECT

private slots:
    void refusalBoxFitsTheScreen();
};

void TestRefusalBox::refusalBoxFitsTheScreen()
{
    // Every kind of refusal at once, each many times over, with long paths.
    Tree tree{{"rr_moved", EntryKind::Folder}, {"d1/d2/d3/d4/d5/d6/d7/d8", EntryKind::Folder}};
    const QByteArray longFolder = QByteArray(150, 'p') + '/';
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        tree.append({longFolder + "big" + n, EntryKind::RegularFile, MaxGenisoimageFileBytes + 1});
        tree.append({longFolder + "bad\xe9" + n});
        tree.append({longFolder + "emoji\xf0\x9f\x98\x80" + n});
        tree.append({longFolder + "x*" + n});
        tree.append({longFolder + "x?" + n});
    }
    for (int i = 0; i < 2100; ++i)
        tree.append(
            {"huge/" + QByteArray::number(i), EntryKind::RegularFile, MaxGenisoimageFileBytes});
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), u"Label 😀"_s, 1000);
    const CheckMessage message = refusalMessage(report);
    for (const char* part : {"are free", "at least", "too large", "not valid", "cannot store",
                             "share one name", "rr_moved", "volume label", "The details list"})
        QVERIFY2(message.text.contains(QLatin1String(part)), part);
    // The details name every occurrence in full.
    QCOMPARE(message.details.count(QLatin1String("bad\\xE9")), 40);
    QVERIFY(message.details.contains("\"x*39\" and \"x?39\" → \"x_39\" in " + longFolder));

    // Shown the way the program shows it, on this 800-pixel-wide screen where boxes wrap more
    // than on a wider one, the box leaves room on a 768-pixel-high screen: with every kind of
    // refusal, and with a few kinds and all their first items.
    const Tree fewKinds = tree.mid(2, 5 * 40);
    const CheckMessage fewKindsMessage =
        refusalMessage(checked(fewKinds, QStringLiteral("UTF-8"), QStringLiteral("label")));
    for (const CheckMessage& shown : {message, fewKindsMessage}) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrenix"), shown.text,
                        QMessageBox::Ok);
        box.setDetailedText(shown.details);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        qInfo("box %d × %d for %lld lines of text", box.width(), box.height(),
              qsizetype(shown.text.count(QLatin1Char('\n')) + 1));
        QVERIFY2(box.frameGeometry().height() <= 700, qPrintable(shown.text));
    }
}

QTEST_MAIN(TestRefusalBox)
#include "tst_refusalbox.moc"
