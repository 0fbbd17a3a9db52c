#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <iconv.h>
#include <optional>

// One iconv conversion between two charsets, closed with the object.
class IconvConverter
{
public:
    IconvConverter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvConverter()
    {
        if (isValid())
            iconv_close(m_handle);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // Whether the system knows both charsets.
    bool isValid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input, including the shift back to the initial state that stateful
    // charsets (ISO-2022-JP) need; nothing when a byte or character has no equivalent.
    std::optional<QByteArray> convert(QByteArrayView input) const;

private:
    iconv_t m_handle;
};
