#include "DesktopHost.h"

namespace desktop {

int runHost(int argc, char** argv) { return 0; }

}  // namespace desktop
