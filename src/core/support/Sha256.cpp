/*
 * Wraps one OpenSSL digest context that the constructor sets up, addData feeds and hexResult
 * finalises, in that order; a step libcrypto refuses becomes an exception.
 */
#include "support/Sha256.h"

#include <openssl/evp.h>
#include <stdexcept>

void Sha256::ContextDeleter::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    // A throw here still frees an allocated context, because m_context is already a complete
    // member.
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available from libcrypto");
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView data)
{
    if (EVP_DigestUpdate(m_context.get(), data.data(), size_t(data.size())) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

QByteArray Sha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 final failed");
    // Only the first length bytes are filled: 32 for SHA-256, which toHex turns into 64 digits.
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}
