// The lobby services' store on both backends: purchases (at once from several connections, as several
// lobby processes on one database would buy), rentals, what is worn, the profile, and the leaderboards.
#include <atomic>
#include <thread>
#include <vector>

#include "StoreSuite.h"

namespace {

class LobbyStoreTest : public StoreSuite {
protected:
    void SetUp() override {
        StoreSuite::SetUp();
        if (HasFatalFailure()) return;
        accounts = openAccounts();
        ASSERT_TRUE(accounts);
        store = openLobby();
        ASSERT_TRUE(store);
    }
    int32_t newAccount(int32_t gold) {
        const std::optional<Account> a = accounts->createGuest(CredentialHash{"salt", "hash"}, gold);
        EXPECT_TRUE(a);
        return a ? a->userId : 0;
    }

    std::unique_ptr<Store> accounts;
    std::unique_ptr<LobbyStore> store;
};
STORE_SUITE_ON_EVERY_BACKEND(LobbyStoreTest);

// Four store connections on four threads each try to buy the same articles for the same account at the
// same moment, and a fifth records matches on that account meanwhile.
TEST_P(LobbyStoreTest, ConcurrentPurchasesFromSeveralConnectionsSpendTheGoldOnce) {
    const int32_t id = newAccount(1000);
    constexpr int kShoppers = 4;
    constexpr int kArticles = 8;  // 8 x 300 asked of 1000 gold: three can be bought
    std::vector<std::unique_ptr<LobbyStore>> stores;
    for (int i = 0; i < kShoppers; ++i) {
        stores.push_back(openLobby());
        ASSERT_TRUE(stores.back());
    }
    std::atomic<int> bought{0};
    std::atomic<int> failed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> shoppers;
    for (auto& s : stores) {
        shoppers.emplace_back([&, shop = s.get()] {
            while (!go) std::this_thread::yield();
            for (int a = 0; a < kArticles; ++a) {
                const LobbyStore::Purchase p = shop->buyArticle(id, 600 + a, 300, 0, 0);
                if (p == LobbyStore::Purchase::Bought) ++bought;
                if (p == LobbyStore::Purchase::Failed) ++failed;
            }
        });
    }
    std::unique_ptr<Store> recorder = openAccounts();
    ASSERT_TRUE(recorder);
    std::thread matches([&] {
        while (!go) std::this_thread::yield();
        for (int m = 0; m < 10; ++m) recorder->recordMatch({id, 0, 100, 1, "2026-12-30"});
    });
    go = true;
    for (std::thread& t : shoppers) t.join();
    matches.join();
    const std::optional<Account> after = accounts->loadAccount(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(failed.load(), 0) << "a purchase waits for the other, it does not fail";
    EXPECT_EQ(bought.load(), 3);
    EXPECT_EQ(after->gold, 1000 - 3 * 300);
    EXPECT_EQ(after->articles.size(), 3u) << "each article bought once, by one of the four";
    EXPECT_EQ(after->matches, 10);
}

TEST_P(LobbyStoreTest, AnEndedRentalIsNotOwnedAndIsRenewedByBuyingAgain) {
    EXPECT_EQ(schemaVersion(*store), 1);
    const int32_t id = newAccount(1000);
    EXPECT_EQ(store->buyArticle(id, 500, 300, 5000, 1000), LobbyStore::Purchase::Bought);
    EXPECT_EQ(store->ownsArticle(id, 500, 4999), std::optional<bool>(true));
    EXPECT_EQ(store->buyArticle(id, 500, 300, 9000, 4999), LobbyStore::Purchase::AlreadyOwned);
    EXPECT_EQ(store->ownsArticle(id, 500, 5000), std::optional<bool>(false)) << "ended at its end";
    EXPECT_EQ(store->buyArticle(id, 500, 300, 9000, 5000), LobbyStore::Purchase::Bought);
    EXPECT_EQ(store->buyArticle(id, 501, 600, 0, 5000), LobbyStore::Purchase::NotEnoughGold);
    EXPECT_EQ(store->buyArticle(id + 999, 501, 1, 0, 5000), LobbyStore::Purchase::NoAccount);
    EXPECT_EQ(store->buyArticle(id, 502, -5, 0, 5000), LobbyStore::Purchase::Failed) << "no negative price";
    EXPECT_EQ(store->buyArticle(id, 503, 400, 0, 5000), LobbyStore::Purchase::Bought) << "exactly the balance";
    EXPECT_EQ(store->buyArticle(id, 503, 0, 0, 9999999), LobbyStore::Purchase::AlreadyOwned) << "for good";
    const std::optional<Account> after = accounts->loadAccount(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->gold, 0);
    ASSERT_EQ(after->articles.size(), 2u);
    EXPECT_EQ(after->articles[0].articleId, 500);
    EXPECT_EQ(after->articles[0].expiresAt, 9000);
    EXPECT_EQ(after->articles[1].expiresAt, 0);

    // Opened again, the schema is not applied twice.
    store.reset();
    store = openLobby();
    ASSERT_TRUE(store);
    EXPECT_EQ(schemaVersion(*store), 1);
}

TEST_P(LobbyStoreTest, WearingAndTheProfileChangeTheAccountAndNeedOne) {
    const int32_t id = newAccount(0);
    ASSERT_TRUE(store->wearSkin(id, 7));
    ASSERT_TRUE(store->wearEffect(id, 503));
    ASSERT_TRUE(store->setProfile(id, "Zoë_2", true));
    const Account a = *accounts->loadAccount(id);
    EXPECT_EQ(a.skin, 7);
    EXPECT_EQ(a.effect, 503);
    EXPECT_EQ(a.nickname, "Zoë_2");
    EXPECT_TRUE(a.sex);
    const int32_t nobody = id + 999;
    EXPECT_FALSE(store->wearSkin(nobody, 1));
    EXPECT_FALSE(store->wearEffect(nobody, 1));
    EXPECT_FALSE(store->setProfile(nobody, "x", false));
    // A name that tries to end the statement is only a name.
    ASSERT_TRUE(store->setProfile(id, "a'); DROP TABLE accounts; --", false));
    EXPECT_EQ(accounts->loadAccount(id)->nickname, "a'); DROP TABLE accounts; --");
}

TEST_P(LobbyStoreTest, BoardsOrderByTheAllTimeBestThenTheOlderAccountAndStandingsAgree) {
    const int32_t first = newAccount(0);
    const int32_t second = newAccount(0);
    const int32_t third = newAccount(0);
    const int32_t idle = newAccount(0);
    ASSERT_TRUE(store->wearSkin(second, 4));
    // Mass: second 900 (its best over two days), first and third tied at 500; kills: third 9.
    const MatchResult matches[] = {
        {first, 0, 500, 1, "2026-12-29"}, {second, 0, 300, 2, "2026-12-29"}, {second, 0, 900, 0, "2026-12-30"},
        {third, 0, 500, 9, "2026-12-30"}, {first, 1, 5000, 50, "2026-12-30"},
    };
    for (const MatchResult& m : matches) ASSERT_TRUE(accounts->recordMatch(m));

    const std::vector<LobbyStore::RankLine> mass = store->rankBoard(0, LobbyStore::Measure::BestMass, 10);
    ASSERT_EQ(mass.size(), 3u) << "only players with a match in the room type";
    EXPECT_EQ(mass[0].userId, second);
    EXPECT_EQ(mass[0].value, 900);
    EXPECT_EQ(mass[0].skin, 4);
    EXPECT_EQ(mass[0].nickname, "Guest" + std::to_string(second));
    EXPECT_EQ(mass[1].userId, first) << "a tie goes to the older account";
    EXPECT_EQ(mass[2].userId, third);
    const std::vector<LobbyStore::RankLine> kills = store->rankBoard(0, LobbyStore::Measure::BestKills, 2);
    ASSERT_EQ(kills.size(), 2u) << "cut at the limit";
    EXPECT_EQ(kills[0].userId, third);
    EXPECT_EQ(kills[0].value, 9);
    EXPECT_EQ(kills[1].userId, second);
    EXPECT_EQ(store->rankBoard(2, LobbyStore::Measure::BestMass, 10).size(), 0u);

    struct Standing {
        int32_t id;
        LobbyStore::Measure measure;
        int64_t value;
        int32_t place;
    };
    const Standing standings[] = {
        {second, LobbyStore::Measure::BestMass, 900, 1}, {first, LobbyStore::Measure::BestMass, 500, 2},
        {third, LobbyStore::Measure::BestMass, 500, 3},  {third, LobbyStore::Measure::BestKills, 9, 1},
        {first, LobbyStore::Measure::BestKills, 1, 3},   {idle, LobbyStore::Measure::BestMass, 0, 0},
    };
    for (const Standing& s : standings) {
        SCOPED_TRACE(s.id);
        int64_t value = -1;
        int32_t place = -1;
        ASSERT_TRUE(store->standing(s.id, 0, s.measure, value, place));
        EXPECT_EQ(value, s.value);
        EXPECT_EQ(place, s.place);
    }
}

}  // namespace
