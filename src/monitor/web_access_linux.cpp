/*
 * Checks passwords with libxcrypt, and makes digests and judges client certificates with GnuTLS.
 * The functions share no state.
 */
#include <crypt.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <cstring>
#include <memory>

#include "monitor/web_access.h"

namespace monitor {

bool IsBcryptHash(const std::string& hash)
{
    // The prefix picks out bcrypt; crypt_checksalt then refuses a malformed or unsupported setting
    // behind it.
    return (hash.starts_with("$2a$") || hash.starts_with("$2b$") || hash.starts_with("$2y$")) &&
           crypt_checksalt(hash.c_str()) == CRYPT_SALT_OK;
}

bool BcryptMatches(const std::string& password, const std::string& hash)
{
    if (!IsBcryptHash(hash))
        return false;
    // crypt_data is 32 KiB: on the heap, not the checking thread's stack.
    const auto data = std::make_unique<crypt_data>();
    // The stored hash is also the setting: its cost and salt are used again, so the right password
    // gives the same string.
    const char* result = crypt_rn(password.c_str(), hash.c_str(), data.get(), sizeof(crypt_data));
    if (!result)
        return false;
    const std::size_t length = std::strlen(result);
    // A length difference counts as a mismatch from the start, and the loop still covers the whole
    // hash.
    unsigned char differ = length != hash.size();
    for (std::size_t i = 0; i < hash.size(); ++i)
        differ |= static_cast<unsigned char>(hash[i] ^ (i < length ? result[i] : 0));
    return differ == 0;
}

Digest CredentialDigest(const std::string& user, const std::string& password, const std::string& hash)
{
    std::string text = user;
    // The zero bytes keep the fields apart: "ab" with "c" must not give the digest of "a" with
    // "bc".
    text += '\0';
    text += password;
    text += '\0';
    text += hash;
    Digest digest{};
    gnutls_hash_fast(GNUTLS_DIG_SHA256, text.data(), text.size(), digest.data());
    return digest;
}

bool SameDigest(const Digest& a, const Digest& b)
{
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

PeerCertificate ClientCertificate(void* tlsSession)
{
    const auto session = static_cast<gnutls_session_t>(tlsSession);
    unsigned count = 0;
    if (!session || !gnutls_certificate_get_peers(session, &count) || count == 0)
        return PeerCertificate::None;
    unsigned status = 0;
    // Both are needed: the call can succeed and still report an unverified certificate in status.
    if (gnutls_certificate_verify_peers2(session, &status) != GNUTLS_E_SUCCESS || status != 0)
        return PeerCertificate::Refused;
    return PeerCertificate::Verified;
}

}  // namespace monitor
