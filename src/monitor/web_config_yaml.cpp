/*
 * Turns the YAML file named by --web-config into a WebConfig, refusing the whole file at the first
 * thing it does not accept. LoadWebConfig parses the text, checks the top-level keys, then hands
 * each section to its own reader. The readers share OnlyKeys and Text for checking and throw a
 * Fault, which LoadWebConfig turns into the error text. Certificates and keys are read during
 * loading, so the result holds their contents and not their paths.
 */
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "monitor/web_access.h"
#include "monitor/web_config.h"

namespace monitor {

namespace {

// Not derived from std::exception, so it needs its own catch. The text leaves out the option and
// file path, which LoadWebConfig puts in front.
struct Fault {
    std::string what;
};

std::string Where(const YAML::Node& node, const std::string& key)
{
    return key + (node.Mark().is_null() ? "" : " (line " + std::to_string(node.Mark().line + 1) + ")");
}

void OnlyKeys(const YAML::Node& map, const std::string& where, const std::set<std::string>& known)
{
    // A section whose name stands alone with nothing under it is a null node, not an empty
    // mapping, so it is refused here.
    if (!map.IsMap())
        throw Fault{where + ": not a mapping"};
    for (const auto& entry : map) {
        const std::string key = entry.first.as<std::string>();
        if (!known.contains(key))
            throw Fault{Where(entry.first, (where.empty() ? "" : where + ".") + key) + ": not a setting this server has"};
    }
}

std::string Text(const YAML::Node& node, const std::string& where)
{
    // Numbers and booleans are scalars too and pass as their text; null, lists and mappings do
    // not.
    if (!node.IsScalar())
        throw Fault{Where(node, where) + ": not a string"};
    return node.as<std::string>();
}

std::string ReadFile(const std::filesystem::path& folder, const std::string& name, const std::string& where)
{
    // A relative name counts from the configuration file's folder, not the working directory:
    // "cert.pem" beside /etc/app/web.yml is /etc/app/cert.pem.
    const std::filesystem::path path = std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : folder / name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The stream's own state shows a failed open, but a failed copy out of rdbuf() marks the
    // output stream instead; the empty test catches that, and an empty file.
    if (!in || content.str().empty())
        throw Fault{where + ": cannot read " + path.string()};
    return content.str();
}

TlsSettings Tls(const YAML::Node& node, const std::filesystem::path& folder)
{
    const std::string where = "tls_server_config";
    OnlyKeys(node, where, {"cert_file", "key_file", "client_auth_type", "client_ca_file", "min_version"});
    if (!node["cert_file"] || !node["key_file"])
        throw Fault{where + ": cert_file and key_file are needed"};
    TlsSettings tls;
    tls.certificatePem = ReadFile(folder, Text(node["cert_file"], where + ".cert_file"), where + ".cert_file");
    tls.keyPem = ReadFile(folder, Text(node["key_file"], where + ".key_file"), where + ".key_file");
    if (node["client_auth_type"]) {
        const std::string type = Text(node["client_auth_type"], where + ".client_auth_type");
        if (type == "NoClientCert")
            tls.clientAuth = ClientAuth::None;
        else if (type == "VerifyClientCertIfGiven")
            tls.clientAuth = ClientAuth::VerifyIfGiven;
        else if (type == "RequireAndVerifyClientCert")
            tls.clientAuth = ClientAuth::RequireAndVerify;
        else  // a certificate never verified proves nothing: RequestClientCert and RequireAnyClientCert
            throw Fault{where + ".client_auth_type " + type +
                        ": use NoClientCert, VerifyClientCertIfGiven or RequireAndVerifyClientCert"};
    }
    if (node["client_ca_file"])
        tls.clientCaPem = ReadFile(folder, Text(node["client_ca_file"], where + ".client_ca_file"), where + ".client_ca_file");
    // ReadFile never returns empty text, so an empty clientCaPem means no CA was given. Both
    // mismatches fail: None with a CA is true != false, RequireAndVerify without one is false !=
    // true.
    if ((tls.clientAuth == ClientAuth::None) != tls.clientCaPem.empty())
        throw Fault{where + ": client_ca_file goes with a client_auth_type that verifies, and only with one"};
    if (node["min_version"]) {
        tls.minVersion = Text(node["min_version"], where + ".min_version");
        if (tls.minVersion != "TLS10" && tls.minVersion != "TLS11" && tls.minVersion != "TLS12" && tls.minVersion != "TLS13")
            throw Fault{where + ".min_version " + tls.minVersion + ": use TLS10, TLS11, TLS12 or TLS13"};
    }
    return tls;
}

Headers ServerHeaders(const YAML::Node& node)
{
    OnlyKeys(node, "http_server_config", {"headers"});
    Headers headers;
    if (!node["headers"])
        return headers;
    // The headers the exporters allow: none that would change how an answer is framed or read.
    static const std::set<std::string> allowed = {"Strict-Transport-Security", "X-Content-Type-Options",
                                                  "X-Frame-Options", "X-XSS-Protection", "Content-Security-Policy"};
    // The comparison is exact, so "x-frame-options" is refused although HTTP ignores case in
    // header names.
    OnlyKeys(node["headers"], "http_server_config.headers", allowed);
    for (const auto& entry : node["headers"]) {
        const std::string name = entry.first.as<std::string>();
        const std::string value = Text(entry.second, "http_server_config.headers." + name);
        // A line break would end the header and start another. A YAML block value written with "|"
        // normally keeps its final newline and is refused too.
        if (value.find_first_of("\r\n") != std::string::npos)
            throw Fault{"http_server_config.headers." + name + ": one line only"};
        headers.emplace_back(name, value);
    }
    return headers;
}

}  // namespace

std::optional<WebConfig> LoadWebConfig(const std::string& path, std::string& error)
{
    try {
        std::ifstream in(path);
        if (!in) {
            error = "--web-config " + path + ": cannot be read";
            return std::nullopt;
        }
        const YAML::Node root = YAML::Load(in);
        WebConfig config;
        // An empty file, or one with only comments, is valid and gives the defaults.
        if (root.IsNull())
            return config;
        OnlyKeys(root, "", {"tls_server_config", "http_server_config", "basic_auth_users"});
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (root["tls_server_config"])
            config.tls = Tls(root["tls_server_config"], folder);
        if (root["http_server_config"])
            config.headers = ServerHeaders(root["http_server_config"]);
        // OnlyKeys is not used here because the keys are user names, free to choose.
        if (const YAML::Node users = root["basic_auth_users"]) {
            if (!users.IsMap())
                throw Fault{"basic_auth_users: not a mapping"};
            for (const auto& entry : users) {
                const std::string name = entry.first.as<std::string>();
                // The name only: a hash is a secret too, and never said.
                const std::string hash = Text(entry.second, "basic_auth_users." + name);
                if (!IsBcryptHash(hash))
                    throw Fault{"basic_auth_users." + name + ": not a bcrypt hash (e.g. htpasswd -nBC 10 \"\" | tr -d ':')"};
                // Basic authentication sends "name:password" and splits at the first colon, so a
                // name containing one could never match.
                if (name.empty() || name.find(':') != std::string::npos)
                    throw Fault{"basic_auth_users: a user name is not empty and has no ':'"};
                config.users.emplace(name, hash);
            }
        }
        return config;
    } catch (const Fault& fault) {
        error = "--web-config " + path + ": " + fault.what;
    } catch (const YAML::Exception& e) {
        // Covers syntax errors from Load and failed as() conversions, such as a key that is itself
        // a list.
        error = "--web-config " + path + ": " + e.what();
    }
    return std::nullopt;
}

bool BuildHasWebConfig() { return true; }

}  // namespace monitor
