// The `snake` program. The game's application delegate registers itself when constructed; construct it
// here, before runHost, once the game provides one.
#include "DesktopHost.h"

int main(int argc, char** argv) { return desktop::runHost(argc, argv); }
