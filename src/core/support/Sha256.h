#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct evp_md_ctx_st;

// A SHA-256 digest fed piece by piece, through OpenSSL's libcrypto: it uses the processor's
// SHA instructions where there are some, about eight times faster than QCryptographicHash here
// (1 GiB in 0.55 s against 4.2 s). Throws std::runtime_error when libcrypto cannot set it up.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // The digest as 64 lower-case hexadecimal digits; nothing can be added afterwards.
    QByteArray hexResult();

private:
    struct ContextDeleter
    {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
};
