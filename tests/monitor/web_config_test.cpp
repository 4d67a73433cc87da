// TLS and passwords: the web configuration file as promtool checks it and as the monitor reads it, the
// monitor as a program serving over TLS with basic authentication (its refusals, its slowing of a
// guesser, its client certificates), and Debian's Prometheus scraping it so. Certificates are made here
// with openssl; Prometheus runs unprivileged on loopback from the test_tools fixture.
#include <crypt.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "attack_clients.h"
#include "daemon_on_bus.h"
#include "monitor/options.h"
#include "monitor/password_check.h"
#include "monitor/web_config.h"

namespace {

using attack::MonitorProcess;
using monitor_test::Has;

// Checks the monitor's web configuration at two levels: the first two tests call the loader and
// the option parser directly, while the others start the monitor program and ask it for /metrics
// over TLS. The suite's certificates and every YAML file lie in one folder, because the
// configurations name certificates by bare file names. That folder is filled once before the first
// test, while each test gets a store folder of its own. The helpers build on one another: a
// configuration is written, a monitor started with it, and clients made for the port it reports.
constexpr const char* Password = "correct horse battery staple";

// The random salt comes from the system because no bytes are passed in, so two calls give
// different hashes of the same password. A count of 5 means 2^5 = 32 rounds, which keeps hashing
// and checking quick.
std::string Bcrypt(const std::string& password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    crypt_data data{};
    crypt_gensalt_rn("$2b$", 5, nullptr, 0, salt, sizeof salt);
    // The result points into data, which ends with this function; returning a std::string copies
    // it out in time.
    return crypt_rn(password.c_str(), salt, &data, sizeof data);
}

// The temporary stream closes at the end of the statement, so the text is on disk before a program
// is told to read it. An existing file is truncated, which lets one name be used again for several
// texts.
void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// With set -e the first failing command ends the whole list, so 0 means that each step succeeded.
// Other values are the raw wait status of std::system, where an exit status of 1 appears as 256 on
// Linux, so compare only with 0.
int Shell(const std::string& command) { return std::system(("set -e; " + command + " >/dev/null 2>&1").c_str()); }

// A CA, a server certificate for 127.0.0.1 and a client certificate signed by it, and one signed by
// no one the server trusts.
class WebConfig : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new monitor_test::TemporaryFolder;
        const std::string d = folder_->path().string();
        // The common start of four commands: with -x509 added it makes a self-signed certificate,
        // without it a request for the CA to sign. The -nodes option leaves the keys unencrypted,
        // so that no program asks for a passphrase.
        const std::string key = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        // The order matters: the CA must exist before it signs, and each request before its
        // certificate. The server's address goes in through the san file because clients check an
        // IP address against subjectAltName, and openssl x509 -req does not by itself take
        // extensions from a request.
        ASSERT_EQ(Shell("cd " + d + "; " + key + "-x509 -days 2 -subj /CN=test-ca -keyout ca.key -out ca.crt; " + key +
                        "-subj /CN=127.0.0.1 -keyout server.key -out server.csr; printf 'subjectAltName=IP:127.0.0.1' > san; "
                        "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile san "
                        "-out server.crt; " + key + "-subj /CN=client -keyout client.key -out client.csr; "
                        "openssl x509 -req -in client.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -out client.crt; " +
                        key + "-x509 -days 2 -subj /CN=stranger -keyout stranger.key -out stranger.crt"),
                  0);
    }
    static void TearDownTestSuite() { delete folder_; }

    std::filesystem::path dir() const { return folder_->path(); }
    // A web configuration of TLS and the user "prometheus", with `extra` lines under tls_server_config.
    std::string config(const std::string& name, const std::string& extra = {})
    {
        const std::filesystem::path path = dir() / name;
        // The extra lines land directly after key_file, so they must be indented by two spaces and
        // end in a newline; otherwise they leave tls_server_config or run into the next key.
        Write(path, "tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n" + extra +
                        "http_server_config:\n  headers:\n    Strict-Transport-Security: max-age=31536000\n"
                        "basic_auth_users:\n  prometheus: " + Bcrypt(Password) + "\n");
        return path.string();
    }
    // Port 0 lets the kernel pick a free port, which the caller then reads from the returned
    // process. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    std::unique_ptr<MonitorProcess> start(const std::string& webConfig, const std::string& listen = "127.0.0.1:0")
    {
        auto monitor = std::make_unique<MonitorProcess>(
            TEMPRAVOX_MONITOR_PROGRAM,
            std::vector<std::string>{"--store", (store.path() / "h.sqlite").string(), "--listen", listen, "--web-config", webConfig});
        EXPECT_NE(monitor->port, 0) << monitor->startLine;
        return monitor;
    }
    // Trusts the test CA alone, so a request succeeds only if the server shows the certificate
    // made for 127.0.0.1. Certificate and key go together; leaving both out gives empty paths and
    // a client that presents none. The read timeout is long because the answer to a slowed guess
    // takes seconds.
    std::unique_ptr<httplib::SSLClient> client(std::uint16_t port, const char* certificate = nullptr, const char* key = nullptr)
    {
        const std::string c = certificate ? (dir() / certificate).string() : "", k = key ? (dir() / key).string() : "";
        auto ssl = std::make_unique<httplib::SSLClient>("127.0.0.1", port, c, k);
        ssl->set_ca_cert_path((dir() / "ca.crt").string().c_str());
        ssl->enable_server_certificate_verification(true);
        ssl->set_read_timeout(20, 0);
        return ssl;
    }
    // One for each test, so no monitor finds the database of an earlier one. As a fixture member
    // it outlives the monitors that tests hold in local variables.
    monitor_test::TemporaryFolder store;
    static monitor_test::TemporaryFolder* folder_;
};
monitor_test::TemporaryFolder* WebConfig::folder_ = nullptr;

