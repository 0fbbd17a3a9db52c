#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <iconv.h>
#include <optional>

// One iconv conversion between two charsets, closed with the object. A default-constructed or
// moved-from converter knows no charset.
class IconvConverter
{
public:
    IconvConverter() = default;
    IconvConverter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvConverter() { close(); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    IconvConverter(IconvConverter&& other) noexcept;
    IconvConverter& operator=(IconvConverter&& other) noexcept;

    // Whether the system knows both charsets.
    bool isValid() const { return m_handle != noHandle(); }

    // Converts all of the input, including the shift back to the initial state that stateful
    // charsets (ISO-2022-JP) need; nothing when a byte or character has no equivalent.
    std::optional<QByteArray> convert(QByteArrayView input) const;

    // What a reader that never shifts back to the initial state gets (the image builder's
    // -jcharset decoding): the output up to the first invalid or cut-short sequence.
    struct Unflushed
    {
        qsizetype size = 0;    // bytes written at the start of the buffer
        bool complete = false; // all of the input was converted
        bool heldBack = false; // complete, and the shift back would still have written more
    };
    // Writes into buffer, grown when too small and reused across calls to spare allocations.
    Unflushed convertUnflushed(QByteArrayView input, QByteArray& buffer) const;

private:
    static iconv_t noHandle() { return reinterpret_cast<iconv_t>(-1); }

    void close();
    bool convertFromStart(QByteArrayView input, QByteArray& buffer, char*& out,
                          size_t& outLeft) const;
    bool shiftBack(char*& out, size_t& outLeft) const;

    iconv_t m_handle = noHandle();
};
