/*
 * Compares the Joliet names and volume labels predicted by the converter classes with those that
 * genisoimage and xorriso really write. Table tests check the predictions alone; the others create
 * files with raw byte names in a temporary folder, run an embedded builder on it and read the
 * names back from the image. initTestCase prepares one payload for each embedded builder, and the
 * tests share them. A test that runs a builder has to call REQUIRE_BUILDER first, because the
 * payload of a builder that is not embedded stays null.
 */
#include "builder/BuilderPayload.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/JolietName.h"
#include "request/BuildRequest.h"
#include "support/IconvConverter.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Descriptor positions and directory extents below are both counted in units of this size, the
// usual logical sector of an ISO 9660 image.
constexpr qint64 SectorSize = 2048;

// The charsets of the main window's list, as the builder receives them.
const char* const ListedCharsets[] = {
    "iso8859-1",  "iso8859-2",  "iso8859-3",  "iso8859-4",   "iso8859-5",  "iso8859-6",
    "iso8859-7",  "iso8859-8",  "iso8859-9",  "iso8859-10",  "iso8859-11", "iso8859-13",
    "iso8859-14", "iso8859-15", "iso8859-16", "iso-2022-JP", "ARMSCII-8",  "TIS-620",
    "VISCII",     "KOI8-T",     "KOI8-R",     "KOI8-U",      "EUC-JP",     "EUC-CN",
    "EUC-KR",     "CP437",      "CP737",      "CP775",       "CP850",      "CP852",
    "CP855",      "CP857",      "CP860",      "CP861",       "CP862",      "CP863",
    "CP865",      "CP866",      "CP869",      "CP874",       "CP932",      "CP936",
    "CP949",      "CP950",      "CP1250",     "CP1251",      "CP1252",     "CP1253",
    "CP1254",     "CP1255",     "CP1256",     "CP1257",      "CP1258",     "UTF-8",
};

// Words in several scripts, written into each charset that can hold them.
const char16_t* const SampleWords[] = {
    u"Élégie", u"Привет",  u"Καλημέρα",   u"שלום",    u"مرحبا", u"日本語のファイル", u"中文文件",
    u"한국어", u"ภาษาไทย", u"Tiếng Việt", u"Հայերեն", u"Ўзбек", u"ŁódźŽluť",
};

// The target charset comes first and the source second. No value means that the text could not be
// converted, which sampleNames takes as a reason to leave the word out.
std::optional<QByteArray> encoded(const QString& text, const char* charset)
{
    return IconvConverter(charset, "UTF-8").convert(text.toUtf8());
}

// Reads four bytes, lowest first: 00 08 00 00 gives 2048. The caller must make sure that at + 3 is
// inside the array.
quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    // The uchar casts stop a byte such as 0x80 from being sign-extended where char is signed. The
    // top byte is widened to quint32 before its shift, since moving 0x80 or more up by 24 bits
    // does not fit an int.
    return uchar(bytes[at]) | uchar(bytes[at + 1]) << 8 | uchar(bytes[at + 2]) << 16 |
           quint32(uchar(bytes[at + 3])) << 24;
}

// Joins byte pairs, high byte first: 04 1F becomes U+041F. The bytes are taken as they are, with
// no replacement or trimming, so a test sees exactly what the builder stored.
QString utf16BigEndian(const QByteArray& bytes)
{
    QString text;
    // The i + 1 bound leaves out a lone byte at the end instead of reading past the array.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uchar(bytes[i]) << 8 | uchar(bytes[i + 1])));
    return text;
}

// The names in the Joliet root directory of an image, exactly as stored (UTF-16), and the
// Joliet volume name. isoinfo prints Joliet names only in an 8-bit charset, which would hide
// the very differences checked here.
struct JolietRoot
{
    QString volumeName;
    QStringList names;
};

