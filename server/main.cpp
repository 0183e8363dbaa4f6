// snake-server: the lobby and room servers of the game, in one process or (--role) one of them. Prints its
// ports as one JSON line on standard output once it listens, and stops cleanly on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <asio.hpp>

#include "GameServer.h"
#include "Log.h"
#include "ServerOptions.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    ServerOptions options;
    std::string error;
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        if (error == "help") {
            std::fputs(ServerOptions::usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "snake-server: %s\n%s", error.c_str(), ServerOptions::usage());
        return 2;
    }
    Log::setLevel(options.logLevel);

    GameServer server(options);
    if (!server.start(error)) {
        Log::error("%s", error.c_str());
        return 1;
    }
    asio::signal_set signals(server.io(), SIGINT, SIGTERM);
    signals.async_wait([&](const asio::error_code& e, int signal) {
        if (e) return;
        Log::info("signal %d: stopping", signal);
        server.stop();
    });
    std::printf("%s\n", server.portsLine().c_str());
    std::fflush(stdout);
    if (options.servesLobby()) Log::info("lobby on port %u", unsigned(server.lobbyPort()));
    if (options.servesRooms()) Log::info("room server on port %u", unsigned(server.roomPort()));
    Log::info("data in %s", options.dataDir.c_str());
    server.run();
    Log::info("stopped");
    return 0;
}
