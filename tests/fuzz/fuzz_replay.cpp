// Feeds kept inputs to the fuzz entry point without libFuzzer, so that every build replays the
// corpus and the crash reproducers. Arguments: folders (each file in them is an input, but
// README.md) or files. Fails when an input cannot be read or there is none.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

QFileInfoList inputsOf(const QString& argument)
{
    const QFileInfo given(argument);
    if (!given.isDir())
        return {given};
    QFileInfoList inputs;
    for (const QFileInfo& file :
         QDir(argument).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (file.fileName() != QLatin1String("README.md"))
            inputs.append(file);
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const QFileInfo& input : inputsOf(QFile::decodeName(argv[i]))) {
            const QByteArray path = QFile::encodeName(input.filePath());
            QFile file(input.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", path.constData());
                return 1;
            }
            const QByteArray data = file.readAll();
            std::printf("%s (%lld bytes)\n", path.constData(), static_cast<long long>(data.size()));
            std::fflush(stdout); // names the input that crashes
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()),
                                   size_t(data.size()));
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