// Finds the Joliet volume descriptor, then walks the root directory it points to. A file that
// cannot be opened and an image without a Joliet descriptor both give an empty result, which then
// fails the caller's comparison if names or a label were expected.
JolietRoot readJolietRoot(const QString& imagePath)
{
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = file.readAll();
    // Volume descriptors start at sector 16, after the system area. The bound accepts only whole
    // sectors, so the fixed offsets used on a descriptor stay inside it.
    for (qint64 sector = 16; (sector + 1) * SectorSize <= image.size(); ++sector) {
        const QByteArray descriptor = image.mid(sector * SectorSize, SectorSize);
        // Type 255 ends the descriptor set; what follows is other data and must not be taken for a
        // descriptor.
        if (uchar(descriptor[0]) == 255)
            break;
        // Joliet is a supplementary descriptor (type 2) whose escape sequence at byte 88 starts
        // with "%/". The third byte of the sequence tells the Joliet level and is not compared, so
        // each level is accepted.
        if (descriptor[0] != 2 || descriptor.mid(88, 2) != "%/")
            continue;
        // The volume name field is 32 bytes, so 16 UTF-16 units. Its padding is kept, and the
        // callers pad their expected text to match.
        JolietRoot root{utf16BigEndian(descriptor.mid(40, 32)), {}};
        // The root directory's own record is embedded at byte 156. Its extent and length are each
        // stored in both byte orders, little-endian half first, so reading four bytes at +2 and
        // +10 is enough.
        const qint64 extent = littleEndian32(descriptor, 156 + 2);
        const qint64 length = littleEndian32(descriptor, 156 + 10);
        for (qint64 offset = 0; offset < length;) {
            const qint64 at = extent * SectorSize + offset;
            const int recordLength = uchar(image[at]);
            if (recordLength == 0) { // the rest of this block is empty
                // A record never crosses a sector boundary, so a zero length means that the next
                // one starts in the following sector. From offset 2010 this goes to (0 + 1) * 2048
                // = 2048. Without the jump the loop would stay on the same zero byte.
                offset = (offset / SectorSize + 1) * SectorSize;
                continue;
            }
            // This length counts bytes, not characters: a name of 103 units is stored as 206.
            const int nameLength = uchar(image[at + 32]);
            const QByteArray name = image.mid(at + 33, nameLength);
            // The one-byte names 0 and 1 are the folder itself and its parent. A real Joliet name
            // takes at least two bytes, so the length test alone nearly tells them apart.
            if (nameLength != 1 || (name[0] != 0 && name[0] != 1))
                root.names.append(utf16BigEndian(name));
            // The record length covers the fixed fields, the name, padding and any system data, so
            // adding it lands on the next record.
            offset += recordLength;
        }
        return root;
    }
    return {};
}

