/*
 * Encodes a volume label in the chosen charset with iconv and checks its length in bytes. The
 * result holds either the bytes or a message for the user saying why the label was refused.
 */
#include "VolumeLabel.h"

#include <cerrno>
#include <iconv.h>

namespace {

class IconvConverter
{
public:
    IconvConverter(const QByteArray& to, const char* from)
        : m_handle(iconv_open(to.constData(), from))
    {}
    ~IconvConverter()
    {
        if (isValid())
            iconv_close(m_handle);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // iconv_open reports failure as -1 cast to the handle type, not as null, and such a handle
    // must not be closed.
    bool isValid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input, including the shift back to the initial state that stateful
    // charsets (ISO-2022-JP) need; nothing when a character has no equivalent.
    std::optional<QByteArray> convert(QByteArray input) const
    {
        // Room for eight bytes per input byte, plus 16 so that an empty label still has space for
        // a shift sequence. Running out would count as a failed conversion.
        QByteArray output(input.size() * 8 + 16, Qt::Uninitialized);
        char* in = input.data();
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        if (iconv(m_handle, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        // outLeft is what stayed unused: a three-byte label gets 40 bytes, and if 37 are left,
        // three are kept.
        output.truncate(output.size() - static_cast<qsizetype>(outLeft));
        return output;
    }

private:
    iconv_t m_handle;
};

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

EncodedVolumeLabel encodeVolumeLabel(const QString& label, const QString& charsetName)
{
    std::optional<QByteArray> bytes;
    const IconvConverter converter(charsetName.toLatin1(), "UTF-8");
    if (converter.isValid())
        bytes = converter.convert(label.toUtf8());
    else if (isAscii(label))
        bytes = label.toLatin1(); // a charset the system does not know; the builder may
    // Reached without bytes when a character has no equivalent, or when the charset is unknown and
    // the label is not plain ASCII.
    if (!bytes) {
        return {std::nullopt, QStringLiteral("The volume label \"%1\" cannot be written in the "
                                             "charset %2. Change the label or the charset.")
                                  .arg(label, charsetName)};
    }
    // The limit counts encoded bytes, not characters: "é" takes one byte in ISO-8859-1 but two in
    // UTF-8.
    if (bytes->size() > MaxVolumeLabelBytes) {
        return {std::nullopt,
                QStringLiteral("The volume label \"%1\" takes %2 bytes in the charset %3; an "
                               "image allows at most %4. Shorten the label.")
                    .arg(label)
                    .arg(bytes->size())
                    .arg(charsetName)
                    .arg(MaxVolumeLabelBytes)};
    }
    return {bytes, {}};
}
