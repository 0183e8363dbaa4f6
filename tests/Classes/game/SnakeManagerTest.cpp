// The client state: values before login, the clock conversion and the mail list order.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "net/SnakeManager.h"

namespace {

class SnakeManagerTest : public testsupport::EngineTest {};

TEST_F(SnakeManagerTest, BeforeLoginTheIdsAreUnset) {
    SnakeManager* manager = SnakeManager::getInstance();
    // The manager is a single shared instance, so the id is set here and not taken as left by
    // whatever ran before.
    manager->setUserid(-1);
    EXPECT_EQ(manager->getUserId(), -1);
    EXPECT_EQ(manager->getEffect(), -1);
    EXPECT_EQ(manager->getFonts(), "Arial");
}

TEST_F(SnakeManagerTest, ServerTimesMapThroughTheMiddleOfTheClockExchange) {
    SnakeManager* manager = SnakeManager::getInstance();
    // Unsynchronised, a server time reads as itself.
    EXPECT_EQ(manager->getLocalTime(12345), 12345);
    // The middle of 1000 and 1100 is 1050, which is matched with server time 50000; 51000 is 1000
    // later and so reads 2050.
    manager->setClockSync(1000, 1100, 50000);
    EXPECT_EQ(manager->getLocalTime(50000), 1050);
    EXPECT_EQ(manager->getLocalTime(51000), 2050);
    // An odd round trip halves toward zero.
    manager->setClockSync(1000, 1101, 50000);
    // The round trip of 101 halves to 50, so the middle is again 1050.
    EXPECT_EQ(manager->getLocalTime(50000), 1050);
    // All zeros make the offset 0 again, so later users of the shared manager see server times
    // unchanged.
    manager->setClockSync(0, 0, 0);
}

TEST_F(SnakeManagerTest, CurrentTimeCountsMillisecondsOfTheEngineClock) {
    SnakeManager* manager = SnakeManager::getInstance();
    int64_t before = manager->getCurrentTime();
    harness->advance(1.5f, 0.5f);
    EXPECT_EQ(manager->getCurrentTime() - before, 1500);
}

TEST_F(SnakeManagerTest, NewMailsGoToTheFrontInListOrder) {
    SnakeManager* manager = SnakeManager::getInstance();
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& mail : manager->getAllMail()) out.push_back(mail->mailtitle);
        return out;
    };
    // The list may already hold mails, so the size is checked as growth and only the first three
    // titles are compared.
    size_t before = manager->getAllMail().size();
    myMail a, b, c;
    a.mailtitle = "A";
    b.mailtitle = "B";
    c.mailtitle = "C";
    c.mailtype = 1;
    c.data = 30.f;
    // Each mail is put in front of the one before it, so {a, b} leaves B, A, and the later {c}
    // makes C, B, A.
    manager->setMyMail({a, b});
    manager->setMyMail({c});
    std::vector<std::string> got = titles();
    ASSERT_EQ(got.size(), before + 3);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_FLOAT_EQ(manager->getAllMail()[0]->data, 30.f);
}

}  // namespace