// A private folder removed with everything in it, whatever bytes the names hold (QTemporaryDir
// cannot remove names that are not valid UTF-8).
class RawTemporaryFolder
{
public:
    RawTemporaryFolder()
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer that holds the
        // whole template.
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tst_jolietname-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            qFatal("cannot create a temporary folder");
        m_path = pattern;
    }
    // FTW_DEPTH visits the contents before their folder, which remove() can delete only once it is
    // empty. FTW_PHYS keeps the walk from following symbolic links out of the folder. A failed
    // removal returns non-zero and ends the walk, leaving the rest in place.
    ~RawTemporaryFolder()
    {
        ::nftw(
            m_path.constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    // A copy would delete the same folder a second time, and possibly while the other object still
    // uses it.
    RawTemporaryFolder(const RawTemporaryFolder&) = delete;
    RawTemporaryFolder& operator=(const RawTemporaryFolder&) = delete;

    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
};

// Runs a program with arguments passed as raw bytes; its exit code, or -1.
int runRaw(const QByteArray& program, const QList<QByteArray>& arguments,
           const QProcessEnvironment& environment)
{
    // envp below holds bare pointers into these arrays, so the list has to live, unchanged, until
    // posix_spawn has returned.
    QList<QByteArray> environmentBytes;
    for (const QString& variable : environment.toStringList())
        environmentBytes.append(variable.toLocal8Bit());
    // The first entry is the program's own path, as is customary. posix_spawn takes char* for
    // historical reasons and does not write to the strings, which makes the const_cast acceptable.
    // Passing bytes avoids a round trip through QString, which would damage a label that is not
    // valid in the local encoding.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    // Both arrays need a closing null pointer: it is the only sign of their length.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QByteArray& variable : environmentBytes)
        envp.push_back(const_cast<char*>(variable.constData()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened on /dev/null in the child only, so the builder's messages
    // stay out of the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so the program must be given as a
    // path. It reports failure through its return value, not through errno.
    const int spawned =
        ::posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // When the spawn failed there is no child to wait for, so the order of the two conditions
    // matters.
    if (spawned != 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // A builder killed by a signal, for example on an abort, has no exit code and gives -1. The
    // callers treat any value but 0 as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void createFile(const QByteArray& path)
{
    // The file stays empty, since only its name matters to these tests. The name goes to the
    // system as raw bytes, so it need not be valid in any charset.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", path.constData());
    ::close(fd);
}

// Every single byte after an 'x', and words of several scripts in the charset where it holds
// them.
QList<QByteArray> sampleNames(const QString& charset)
{
    QList<QByteArray> names;
    // Byte 0 would end the C string and '/' would separate folders, so neither can be in a file
    // name. That leaves 254 names. The leading 'x' keeps the byte '.' from naming the folder
    // itself.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '/')
            names.append(QByteArray("x") + char(byte));
    }
    for (const char16_t* word : SampleWords) {
        if (const std::optional<QByteArray> bytes =
                encoded(QString::fromUtf16(word), charset.toLatin1().constData()))
            names.append(*bytes);
    }
    return names;
}

// A local name and whether it is a folder's.
struct LocalEntry
{
    QByteArray name;
    // The default lets {name} stand for a file; only folders have to say so.
    bool isFolder = false;
};

// This has to be a macro: QSKIP leaves the function it is written in, so inside a helper function
// the test would simply go on. The do-while makes it a single statement that takes a semicolon.
#define REQUIRE_BUILDER(kind)                                                                      \
    do {                                                                                           \
        if (!isBuilderEmbedded(kind))                                                              \
            QSKIP("this build does not embed the builder whose names this test checks");           \
    } while (false)

} // namespace

// Qt Test runs initTestCase before the other slots, and runs a slot with a matching _data slot
// once for each row of that table. QFETCH and QTEST find the columns by name, so a renamed column
// must be renamed in both slots.
class TestJolietName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();
    void charsetsTheBuilderDoesNotKnow();
    void volumeLabel_data();
    void volumeLabel();
    void matchesTheBuilder_data();
    void matchesTheBuilder();
    void builderRefusesWhatIsInvalid_data();
    void builderRefusesWhatIsInvalid();
    void xorrisoConversion_data();
    void xorrisoConversion();
    void xorrisoVolumeLabel();
    void matchesXorriso_data();
    void matchesXorriso();

private:
    // Builds an image of a folder holding the given names; false when the builder fails.
    bool build(const QList<QByteArray>& names, const QString& charset,
               const QByteArray& label = "label", JolietRoot* root = nullptr);
    // The same with xorriso, run with the program's own arguments.
    bool buildWithXorriso(const QList<LocalEntry>& entries, const QString& charset,
                          const QByteArray& label, JolietRoot* root);

    // Null when the builder is not embedded in this build. Both are filled once by initTestCase
    // and live as long as the test object, so the builders are not prepared anew for each row.
    std::unique_ptr<BuilderPayload> m_payload;
    std::unique_ptr<BuilderPayload> m_xorrisoPayload;
};

void TestJolietName::initTestCase()
{
    if (isBuilderEmbedded(BuilderKind::Genisoimage))
        m_payload = std::make_unique<BuilderPayload>(imageBuilder(BuilderKind::Genisoimage));
    if (isBuilderEmbedded(BuilderKind::Xorriso)) {
        const ImageBuilder& xorriso = imageBuilder(BuilderKind::Xorriso);
        m_xorrisoPayload =
            std::make_unique<BuilderPayload>(xorriso.resourceName(), xorriso.programName());
    }
}

// The label and the file names reach genisoimage as raw bytes. Trouble in preparing the folder
// ends the whole run through qFatal, so false means that the builder itself failed, which some
// tests expect. In that case root is left untouched.
bool TestJolietName::build(const QList<QByteArray>& names, const QString& charset,
                           const QByteArray& label, JolietRoot* root)
{
    if (!m_payload)
        qFatal("genisoimage is not embedded: the test should have skipped");
    // The folder and the image disappear when this object goes out of scope, so the image has to
    // be read before the function returns.
    const RawTemporaryFolder work;
    const QByteArray folder = work.path() + "/folder";
    if (::mkdir(folder.constData(), 0755) != 0)
        qFatal("cannot create %s", folder.constData());
    for (const QByteArray& name : names)
        createFile(folder + '/' + name);
    const QByteArray image = work.path() + "/image.iso";
    // -jcharset names the charset in which the builder reads the local names, and -joliet-long
    // raises its limit from 64 to 103 units. These options have to agree with what the converter
    // assumes, or the predictions no longer apply.
    const int exitCode = runRaw(QFile::encodeName(m_payload->builderPath()),
                                {"-quiet", "-J", "-joliet-long", "-jcharset", charset.toLatin1(),
                                 "-l", "-r", "-V", label, "-o", image, folder + '/'},
                                m_payload->builderEnvironment());
    if (exitCode != 0)
        return false;
    if (root)
        *root = readJolietRoot(QFile::decodeName(image));
    return true;
}

// root must not be null here, unlike in build. It is written only when xorriso succeeds.
bool TestJolietName::buildWithXorriso(const QList<LocalEntry>& entries, const QString& charset,
                                      const QByteArray& label, JolietRoot* root)
{
    const RawTemporaryFolder work;
    const QByteArray folder = work.path() + "/folder";
    if (::mkdir(folder.constData(), 0755) != 0)
        qFatal("cannot create %s", folder.constData());
    for (const LocalEntry& entry : entries) {
        if (entry.isFolder)
            ::mkdir((folder + '/' + entry.name).constData(), 0755);
        else
            createFile(folder + '/' + entry.name);
    }
    // xorriso writes no image of an empty folder: one file more, not compared.
    createFile(folder + "/zz");
    // Only the paths of the temporary folder and image pass through QString. The names under test
    // are not part of the request: xorriso reads them from the disk as bytes.
    BuildRequest request;
    request.folder = QFile::decodeName(folder);
    request.image = QFile::decodeName(work.path() + "/image.iso");
    request.charset = Charset(charset);
    request.label = label;
    const QList<QByteArray> arguments =
        imageBuilder(BuilderKind::Xorriso).arguments(request, request.image);
    if (runRaw(QFile::encodeName(m_xorrisoPayload->builderPath()), arguments,
               m_xorrisoPayload->builderEnvironment()) != 0)
        return false;
    *root = readJolietRoot(request.image);
    // The extra file is looked up under its predicted name, because the charset can change it:
    // CP1258 loses the last letter, so "zz" becomes "z". removeOne takes out a single occurrence,
    // so another entry of the same name would stay.
    root->names.removeOne(jolietName("zz", request.charset, BuilderKind::Xorriso));
    return true;
}

// The expected name of an invalid input is the part before the offending byte, and the flags tell
// why it ended there. The counts and lengths in these rows describe genisoimage's rules;
// xorrisoConversion_data holds the other set.
void TestJolietName::conversion_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QString>("joliet");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("beyondBmp");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("lostLast");

    const QByteArray units103(103, 'c');
    QTest::newRow("accented UTF-8 kept") << "UTF-8" << QByteArray("caf\xc3\xa9.txt")
                                         << u"café.txt"_s << true << false << 0 << false << false;
    QTest::newRow("reserved characters") << "UTF-8" << QByteArray("a*b?c:d;e\\f") << "a_b_c_d_e_f"
                                         << true << false << 5 << false << false;
    QTest::newRow("control characters") << "UTF-8" << QByteArray("ctl\x01x\ny\x7f") << "ctl_x_y_"
                                        << true << false << 3 << false << false;
    QTest::newRow("C1 control kept through iconv")
        << "UTF-8" << QByteArray("a\xc2\x85") << u"a\u0085"_s << true << false << 0 << false
        << false;
    // In UTF-8 the byte E9 announces two more bytes, and 'x' is not one of them. The conversion
    // stops there and keeps "bad".
    QTest::newRow("invalid UTF-8")
        << "UTF-8" << QByteArray("bad\xe9x") << "bad" << false << false << 0 << false << false;
    QTest::newRow("UTF-8 cut short at the end")
        << "UTF-8" << QByteArray("trunc\xc3") << "trunc" << false << false << 0 << false << false;
    // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate")
        << "UTF-8" << QByteArray("s\xed\xa0\x80") << "s" << false << false << 0 << false << false;
    // F0 9F 98 80 is U+1F600. The input is valid, but such a character ends the name, so "ji" is
    // lost as well and beyondBmp is set instead of valid being cleared.
    QTest::newRow("emoji ends the name") << "UTF-8" << QByteArray("emo\xf0\x9f\x98\x80ji") << "emo"
                                         << true << true << 0 << false << false;
    QTest::newRow("103 units kept") << "UTF-8" << units103 << QString::fromLatin1(units103) << true
                                    << false << 0 << false << false;
    QTest::newRow("104 units cut") << "UTF-8" << units103 + 'd' << QString::fromLatin1(units103)
                                   << true << false << 0 << true << false;
    // 102 letters and two é make 104 units but 106 bytes. Cutting at 103 units leaves one whole é;
    // a limit in bytes would leave none or a broken one.
    QTest::newRow("cut counts units, not bytes")
        << "UTF-8" << QByteArray(102, 'c') + "\xc3\xa9\xc3\xa9" << QString(102, u'c') + u"é"_s
        << true << false << 0 << true << false;
    QTest::newRow("replaced past the cut are not counted")
        << "UTF-8" << units103 + "**" << QString::fromLatin1(units103) << true << false << 0 << true
        << false;
    QTest::newRow("UTF-8 name read as iso8859-1")
        << "iso8859-1" << QByteArray("caf\xc3\xa9") << u"cafÃ©"_s << true << false << 0 << false
        << false;
    // A charset with a builder table turns a byte without a character into '_' and counts it, and
    // the name stays valid. Through iconv the same byte 0x85 is kept as a control in iso8859-10,
    // as a later row shows.
    QTest::newRow("builder table: C1 byte has no character")
        << "iso8859-1" << QByteArray("x\x85") << "x_" << true << false << 1 << false << false;
    QTest::newRow("builder table: iso8859-6 digits")
        << "iso8859-6" << QByteArray("a12") << u"a\u0661\u0662"_s << true << false << 0 << false
        << false;
    QTest::newRow("builder table: older iso8859-7")
        << "iso8859-7" << QByteArray("\xa1\xa4\xc1") << u"\u02bd_Α"_s << true << false << 1 << false
        << false;
    QTest::newRow("builder table: older iso8859-8")
        << "iso8859-8" << QByteArray("\xaf\xe0") << u"\u203eא"_s << true << false << 0 << false
        << false;
    QTest::newRow("builder table: byte unassigned")
        << "iso8859-3" << QByteArray("\xa5") << "_" << true << false << 1 << false << false;
    // The case of the charset name chooses the conversion. Byte D5 becomes '_' under "cp857",
    // which has a table, and makes the name invalid under "CP857", which goes through iconv.
    QTest::newRow("builder table: names are case-sensitive")
        << "cp857" << QByteArray("\xd5") << "_" << true << false << 1 << false << false;
    QTest::newRow("iconv: upper-case name is not the builder's table")
        << "CP857" << QByteArray("\xd5") << "" << false << false << 0 << false << false;
    QTest::newRow("iconv: iso8859-10 keeps C1 controls")
        << "iso8859-10" << QByteArray("x\x85") << u"x\u0085"_s << true << false << 0 << false
        << false;
    QTest::newRow("CP1252 euro") << "CP1252" << QByteArray("\x80") << u"€"_s << true << false << 0
                                 << false << false;
    QTest::newRow("CP1252 unassigned byte")
        << "CP1252" << QByteArray("a\x81") << "a" << false << false << 0 << false << false;
    QTest::newRow("KOI8-R") << "KOI8-R " << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << u"Привет"_s
                            << true << false << 0 << false << false;
    QTest::newRow("CP437") << "CP437" << QByteArray("caf\x82") << u"café"_s << true << false << 0
                           << false << false;
    // The conversion holds back a letter that a following mark could still change. No input
    // follows the 'c' of "abc", so it never comes out and only "ab" remains, with lostLast set and
    // the name still valid.
    QTest::newRow("CP1258 loses a last letter that could combine")
        << "CP1258" << QByteArray("abc") << "ab" << true << false << 0 << false << true;
    QTest::newRow("CP1255 keeps a last letter that cannot combine")
        << "CP1255" << QByteArray("x\xe0\xe1y") << u"xאבy"_s << true << false << 0 << false
        << false;
    // ESC $ B switches to two-byte characters and ESC ( B back to ASCII. The shifts themselves
    // produce no units, so ten bytes become three characters.
    QTest::newRow("ISO-2022-JP shifts") << "iso-2022-JP" << QByteArray("k\x1b$B$\"\x1b(Bz")
                                        << u"kあz"_s << true << false << 0 << false << false;
    QTest::newRow("EUC-JP cut short")
        << "EUC-JP" << QByteArray("c\xa4") << "c" << false << false << 0 << false << false;
}

void TestJolietName::conversion()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, local);
    QFETCH(QString, joliet);

    // A list item's trailing blanks reach the converter in the shape the builder gets them.
    JolietNameConverter converter(Charset::fromItem(charset));
    QVERIFY(converter.isKnown());
    const JolietName result = converter.convert(local);
    QCOMPARE(result.name, joliet);
    QTEST(result.valid, "valid");
    QTEST(result.beyondBmp, "beyondBmp");
    QTEST(int(result.replaced), "replaced");
    QTEST(result.cut, "cut");
    QTEST(result.lostLast, "lostLast");
    // The one-call function has to give the same name as the converter object.
    QCOMPARE(jolietName(local, Charset::fromItem(charset)), joliet);
}

