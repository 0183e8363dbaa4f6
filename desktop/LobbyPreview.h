// --show: a lobby screen opened over the main menu at start, so that each screen can be looked at (and
// captured with --screenshot) without a server. Screens that show other players are filled with sample
// players named from the robot names; the connection notice of the menu is taken down first, since without
// a server it would sit under every preview.
#pragma once

#include <string>

namespace desktop {

// Opens the named screen (one of lobbyScreens()); false when the main menu is not on screen.
bool showLobbyScreen(const std::string& name);

}  // namespace desktop
