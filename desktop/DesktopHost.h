// The desktop stand-in for the phone: parses the `snake` options and runs the frame loop.
#pragma once

namespace desktop {

int runHost(int argc, char** argv);

}  // namespace desktop