void TestJolietName::charsetsTheBuilderDoesNotKnow()
{
    REQUIRE_BUILDER(BuilderKind::Genisoimage);
    // In the list, but unknown to the C library: the builder refuses to start.
    JolietNameConverter lao(Charset(QStringLiteral("MuleLao-1")));
    QVERIFY(!lao.isKnown());
    // An unknown charset must not yield a usable name: the converter can still be called, but its
    // result is marked invalid.
    QVERIFY(!lao.convert("abc").valid);
    QVERIFY(!build({"abc"}, QStringLiteral("MuleLao-1")));
    QVERIFY(JolietNameConverter(Charset(QStringLiteral("iso8859-1"))).usesBuilderTable());
    QVERIFY(!JolietNameConverter(Charset(QStringLiteral("CP437"))).usesBuilderTable());
}

void TestJolietName::volumeLabel_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("joliet");
    QTest::addColumn<bool>("cut");

    QTest::newRow("16 characters kept")
        << "UTF-8" << QByteArray("0123456789abcdef") << "0123456789abcdef" << false;
    // 19 units are cut to 16, the size of the descriptor's field, so "XYZ" is dropped.
    QTest::newRow("19 characters cut")
        << "UTF-8" << QByteArray("0123456789abcdefXYZ") << "0123456789abcdef" << true;
    // A label, unlike a file name, can contain '/', and it is replaced like the other reserved
    // characters.
    QTest::newRow("reserved characters") << "UTF-8" << QByteArray("a/b:c") << "a_b_c" << false;
    // Sixteen letters of two bytes each take 32 bytes in UTF-8 but only 16 units, so nothing is
    // cut.
    QTest::newRow("16 two-byte characters")
        << "UTF-8" << QString(16, u'Ж').toUtf8() << QString(16, u'Ж') << false;
    QTest::newRow("builder table") << "iso8859-7" << QByteArray("x\xa4y") << "x_y" << false;
    QTest::newRow("euro in iso8859-15")
        << "iso8859-15" << QByteArray("caf\xe9 \xa4") << u"café €"_s << false;
}

