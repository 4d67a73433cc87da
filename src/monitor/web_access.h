// What checking a password and a client certificate takes from the system: bcrypt (libxcrypt), a
// digest (GnuTLS) and the TLS session's peer (GnuTLS). The Windows build has none of them (mingw-w64
// has neither library), and its --web-config is refused before any is asked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace monitor {

bool IsBcryptHash(const std::string& hash);
// The password against the hash, compared in constant time; false for anything that is not bcrypt.
bool BcryptMatches(const std::string& password, const std::string& hash);

using Digest = std::array<std::uint8_t, 32>;
// SHA-256 of the name, the password and the hash: what is kept of a pair that passed.
Digest CredentialDigest(const std::string& user, const std::string& password, const std::string& hash);
bool SameDigest(const Digest& a, const Digest& b);  // in constant time

enum class PeerCertificate { None, Verified, Refused };
// The client's certificate on a TLS session (libmicrohttpd's gnutls_session_t), verified against the
// server's client authorities.
PeerCertificate ClientCertificate(void* tlsSession);

}  // namespace monitor
