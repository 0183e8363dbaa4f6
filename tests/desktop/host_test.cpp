/*
 * Tests the desktop host at three levels: the option parser alone, a DesktopHost run inside the
 * test process, and the built binary started through a shell. The in-process tests turn arguments
 * into HostOptions with parse(), give them to a DesktopHost, and check what run() returns, the
 * frame times it recorded and the text it wrote. The program tests see the exit status, stdout and
 * the files left on disk, all through runProgram(). expectSummary() holds the rules for the JSON
 * summary line that both kinds of run print.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "EngineHarness.h"
#include "HostOptions.h"
#include "ReadmeSynopsis.h"
#include "TempDir.h"
#include "engine/base/Clock.h"
#include "engine/base/RunSummary.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Director.h"

using desktop::HostOptions;
using testsupport::EngineTest;

namespace {

// The argv entries point into the strings of args, which outlive the call. "snake" fills the
// program-name slot, so argc is one more than args.size().
bool parse(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
    std::vector<const char*> argv{"snake"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return desktop::parseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// status stays -1 when the pipe cannot be opened or the shell does not exit normally. No real exit
// code is negative, so -1 cannot be mistaken for one.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the built program (arguments quoted for the shell); stdout is captured, stderr discarded.
ProgramRun runProgram(const std::vector<std::string>& args) {
    // No display and no sound device, whatever the machine has.
    std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(SNAKE_BINARY_DIR) + "/desktop/snake";
    // Single quotes keep spaces and shell characters literal, so an argument must not contain a
    // single quote itself.
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>/dev/null";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    // Reading goes on until fread returns 0, and only then is the pipe closed. A child with more
    // output than the pipe holds would otherwise block or lose its stdout early.
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    // pclose waits for the child and returns a wait status, not an exit code, so it has to be
    // unpacked with the macros below.
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// `sceneTag` < 0: any tag (the program runs the game's own first scene).
void expectSummary(const std::string& line, int frames, int sceneTag) {
    // A failed ASSERT returns from this helper alone; the calling test carries on after it.
    rapidjson::Document doc;
    doc.Parse(line.c_str());
    ASSERT_FALSE(doc.HasParseError()) << line;
    ASSERT_TRUE(doc.IsObject());
    // Presence and type are checked before any value is read, because RapidJSON's operator[] and
    // GetInt64() need an existing member of the right type.
    for (const char* key : {"frames", "scene_tag", "frame_us_median", "frame_us_max"}) {
        ASSERT_TRUE(doc.HasMember(key)) << key;
        EXPECT_TRUE(doc[key].IsInt64()) << key;
    }
    EXPECT_EQ(doc["frames"].GetInt64(), frames);
    if (sceneTag >= 0) {
        EXPECT_EQ(doc["scene_tag"].GetInt64(), sceneTag);
    }
    // Timings differ between machines, so just their order and sign are fixed.
    EXPECT_LE(doc["frame_us_median"].GetInt64(), doc["frame_us_max"].GetInt64());
    EXPECT_GE(doc["frame_us_median"].GetInt64(), 0);
}

}  // namespace

// One HostOptions goes through all the calls, so the test also shows that parsing starts from
// defaults again: the last call expects an empty serverHost and a fixedDt of 0.0, although the
// second call set both.
TEST(HostOptionsTest, ValidCommandLinesAreRead) {
    HostOptions o;
    std::string error;
    // Both spellings of a value are covered here: "--data-dir d" as two arguments and
    // "--resources=r" as one.
    ASSERT_TRUE(parse({"--no-render", "--frames", "600", "--data-dir", "d", "--resources=r"}, o, error)) << error;
    EXPECT_TRUE(o.noRender);
    EXPECT_EQ(o.frames, 600);
    EXPECT_DOUBLE_EQ(o.fixedDt, 1.0 / 60.0) << "fixed step by default without a window";
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.resources, "r");

    ASSERT_TRUE(parse({"--headless", "--fixed-dt", "0.02", "--play", "single-timed", "--autoplay", "--screenshot",
                       "shot.png:120", "--server", "127.0.0.1:9000", "--package", "pkg/game.apk"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(o.fixedDt, 0.02);
    EXPECT_EQ(o.playMode, "single-timed");
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.screenshotFile, "shot.png");
    // The number after the colon is the frame: "shot.png:120" gives the file shot.png and frame
    // 120. With no colon, as in the last call below, the frame is 0.
    EXPECT_EQ(o.screenshotFrame, 120);
    EXPECT_EQ(o.serverHost, "127.0.0.1");
    EXPECT_EQ(o.serverPort, 9000);
    EXPECT_EQ(o.packageFile, "pkg/game.apk");
    EXPECT_EQ(o.rasterThreads, 0) << "automatic unless asked";

    ASSERT_TRUE(parse({"--headless", "--raster-threads", "3"}, o, error)) << error;
    EXPECT_EQ(o.rasterThreads, 3);
    // An explicit 0 is accepted and equals the default, while -1 and 9 are in the refused list of
    // the next test.
    ASSERT_TRUE(parse({"--raster-threads=0"}, o, error)) << error;
    EXPECT_EQ(o.rasterThreads, 0);

    ASSERT_TRUE(parse({"--window", "1024x768", "--show", "sport-room"}, o, error)) << error;
    EXPECT_EQ(o.windowWidth, 1024);
    EXPECT_EQ(o.windowHeight, 768);
    EXPECT_EQ(o.showScreen, "sport-room");

    ASSERT_TRUE(parse({"--scan-image", "pics/code.png", "--share-page", "https://share.example:8443"}, o, error))
        << error;
    EXPECT_EQ(o.scanImage, "pics/code.png");
    EXPECT_EQ(o.sharePage, "https://share.example:8443");

    ASSERT_TRUE(parse({"--screenshot", "out/last.png"}, o, error));
    EXPECT_TRUE(o.serverHost.empty()) << "no --server: the game's own default";
    EXPECT_TRUE(o.packageFile.empty());
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_TRUE(o.showScreen.empty());
    EXPECT_EQ(o.screenshotFile, "out/last.png");
    EXPECT_EQ(o.screenshotFrame, 0);
    EXPECT_DOUBLE_EQ(o.fixedDt, 0.0) << "a window runs in real time";
    EXPECT_FALSE(o.dataDir.empty());
    EXPECT_EQ(o.resources, SNAKE_DEFAULT_RESOURCES);
}

TEST(HostOptionsTest, InvalidCommandLinesAreRefusedWithAReason) {
    // Each inner list is one whole command line. Together they cover missing and empty values,
    // numbers out of range or with trailing characters, a value given to a plain flag, unknown
    // names and stray words. The last two put --screenshot and --frames in either order, so the
    // check between them must not depend on which is read first.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},           {"--frames", "0"},         {"--frames", "12x"},      {"--fixed-dt", "-1"},
        {"--fixed-dt", "abc"},  {"--fixed-dt", "nan"},     {"--play", "arcade"},     {"--server", "localhost"},
        {"--server", ":80"},    {"--server", "h:70000"},   {"--screenshot", ":5"},   {"--data-dir", ""},
        {"--bogus"},            {"--no-render=yes"},       {"extra"},                {"--package"},
        {"--package", ""},      {"--window", "1024"},      {"--window", "0x720"},    {"--window", "1280x"},
        {"--window", "99999x720"}, {"--show", "inbox"},     {"--show"},              {"--raster-threads"},
        {"--raster-threads", "-1"}, {"--raster-threads", "9"}, {"--raster-threads", "two"},
        // Steps that would freeze time: lost in the clock's microseconds, or no step at all.
        {"--fixed-dt", "1e-300"}, {"--fixed-dt", "0"},     {"--fixed-dt", "0.0001"}, {"--fixed-dt", "-nan"},
        {"--fixed-dt", "inf"},
        {"--scan-image"},        {"--scan-image", ""},      {"--share-page", "share.example"},
        {"--share-page", "://host"}, {"--share-page", "http://"}, {"--share-page", "http://h/x?y"},
        // A frame the run never reaches.
        {"--screenshot", "f.png:50", "--frames", "5"},     {"--frames", "5", "--screenshot=f.png:6"},
    };
    for (const auto& args : bad) {
        // Fresh objects for each case, so a message left by one case cannot satisfy the non-empty
        // check of the next.
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// Checks the help in both directions: every entry of a fixed table must appear in it, and every
// option found in it must parse. A new option that takes a value needs an entry in the table and a
// sample value in the chain below, or the parse fails.
TEST(HostOptionsTest, HelpNamesEveryOptionWithItsArgument) {
    const std::string help = desktop::hostUsage();
    // Each option with the name of its argument, as a reader of the help meets it.
    const char* const options[] = {
        "--headless ",       "--no-render ",         "--frames N ",                 "--fixed-dt SECONDS ",
        "--play MODE ",      "--autoplay ",          "--screenshot FILE[:FRAME] ",  "--data-dir DIR ",
        "--server HOST:PORT ", "--package FILE ",    "--resources DIR ",           "--help ",
        "--window WIDTHxHEIGHT ", "--show SCREEN ",   "--raster-threads N ", "--scan-image FILE ",
        "--share-page URL ",
    };
    for (const char* option : options) {
        // The two leading spaces tie the match to the layout of the option list, so a mention
        // inside running text with single spaces does not count.
        EXPECT_NE(help.find(std::string("  ") + option), std::string::npos) << option;
    }
    for (const std::string& mode : desktop::playModes()) EXPECT_NE(help.find(mode), std::string::npos) << mode;
    for (const std::string& screen : desktop::lobbyScreens()) EXPECT_NE(help.find(screen), std::string::npos) << screen;
    // Every option the help lists is one the program takes.
    size_t at = 0;
    while ((at = help.find("  --", at)) != std::string::npos) {
        // at is the first of the two spaces, so the name starts at at + 2. For "  --frames N" at
        // position 0, end is 10 and the name is the 8 characters "--frames".
        size_t end = help.find_first_of(" \n", at + 2);
        std::string option = help.substr(at + 2, end - at - 2);
        std::vector<std::string> args{option};
        // Options with no line here are tried alone, as flags. Modes and screens use the first
        // entry of the program's own lists, so renaming one does not break this test.
        if (option == "--frames") args.push_back("5");
        if (option == "--fixed-dt") args.push_back("0.02");
        if (option == "--raster-threads") args.push_back("2");
        if (option == "--play") args.push_back(desktop::playModes()[0]);
        if (option == "--screenshot") args.push_back("shot.png");
        if (option == "--data-dir" || option == "--resources") args.push_back("dir");
        if (option == "--server") args.push_back("127.0.0.1:9000");
        if (option == "--package") args.push_back("game.apk");
        if (option == "--window") args.push_back("1024x768");
        if (option == "--show") args.push_back(desktop::lobbyScreens()[0]);
        if (option == "--scan-image") args.push_back("code.png");
        if (option == "--share-page") args.push_back("http://127.0.0.1:8080");
        HostOptions o;
        std::string error;
        EXPECT_TRUE(parse(args, o, error)) << option << ": " << error;
        // Continuing after the name makes the search advance; from the same position it would find
        // this option for ever.
        at = end;
    }
}

TEST(HostOptionsTest, TheReadmeListsTheOptionsAsTheHelpDoes) {
    const std::string block = testsupport::readmeSynopsis("snake [options]");
    ASSERT_FALSE(block.empty()) << "no \"snake [options]\" block in README.md";
    // The whole text is compared, so a difference in spacing or line ends fails as well as a
    // missing option.
    EXPECT_EQ("usage: " + block, desktop::hostUsage());
}

TEST_F(EngineTest, TheHostRunsSixHundredFramesAndSummarisesThem) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--no-render", "--frames", "600", "--data-dir", harness->writablePath() + "data"}, options, error));
    // Two ways into the summary: a value set directly, and a provider callback that sets one when
    // it is called. Both must turn up in the printed line.
    engine::RunSummary::getInstance().set("mode", "single-endless");
    engine::RunSummary::getInstance().addProvider([](engine::RunSummary& s) { s.set("food", 1000); });
    desktop::DesktopHost host(options);
    std::ostringstream out;
    ASSERT_EQ(host.run(out), 0);
    EXPECT_EQ(host.frameTimesUs().size(), 600u);
    // The host's list of frame times and the director's own counter must agree on the number of
    // frames.
    EXPECT_EQ(harness->director()->getTotalFrames(), 600u);

    std::string text = out.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The first newline is also the last character, which rules out a second line.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "exactly one line";
    expectSummary(text.substr(0, text.size() - 1), 600, desktop::DesktopHost::kDefaultSceneTag);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_STREQ(doc["mode"].GetString(), "single-endless");
    EXPECT_EQ(doc["food"].GetInt(), 1000);
}

TEST_F(EngineTest, TheHostStopsWhenTheGameEndsAndAdvancesTimeByTheFixedStep) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--no-render", "--frames", "600", "--fixed-dt", "0.02", "--data-dir",
                       harness->writablePath() + "data"},
                      options, error));
    engine::Director* director = harness->director();
    int watcher = 0;
    int frames = 0;
    double gameSeconds = 0.0;
    int64_t clockAtFirstFrame = 0;
    // Registered before run() so that it sees the first frame. It captures locals by reference, so
    // the run must be over before they go out of scope.
    director->getScheduler()->schedule(
        [&](float dt) {
            if (frames++ == 0) clockAtFirstFrame = engine::Clock::nowUs();
            gameSeconds += dt;
            // Ending on the 50th call, far below the limit of 600, shows that the game can stop
            // the loop before --frames does.
            if (frames == 50) director->end();
        },
        &watcher, 0.f, false, "watch");
    desktop::DesktopHost host(options);
    std::ostringstream out;
    ASSERT_EQ(host.run(out), 0);
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(host.frameTimesUs().size(), 50u) << "the loop stops on the frame the game ended";
    // dt arrives as a float, so the sum of 50 steps comes close to 1.0 second but need not hit it
    // exactly.
    EXPECT_NEAR(gameSeconds, 50 * 0.02, 1e-4);
    // The first reading is taken inside frame 1 and the clock last moves for frame 50, so 49 steps
    // lie between: 49 * 20000 = 980000 microseconds.
    EXPECT_EQ(engine::Clock::nowUs() - clockAtFirstFrame, 49 * 20000) << "the engine clock moves one step a frame";
    std::string text = out.str();
    ASSERT_FALSE(text.empty());
    expectSummary(text.substr(0, text.size() - 1), 50, desktop::DesktopHost::kDefaultSceneTag);
}

TEST_F(EngineTest, AnUnusableDataDirectoryStopsTheStartWithAReason) {
    // A regular file stands where a parent directory is needed, so "data" cannot be created below
    // it. The inner braces close the stream, which gets the "x" onto disk before the host starts.
    const std::string file = harness->writablePath() + "not-a-directory";
    { std::ofstream(file) << "x"; }
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--no-render", "--frames", "10", "--data-dir", file + "/data"}, options, error));
    desktop::DesktopHost host(options);
    std::ostringstream out;
    EXPECT_EQ(host.run(out), 1);
    EXPECT_TRUE(out.str().empty()) << "no summary for a run that never started";
    EXPECT_TRUE(host.frameTimesUs().empty());
    EXPECT_TRUE(harness->logContains("cannot use")) << "the reason is logged";
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "x") << "the file in the way is left alone";
}

TEST(SnakeProgramTest, RunsHeadlessAndPrintsOneSummaryLine) {
    testsupport::TempDir scratch("snake-host");
    ASSERT_FALSE(scratch.path().empty());
    const std::string dataDir = scratch.file("data");
    ProgramRun run = runProgram({"--no-render", "--frames", "600", "--fixed-dt", "0.0166667", "--data-dir", dataDir});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
    // -1 accepts any scene tag, since the program chooses its own first scene.
    expectSummary(run.out.substr(0, run.out.size() - 1), 600, -1);
    EXPECT_TRUE(std::filesystem::is_directory(dataDir)) << "the data directory is made and used";

    // A refused command line exits with 2 and prints nothing on stdout, unlike --help, which exits
    // with 0 and prints its text there.
    ProgramRun bad = runProgram({"--frames", "-3"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--no-render"), std::string::npos);
}

TEST(SnakeProgramTest, FailsWithANonZeroStatusWhenItCannotDoWhatWasAsked) {
    std::string pattern = (std::filesystem::temp_directory_path() / "snake-host-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer. From here on pattern
    // is the real directory name, and the paths below are built from it.
    ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
    const std::string dataDir = pattern + "/data";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    // Status 2 marks a command line refused up front, 1 a run that started from valid options but
    // could not do its work, and 0 success.
    const Case cases[] = {
        {"screenshot into a directory that does not exist",
         {"--headless", "--frames", "3", "--screenshot", pattern + "/no/such/dir/shot.png"}, 1},
        {"screenshot frame after the last frame", {"--headless", "--frames", "5", "--screenshot", pattern + "/late.png:50"}, 2},
        {"a step that freezes time", {"--no-render", "--frames", "5", "--fixed-dt", "1e-300"}, 2},
        {"screenshot of a frame that is drawn", {"--headless", "--frames", "3", "--screenshot", pattern + "/shot.png:2"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the cases are const. The added data directory keeps what the runs store
        // inside the scratch directory.
        std::vector<std::string> args = c.args;
        args.push_back("--data-dir");
        args.push_back(dataDir);
        EXPECT_EQ(runProgram(args).status, c.status);
    }
    EXPECT_FALSE(std::filesystem::exists(pattern + "/late.png"));
    EXPECT_TRUE(std::filesystem::exists(pattern + "/shot.png"));
    // The checks before this are EXPECTs, which do not return, so the directory is removed even
    // after a failed case.
    std::filesystem::remove_all(pattern);
}