void TestJolietName::volumeLabel()
{
    REQUIRE_BUILDER(BuilderKind::Genisoimage);
    QFETCH(QString, charset);
    QFETCH(QByteArray, label);
    QFETCH(QString, joliet);

    const JolietName result = jolietVolumeLabel(label, Charset(charset));
    QCOMPARE(result.name, joliet);
    QTEST(result.cut, "cut");
    JolietRoot root;
    // genisoimage accepts an empty folder, so no file is needed to check the label.
    QVERIFY(build({}, charset, label, &root));
    // The descriptor pads the name with blanks.
    QCOMPARE(root.volumeName, joliet.leftJustified(MaxJolietLabelUnits));
}

void TestJolietName::matchesTheBuilder_data()
{
    QTest::addColumn<QString>("charset");
    for (const char* charset : ListedCharsets)
        QTest::newRow(charset) << QString::fromLatin1(charset);
    // The builder's own tables under their exact names.
    for (const char* charset : {"cp437", "cp850", "cp866", "cp1250", "cp1251", "koi8-r"})
        QTest::newRow(charset) << QString::fromLatin1(charset);
}

void TestJolietName::matchesTheBuilder()
{
    REQUIRE_BUILDER(BuilderKind::Genisoimage);
    QFETCH(QString, charset);

    // Every single byte after an 'x', and words of several scripts: each name the builder
    // takes must come out as predicted, duplicates included.
    QList<QByteArray> candidates = sampleNames(charset);
    // 115 bytes in all, so the name is cut to 103 letters and the '*' falls past the cut.
    candidates.append(QByteArray(110, 'L') + "*tail");

    // One converter handles the names in turn, so a shift state or a held-back letter left over
    // from one name would show up in the next.
    JolietNameConverter converter{Charset(charset)};
    QVERIFY(converter.isKnown());
    QList<QByteArray> names;
    QStringList expected;
    for (const QByteArray& name : std::as_const(candidates)) {
        const JolietName joliet = converter.convert(name);
        if (!joliet.valid || joliet.beyondBmp)
            continue; // the builder would abort on these: see builderRefusesWhatIsInvalid
        names.append(name);
        expected.append(joliet.name);
    }
    // Guards against a comparison of nearly empty lists, which would pass without proving much. In
    // UTF-8 the single bytes from 0x80 up are invalid, which leaves 126 short names, 13 words and
    // the long one: 140.
    QVERIFY(names.size() > 100);
    JolietRoot root;
    QVERIFY(build(names, charset, "label", &root));
    // The order in the image is the builder's own, so both lists are sorted. Sorting keeps
    // duplicates, so their number is compared too.
    expected.sort();
    root.names.sort();
    QCOMPARE(root.names, expected);
}

