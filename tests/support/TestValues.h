// Numbers that several suites share, each named once.
#pragma once

namespace testsupport {

// The logged-in player's user id in the suites that run a match, its HUD or the autopilot.
constexpr int kTestPlayerId = 4242;
// The common-strings file holds texts 1 .. kCommonTexts: every interface text the game cites.
constexpr int kCommonTexts = 155;

}  // namespace testsupport
