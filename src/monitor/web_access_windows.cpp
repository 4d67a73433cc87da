#include "monitor/web_access.h"

namespace monitor {

// Never asked: this build refuses --web-config (web_config_none.cpp). What is answered refuses.
bool IsBcryptHash(const std::string&) { return false; }
bool BcryptMatches(const std::string&, const std::string&) { return false; }
Digest CredentialDigest(const std::string&, const std::string&, const std::string&) { return {}; }
bool SameDigest(const Digest&, const Digest&) { return false; }
PeerCertificate ClientCertificate(void*) { return PeerCertificate::Refused; }

}  // namespace monitor