void TestJolietName::builderRefusesWhatIsInvalid_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("Latin-1 byte in UTF-8") << "UTF-8" << QByteArray("caf\xe9.txt");
    // C0 AF is a two-byte form of '/', which UTF-8 forbids because a shorter one exists.
    QTest::newRow("overlong UTF-8") << "UTF-8" << QByteArray("over\xc0\xafx");
    QTest::newRow("unassigned CP1252 byte") << "CP1252" << QByteArray("x\x81y");
    // A4 opens a two-byte character, but 0x41 cannot be its second byte.
    QTest::newRow("broken EUC-JP pair") << "EUC-JP" << QByteArray("d\xa4\x41");
}

void TestJolietName::builderRefusesWhatIsInvalid()
{
    REQUIRE_BUILDER(BuilderKind::Genisoimage);
    QFETCH(QString, charset);
    QFETCH(QByteArray, name);

    QVERIFY(!JolietNameConverter(Charset(charset)).convert(name).valid);
    // The second name is valid, so one bad name is enough to make the whole image fail.
    QVERIFY(!build({name, "other"}, charset));
}

// xorriso's limit is 104 units for a file with an extension and 103 for other names and for
// folders. A name that is too long loses letters from the base first, down to 100 units, and then
// from the extension.
void TestJolietName::xorrisoConversion_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("joliet");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("cut");

    const QByteArray a150(150, 'a');
    QTest::newRow("short name kept")
        << "UTF-8" << QByteArray("notes.txt") << false << "notes.txt" << true << 0 << false;
    QTest::newRow("104 units with a dot kept") << "UTF-8" << QByteArray(100, 'a') + ".txt" << false
                                               << QString(100, u'a') + ".txt" << true << 0 << false;
    QTest::newRow("no dot: 103 units")
        << "UTF-8" << QByteArray(110, 'b') << false << QString(103, u'b') << true << 0 << true;
    // The same 104 units that fit as a file are cut to 103 as a folder, which costs the final 't'.
    QTest::newRow("a folder's dot does not count")
        << "UTF-8" << QByteArray(100, 'd') + ".txt" << true << QString(100, u'd') + ".tx" << true
        << 0 << true;
    QTest::newRow("ends in a dot: 103 units") << "UTF-8" << QByteArray(110, 'e') + "." << false
                                              << QString(103, u'e') << true << 0 << true;
    QTest::newRow("short extension kept whole")
        << "UTF-8" << a150 + ".xxx" << false << QString(100, u'a') + ".xxx" << true << 0 << true;
    // 94 + 1 + 10 = 105 units, one too many. The base is already under 100, so it stays whole and
    // the extension drops from 10 to 9 letters.
    QTest::newRow("long extension after a short base")
        << "UTF-8" << QByteArray(94, 'b') + "." + QByteArray(10, 'x') << false
        << QString(94, u'b') + "." + QString(9, u'x') << true << 0 << true;
    // The extension starts at the last dot, so ".tar" belongs to the base. 100 letters of the base
    // and ".gzi" make 104.
    QTest::newRow("long extension after a long base")
        << "UTF-8" << a150 + ".tar.gzip" << false << QString(100, u'a') + ".gzi" << true << 0
        << true;
    QTest::newRow("only an extension")
        << "UTF-8"
        << "." + QByteArray(110, 'x') << false << "." + QString(103, u'x') << true << 0 << true;
    QTest::newRow("emoji: one _ each") << "UTF-8" << QByteArray("e\xf0\x9f\x98\x80x.txt") << false
                                       << "e_x.txt" << true << 1 << false;
    // Each emoji becomes one '_' first, giving 101 + 3 = 104 units, and the cut to 103 then drops
    // the last. The count remains 3, while genisoimage's rule leaves out replacements past the
    // cut.
    QTest::newRow("emoji replaced before the cut")
        << "UTF-8" << QByteArray(101, 'q') + QByteArray("\xf0\x9f\x98\x80").repeated(3) << false
        << QString(101, u'q') + "__" << true << 3 << true;
    QTest::newRow("reserved characters and controls")
        << "UTF-8" << QByteArray("a*b:c;d?e\\f\tg") << false << "a_b_c_d_e_f_g" << true << 6
        << false;
    QTest::newRow("DEL kept") << "UTF-8" << QByteArray("del\x7fx") << false << u"del\x7fx"_s << true
                              << 0 << false;
    QTest::newRow("not UTF-8: refused")
        << "UTF-8" << QByteArray("caf\xe9") << false << "caf" << false << 0 << false;
    // Byte A4 is the euro sign here but '_' in genisoimage's table, so the builder kind has to be
    // passed on wherever a name is predicted.
    QTest::newRow("no table of its own: iso8859-7 through iconv")
        << "iso8859-7" << QByteArray("x\xa4y") << false << u"x€y"_s << true << 0 << false;
}

