// --web-config FILE: TLS and passwords in the exporter web configuration format that Prometheus'
// exporters read (and `promtool check web-config` checks), the part of it this server does:
//
//   tls_server_config:
//     cert_file: server.crt          # paths relative to the file's folder
//     key_file: server.key
//     client_auth_type: RequireAndVerifyClientCert   # or NoClientCert (default), VerifyClientCertIfGiven
//     client_ca_file: clients.crt    # the authorities a client certificate is verified against
//     min_version: TLS12             # TLS10 to TLS13 (default TLS12)
//   http_server_config:
//     headers: {Strict-Transport-Security: max-age=31536000}
//   basic_auth_users:
//     prometheus: $2y$10$...         # bcrypt hashes only
//
// Anything else in the file is refused by name, never passed over.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "monitor/http_routes.h"

namespace monitor {

enum class ClientAuth { None, VerifyIfGiven, RequireAndVerify };

struct TlsSettings {
    std::string certificatePem;  // the chain, as read
    std::string keyPem;
    std::string clientCaPem;  // empty without client certificates
    ClientAuth clientAuth = ClientAuth::None;
    std::string minVersion = "TLS12";
};

struct WebConfig {
    std::optional<TlsSettings> tls;
    std::map<std::string, std::string> users;  // name: bcrypt hash
    Headers headers;  // on every answer
};

// The file read and checked; nothing (and `error`, naming the file, the key and the fault) otherwise.
std::optional<WebConfig> LoadWebConfig(const std::string& path, std::string& error);
// Whether this system's build has TLS and passwords at all.
bool BuildHasWebConfig();

}  // namespace monitor