TEST_F(WebConfig, TheFileAsPromtoolChecksItAndAsTheMonitorReadsIt)
{
    const std::string good = config("good.yml", "  client_auth_type: RequireAndVerifyClientCert\n  client_ca_file: ca.crt\n"
                                                "  min_version: TLS13\n");
    // The same file goes through promtool and then through the monitor's loader, so the two must
    // agree on the format.
    EXPECT_EQ(Shell(std::string(TEMPRAVOX_PROMTOOL) + " check web-config " + good), 0);
    std::string error;
    const auto loaded = monitor::LoadWebConfig(good, error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_TRUE(loaded->tls);
    EXPECT_EQ(loaded->tls->clientAuth, monitor::ClientAuth::RequireAndVerify);
    EXPECT_EQ(loaded->tls->minVersion, "TLS13");
    // The loader returns the content of the certificate file, not its name.
    EXPECT_TRUE(loaded->tls->certificatePem.starts_with("-----BEGIN CERTIFICATE-----"));
    EXPECT_EQ(loaded->users.size(), 1u);
    EXPECT_EQ(loaded->headers, (monitor::Headers{{"Strict-Transport-Security", "max-age=31536000"}}));

    struct Row {
        const char* legend;
        std::string text;
        const char* said;
    };
    const std::string tls = "tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n";
    const Row rows[] = {
        {"an unknown key", "tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n  cipher_suites: [x]\n",
         "tls_server_config.cipher_suites (line 4): not a setting this server has"},
        {"a password in the clear", "basic_auth_users:\n  alice: hunter2\n", "basic_auth_users.alice: not a bcrypt hash"},
        {"a key file missing", "tls_server_config:\n  cert_file: server.crt\n", "cert_file and key_file are needed"},
        {"a file that is not there", "tls_server_config:\n  cert_file: nothing.crt\n  key_file: server.key\n", "cannot read"},
        {"client authorities without verifying", tls + "  client_ca_file: ca.crt\n", "client_ca_file goes with"},
        {"a certificate never verified", tls + "  client_auth_type: RequireAnyClientCert\n", "use NoClientCert"},
        {"an unknown version", tls + "  min_version: SSL3\n", "use TLS10, TLS11, TLS12 or TLS13"},
        {"a header that changes framing", "http_server_config:\n  headers:\n    Content-Length: '5'\n", "Content-Length"},
        {"not YAML", "tls_server_config: [\n", "--web-config"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        Write(dir() / "bad.yml", row.text);
        EXPECT_FALSE(monitor::LoadWebConfig((dir() / "bad.yml").string(), error));
        EXPECT_TRUE(Has(error, row.said)) << error;
        // Checked for each row, though only one holds this password: a message may name the entry
        // but must not quote its value.
        EXPECT_FALSE(Has(error, "hunter2"));
    }
}

TEST_F(WebConfig, AnAddressOtherHostsReachNeedsTlsAndPasswordsOrTheInsecureFlag)
{
    const std::string secured = config("secured.yml");
    Write(dir() / "tls-only.yml", "tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n");
    struct Row {
        std::vector<std::string> args;
        const char* said;  // nothing: accepted
    };
    const Row rows[] = {
        {{"--listen", "0.0.0.0:9528"}, "--listen 0.0.0.0:9528 can be reached from other hosts: add --web-config FILE"},
        {{"--listen", "[::]:9528"}, "add --web-config FILE with tls_server_config and basic_auth_users"},
        {{"--listen", "0.0.0.0:9528", "--web-config", (dir() / "tls-only.yml").string()}, "with basic_auth_users, or --insecure-listen"},
        {{"--listen", "0.0.0.0:9528", "--web-config", secured}, nullptr},
        {{"--listen", "0.0.0.0:9528", "--insecure-listen"}, nullptr},
        {{"--listen", "127.0.0.2:9528"}, nullptr},
        {{"--listen", "[::1]:9528"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.at(1));
        std::ostringstream out, err;
        const auto parsed = monitor::ParseOptions(row.args, out, err);
        // The parser answers with an int, the exit status, when it refuses, and with another
        // alternative when it accepts. A row with text must therefore hold an int and a row with
        // nullptr must not.
        EXPECT_EQ(std::holds_alternative<int>(parsed), row.said != nullptr);
        if (row.said) {
            EXPECT_EQ(std::get<int>(parsed), 2);
            EXPECT_TRUE(Has(err.str(), row.said)) << err.str();
        }
    }
}

TEST_F(WebConfig, ServedOverTlsOnlyWithThePasswordAndTheHeaders)
{
    const auto monitor = start(config("served.yml"));
    EXPECT_TRUE(Has(monitor->startLine, "listening on https://127.0.0.1:")) << monitor->startLine;
    EXPECT_TRUE(Has(monitor->startLine, " with passwords"));

    auto tls = client(monitor->port);
    const httplib::Result none = tls->Get("/metrics");
    ASSERT_TRUE(none) << httplib::to_string(none.error());
    EXPECT_EQ(none->status, 401);
    EXPECT_EQ(none->get_header_value("WWW-Authenticate"), "Basic realm=\"tempravox-monitor\", charset=\"UTF-8\"");
    // A wrong password for a real user and the right password for an unknown one must get the same
    // status, so that it does not tell which names exist.
    for (const auto& [user, password] : {std::pair{"prometheus", "wrong"}, {"nobody", Password}}) {
        tls->set_basic_auth(user, password);
        const httplib::Result refused = tls->Get("/metrics");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401) << user;
    }
    tls->set_basic_auth("prometheus", Password);
    const httplib::Result ok = tls->Get("/metrics");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_TRUE(Has(ok->body, "tempravox_units 0\n"));
    EXPECT_EQ(ok->get_header_value("Strict-Transport-Security"), "max-age=31536000");

    // Plain HTTP on the TLS port gets no page.
    const std::string plain = attack::Ask(monitor->port, attack::Get("/metrics"), std::chrono::seconds(3)).answer;
    // Only the absence of the page is checked, so an empty answer passes as well as an error.
    EXPECT_FALSE(Has(plain, "tempravox_units"));
    // The monitor is stopped and waited for before the rest of its output is read, so the search
    // for the password also covers what it prints while stopping.
    kill(monitor->pid(), SIGTERM);
    EXPECT_EQ(monitor->wait(), 0);
    EXPECT_FALSE(Has(monitor->rest(std::chrono::seconds(1)), Password));
}

TEST_F(WebConfig, AGuesserIsSlowedAndAClientWithThePasswordIsNot)
{
    const auto monitor = start(config("slowed.yml"));
    auto good = client(monitor->port);
    good->set_basic_auth("prometheus", Password);
    ASSERT_EQ(good->Get("/metrics")->status, 200);  // known from now on
    auto guesser = client(monitor->port);
    guesser->set_basic_auth("prometheus", "guess");
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(guesser->Get("/metrics")->status, 401);
    // The next guess waits out a delay of seconds; the known client is answered meanwhile.
    auto guess = std::async(std::launch::async, [&] { return guesser->Get("/metrics")->status; });
    // Gives the guess time to reach the monitor, so that the next request really is made while it
    // waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(good->Get("/metrics")->status, 200);
    // A wait of zero seconds only polls: the guess must still be pending after the good client has
    // its answer.
    EXPECT_EQ(guess.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Waits the delay out, so this guess no longer takes up a waiting place when the burst below
    // begins.
    EXPECT_EQ(guess.get(), 401);
    // More guesses waiting at once than one client may have are turned away at once; the ones waiting
    // are answered when the monitor stops.
    std::vector<std::future<int>> many;
    // The limit plus two guesses are sent, each from its own thread and connection: the limit's
    // worth may wait, and exactly two are left over to get 429.
    for (std::size_t i = 0; i < monitor::PasswordCheck::MaxWaitingPerClient + 2; ++i)
        many.push_back(std::async(std::launch::async, [&] {
            auto c = client(monitor->port);
            c->set_basic_auth("prometheus", "guess");
            const httplib::Result r = c->Get("/metrics");
            return r ? r->status : 0;
        }));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::size_t turnedAway = 0;
    // The poll comes first because get() would block on a guess still waiting, and the count would
    // then hang until its delay ended.
    for (auto& f : many)
        turnedAway += f.wait_for(std::chrono::seconds(0)) == std::future_status::ready && f.get() == 429;
    EXPECT_EQ(turnedAway, 2u);
    // Stopping the monitor also releases the guesses still waiting. Futures from std::async block
    // in their destructors, so without this the test would sit through the remaining delays.
    kill(monitor->pid(), SIGTERM);
    EXPECT_EQ(monitor->wait(), 0);
}

TEST_F(WebConfig, ClientCertificatesVerifiedAgainstTheAuthorities)
{
    const auto monitor = start(config("clients.yml", "  client_auth_type: RequireAndVerifyClientCert\n  client_ca_file: ca.crt\n"));
    struct Row {
        const char* legend;
        const char* certificate;
        const char* key;
        int status;  // 0: no answer
    };
    // A missing or untrusted certificate is expected to get a 403 page, not a broken handshake,
    // which would show as 0.
    const Row rows[] = {
        {"none", nullptr, nullptr, 403},
        {"one of no authority trusted", "stranger.crt", "stranger.key", 403},
        {"one the authority signed", "client.crt", "client.key", 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        auto tls = client(monitor->port, row.certificate, row.key);
        // The password is right in every row, so the certificate alone decides the status.
        tls->set_basic_auth("prometheus", Password);
        const httplib::Result r = tls->Get("/metrics");
        EXPECT_EQ(r ? r->status : 0, row.status);
    }
}

TEST_F(WebConfig, PrometheusScrapesItOverTlsWithBasicAuth)
{
    const auto monitor = start(config("scraped.yml"));
    const std::uint16_t prometheusPort = [] {
        // A free port: bound by the kernel, then given back.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the kernel choose; getsockname then reads the
        // choice back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        close(fd);
        return ntohs(a.sin_port);
    }();
    Write(dir() / "prometheus.yml",
          "global:\n  scrape_interval: 1s\nscrape_configs:\n  - job_name: tempravox\n    scheme: https\n"
          "    tls_config:\n      ca_file: " + (dir() / "ca.crt").string() + "\n    basic_auth:\n      username: prometheus\n"
          "      password: '" + Password + "'\n    static_configs:\n      - targets: ['127.0.0.1:" + std::to_string(monitor->port) + "']\n");
    const std::string data = (store.path() / "prometheus-data").string();
    // The process helper is used here just to run Prometheus; its port is the one chosen above,
    // not one read from its output.
    MonitorProcess prometheus(std::string(TEMPRAVOX_TEST_TOOLS_ROOT) + "/usr/bin/prometheus",
                              {"--config.file=" + (dir() / "prometheus.yml").string(), "--storage.tsdb.path=" + data,
                               "--web.listen-address=127.0.0.1:" + std::to_string(prometheusPort)});
    httplib::Client api("127.0.0.1", prometheusPort);
    std::string last;
    // At most 60 rounds with pauses of 500 ms, so about 30 seconds plus the requests. Until
    // Prometheus listens, Get fails and last stays empty; an empty query result has no "value"
    // either, so both cases try again.
    for (int i = 0; i < 60 && !Has(last, "\"value\":[") ; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The query decodes to "tempravox_units == 0". In PromQL this comparison filters, so a
        // series comes back only once the metric has been scraped and is 0.
        if (const httplib::Result r = api.Get("/api/v1/query?query=tempravox_units%20%3D%3D%200"); r && r->status == 200)
            last = r->body;
    }
    EXPECT_TRUE(Has(last, "\"job\":\"tempravox\"")) << last;
    // Asked after the loop, because a target has no "up" health before its first successful
    // scrape.
    const httplib::Result targets = api.Get("/api/v1/targets");
    ASSERT_TRUE(targets);
    EXPECT_TRUE(Has(targets->body, "\"health\":\"up\"")) << targets->body;
}

}  // namespace