void TestJolietName::xorrisoConversion()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, local);
    QFETCH(bool, isFolder);
    QFETCH(QString, joliet);

    JolietNameConverter converter(Charset(charset), BuilderKind::Xorriso);
    QVERIFY(converter.isKnown());
    QVERIFY(!converter.usesBuilderTable());
    const JolietName result = converter.convert(local, isFolder);
    QCOMPARE(result.name, joliet);
    QTEST(result.valid, "valid");
    // Characters past U+FFFF are replaced here instead of ending the name, so this flag stays
    // unset even for the emoji rows.
    QVERIFY(!result.beyondBmp);
    QTEST(int(result.replaced), "replaced");
    QTEST(result.cut, "cut");
}

void TestJolietName::xorrisoVolumeLabel()
{
    REQUIRE_BUILDER(BuilderKind::Xorriso);
    // Cut at 16 units; only characters past U+FFFF change, reserved ones and controls stay.
    const QList<std::pair<QByteArray, QString>> labels = {
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {"a*b:c?d", "a*b:c?d"},
        {"tab\there", "tab\there"},
        {"L\xf0\x9f\x98\x80Z", "L_Z"},
        {QString(16, u'é').toUtf8(), QString(16, u'é')},
    };
    for (const auto& [label, joliet] : labels) {
        const JolietName predicted =
            jolietVolumeLabel(label, Charset(QStringLiteral("UTF-8")), BuilderKind::Xorriso);
        QCOMPARE(predicted.name, joliet);
        JolietRoot root;
        // No entries are needed for a label, since buildWithXorriso adds a file of its own.
        QVERIFY(buildWithXorriso({}, QStringLiteral("UTF-8"), label, &root));
        QCOMPARE(root.volumeName, joliet.leftJustified(MaxJolietLabelUnits));
    }
}

