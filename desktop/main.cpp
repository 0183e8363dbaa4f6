#include "DesktopHost.h"

int main(int argc, char** argv) { return desktop::runHost(argc, argv); }
