/*
 * Builds the Options in two steps: the parser fills variables and checks ranges and exclusions,
 * then the code after it checks what depends on several options or on what this build can do. The
 * int alternative is an exit status, for help as for a mistake. An address not known as loopback
 * is accepted only with TLS and passwords together, or with --insecure-listen.
 */
#include "monitor/options.h"

#include "cli/command_line.h"
#include "history/store_paths.h"
#include "monitor/run_program.h"
#include "monitor/time_feed.h"

namespace monitor {

std::variant<Options, int> ParseOptions(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app;
    cli::Describe(app, "tempravox-monitor",
                  "Watches every attached KSQ-5528 Tempravox unit, records its history and serves its state to\n"
                  "Prometheus. See tempravox-monitor(8).");
    Options options;
    // Set before the options are declared, because the help text of --store quotes it as the
    // default.
    options.store = history::SystemStorePath();
    // The parser writes --listen into this string and it is split only after parsing, so the
    // default takes the same path as a given address.
    std::string listen = options.listen.host + ":" + std::to_string(options.listen.port);
    CLI::Option* listenOption =
        app.add_option("--listen", listen, "Address and port of the HTTP server (default 127.0.0.1:9528)")
            ->type_name("ADDR:PORT");
    CLI::Option* storeOption =
        app.add_option("--store", options.store, "The history store (default " + options.store + ")")->type_name("PATH");
    CLI::Option* textfileOption =
        app.add_option("--textfile", options.textfileDirectory,
                       "Also write the metrics to DIR/tempravox.prom for node_exporter's textfile collector")
            ->type_name("DIR");
    app.add_option("--interval", options.intervalS, "Seconds between textfile writes (default 15)")
        ->check(CLI::Range(1, 86400))
        ->type_name("SECONDS");
    // Kept apart from options.onEvent until parsing is over, since the program and its arguments
    // come from two options in any order.
    std::string program;
    app.add_option("--on-event", program, "A program run for each event, the event in its environment")
        ->type_name("PROGRAM");
    std::vector<std::string> arguments;
    app.add_option("--on-event-arg", arguments, "An argument for that program (repeat for more)")
        ->type_name("ARG")
        ->allow_extra_args(false)  // one argument per option: a word after it is a mistake, not an argument
        ->take_all();
    app.add_option("--event-timeout", options.eventTimeoutS, "Seconds the program may run (default 30)")
        ->check(CLI::Range(1, 3600))
        ->type_name("SECONDS");
    CLI::Option* chronyOption = app.add_option("--chrony-socket", options.chronySocket,
                                               "Send each fix's time to chronyd's refclock SOCK socket at PATH")
                                    ->type_name("PATH");
    // The demo touches neither the machine's units nor its store, and hands nothing to other programs.
    app.add_flag("--demo", options.demo,
                 "Serve simulated units and a recorded week instead of the machine's (on a free port "
                 "unless --listen is given)")
        ->excludes(storeOption)
        ->excludes(textfileOption)
        ->excludes(chronyOption)
        ->excludes("--on-event");

    std::string webConfig;
    app.add_option("--web-config", webConfig,
                   "TLS and passwords: a file in the exporter web configuration format (see tempravox-monitor(8))")
        ->type_name("FILE");
    bool insecure = false;
    app.add_flag("--insecure-listen", insecure,
                 "Serve plain HTTP without passwords on an address other hosts reach (a trusted network only)");

    if (const auto exit = cli::Parse(app, args, out, err))
        return *exit;
    const auto usage = [&err](const std::string& message) {
        err << "tempravox-monitor: " << message << "\n";
        return cli::ExitUsage;
    };
    const std::optional<ListenAddress> address = ParseListenAddress(listen);
    if (!address)
        return usage("--listen " + listen + ": use ADDR:PORT, e.g. 127.0.0.1:9528 or [::1]:9528");
    options.listen = *address;
    if (options.demo && listenOption->count() == 0)
        options.listen.port = 0;
    // Loaded before the address check, which needs to know whether the file brings TLS and users.
    if (!webConfig.empty()) {
        std::string error;
        std::optional<WebConfig> web = LoadWebConfig(webConfig, error);
        if (!web)
            return usage(error);
        options.web = std::move(*web);
    }
    // TLS alone would let anyone in, and passwords alone would cross the network readable, so it
    // takes both.
    options.secured = options.web.tls && !options.web.users.empty();
    if (!IsLoopback(options.listen) && !options.secured && !insecure)
        return usage("--listen " + listen + " can be reached from other hosts: add --web-config FILE with " +
                     (options.web.tls ? "basic_auth_users" : options.web.users.empty() ? "tls_server_config and basic_auth_users" : "tls_server_config") +
                     ", or --insecure-listen on a trusted network");
    // Arguments without a program would otherwise be dropped silently, as onEvent is filled only
    // when a program is given.
    if (!arguments.empty() && program.empty())
        return usage("--on-event-arg needs --on-event");
    if (!program.empty() && !CanRunPrograms())
        return usage("--on-event: this system's build runs no programs; the journal has every event");
    if (options.chronySocket && !HasTimeFeed())
        return usage("--chrony-socket: this system's build has no chrony time feed");
    // The program goes first, then its arguments in the order given; without --on-event the list
    // stays empty.
    if (!program.empty()) {
        options.onEvent.push_back(program);
        options.onEvent.insert(options.onEvent.end(), arguments.begin(), arguments.end());
    }
    return options;
}

}  // namespace monitor