void TestJolietName::matchesXorriso_data()
{
    QTest::addColumn<QString>("charset");
    for (const char* charset : ListedCharsets)
        QTest::newRow(charset) << QString::fromLatin1(charset);
}

void TestJolietName::matchesXorriso()
{
    REQUIRE_BUILDER(BuilderKind::Xorriso);
    QFETCH(QString, charset);

    // Every single byte after an 'x', words of several scripts, and long names of each shape
    // the cut treats apart, as files and as folders: each must come out as predicted.
    QList<LocalEntry> candidates;
    for (const QByteArray& name : sampleNames(charset)) {
        candidates.append({name});
        candidates.append({QByteArray(120, 'w') + name + ".doc"});
    }
    const QByteArray a150(150, 'a');
    for (const QByteArray& name :
         {a150, a150 + ".iso", QByteArray(94, 'b') + "." + QByteArray(12, 'x'),
          QByteArray(120, 'c') + ".tar.gzip", "." + QByteArray(110, 'y'),
          QByteArray(108, 'z') + ".", QByteArray("emoji \xf0\x9f\x98\x80 \xf0\x9f\x8e\x89.txt")}) {
        candidates.append({name});
        // The prefix keeps the folder from having the same path as the file just added.
        candidates.append({"dir" + name, true});
    }

    JolietNameConverter converter(Charset(charset), BuilderKind::Xorriso);
    QVERIFY(converter.isKnown());
    QList<LocalEntry> entries;
    QStringList expected;
    for (const LocalEntry& entry : std::as_const(candidates)) {
        // The folder flag has to match the entry on disk, because it decides whether a dot counts
        // and so where the name is cut.
        const JolietName joliet = converter.convert(entry.name, entry.isFolder);
        // Invalid names are refused; two names alike in Joliet are refused too (xorriso
        // numbers them).
        if (!joliet.valid || expected.contains(joliet.name))
            continue;
        entries.append(entry);
        expected.append(joliet.name);
    }
    // CP1258 makes most single bytes after an x the same name: it loses the last letter.
    QVERIFY(entries.size() > 40);
    // Filled only after the entries have been filtered: a single refused name would make the whole
    // build fail, and a numbered duplicate would match no prediction.
    JolietRoot root;
    QVERIFY(buildWithXorriso(entries, charset, "label", &root));
    expected.sort();
    root.names.sort();
    QCOMPARE(root.names, expected);
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJolietName)
#include "tst_jolietname.moc"
