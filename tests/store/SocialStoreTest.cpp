// The social store on both backends: friend requests and friendships, mail status changes with their gold, the
// daily share cap, and two store connections on two threads (as two lobby processes on one database)
// taking the same gold mail and the same day's share coins at once: the gold rises once.
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "StoreSuite.h"
#include "store/SocialStore.h"

namespace {

// The store takes the day from its caller, so a fixed day keeps the cap tests independent of the
// clock.
constexpr const char* kDay = "2026-12-30";

class SocialStoreTest : public StoreSuite {
protected:
    void SetUp() override {
        StoreSuite::SetUp();
        // A failed ASSERT in the base SetUp returns only from the function it stands in. Without
        // this check the stores would be opened on a location that was never made.
        if (HasFatalFailure()) return;
        // Both stores are opened on the same location. Guests are created through accounts, and
        // the gold that social credits is read back through accounts as well.
        accounts = openAccounts();
        ASSERT_TRUE(accounts);
        social = openSocial();
        ASSERT_TRUE(social);
        a = guest();
        b = guest();
        c = guest();
    }
    // Makes an account with a placeholder credential. It uses EXPECT because ASSERT cannot be used
    // in a function that returns a value; on failure it gives 0, an id that addFriend answers with
    // NoAccount.
    int32_t guest() {
        const std::optional<Account> made = accounts->createGuest(CredentialHash{"salt", "hash"}, 0);
        EXPECT_TRUE(made);
        return made ? made->userId : 0;
    }
    // Loads the account again on each call, so it shows gold written by any of the connections.
    int32_t gold(int32_t userId) { return accounts->loadAccount(userId)->gold; }
    // Sends one gold mail to one account and returns its id, or 0 when no id came back. addMail
    // takes a list of accounts and gives a list of ids, hence the check for exactly one.
    int32_t goldMail(int32_t userId, int32_t amount) {
        SocialStore::MailDraft draft{SocialStore::kGoldMailType, "Gold", "For you", amount};
        const auto ids = social->addMail({userId}, draft);
        EXPECT_TRUE(ids && ids->size() == 1);
        return ids && !ids->empty() ? ids->front() : 0;
    }
    // Looks a mail up through the account's own list, so a deleted mail comes back as the default
    // value with mailId 0.
    SocialStore::Mail mail(int32_t userId, int32_t mailId) {
        bool ok = false;
        for (const SocialStore::Mail& m : social->mailsOf(userId, ok))
            if (m.mailId == mailId) return m;
        return SocialStore::Mail{};  // mailId 0: not listed
    }
    // The list holds friends and pending requests in both directions, told apart by kind. Tests
    // therefore check its size to prove that no request is left beside a friendship.
    std::vector<SocialStore::FriendEntry> lists(int32_t userId) {
        bool ok = false;
        auto out = social->friendsOf(userId, ok);
        EXPECT_TRUE(ok);
        return out;
    }

    std::unique_ptr<Store> accounts;
    std::unique_ptr<SocialStore> social;
    int32_t a = 0, b = 0, c = 0;
};

STORE_SUITE_ON_EVERY_BACKEND(SocialStoreTest);

using Kind = SocialStore::FriendEntry::Kind;
using Add = SocialStore::AddFriend;

TEST_P(SocialStoreTest, ARequestAgreedMakesFriendsOnBothSides) {
    EXPECT_EQ(social->addFriend(a, b), Add::Requested);
    EXPECT_EQ(social->addFriend(a, b), Add::AlreadyRequested);
    ASSERT_EQ(lists(b).size(), 1u);
    EXPECT_EQ(lists(b)[0].kind, Kind::RequestIn);
    EXPECT_EQ(lists(b)[0].userId, a);
    EXPECT_EQ(lists(a)[0].kind, Kind::RequestOut);

    // The first argument is the player who answers and the second the one who asked, so only (b,
    // a) fits a request from a to b.
    EXPECT_FALSE(social->agreeFriend(a, b)) << "only the one asked can agree";
    EXPECT_TRUE(social->agreeFriend(b, a));
    EXPECT_FALSE(social->agreeFriend(b, a)) << "the request is used up";
    EXPECT_TRUE(social->areFriends(a, b));
    EXPECT_TRUE(social->areFriends(b, a));
    for (int32_t side : {a, b}) {
        ASSERT_EQ(lists(side).size(), 1u);
        EXPECT_EQ(lists(side)[0].kind, Kind::Friend);
    }
}

// A request that meets one in the opposite direction turns both into a friendship without a call
// to agreeFriend.
TEST_P(SocialStoreTest, AskingBackIsAgreeing) {
    EXPECT_EQ(social->addFriend(a, b), Add::Requested);
    EXPECT_EQ(social->addFriend(b, a), Add::BecameFriends);
    EXPECT_EQ(lists(a).size(), 1u) << "no request left over";
    EXPECT_EQ(lists(a)[0].kind, Kind::Friend);
}

TEST_P(SocialStoreTest, RefusedFriendRequests) {
    // The friendship is made first because the last two cases need it. It also gives a's list one
    // entry, which must still be the only one after each refused call.
    ASSERT_EQ(social->addFriend(a, b), Add::Requested);
    ASSERT_TRUE(social->agreeFriend(b, a));
    struct Case {
        int32_t from, to;
        Add expected;
        const char* why;
    };
    for (const Case& k : {Case{a, a, Add::Self, "oneself"}, Case{a, 999999, Add::NoAccount, "an unknown id"},
                          Case{a, 0, Add::NoAccount, "id 0"}, Case{a, -7, Add::NoAccount, "a negative id"},
                          Case{a, b, Add::AlreadyFriends, "a friend"}, Case{b, a, Add::AlreadyFriends, "a friend, backwards"}}) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(social->addFriend(k.from, k.to), k.expected);
        EXPECT_EQ(lists(a).size(), 1u);
    }
}

TEST_P(SocialStoreTest, RefusingAndDeletingLeaveNothingBehind) {
    ASSERT_EQ(social->addFriend(a, b), Add::Requested);
    // The arguments run as in agreeFriend: the one who was asked comes first.
    EXPECT_FALSE(social->refuseFriend(a, b)) << "a cannot refuse its own request";
    EXPECT_TRUE(social->refuseFriend(b, a));
    EXPECT_TRUE(lists(a).empty());
    EXPECT_TRUE(lists(b).empty());
    EXPECT_EQ(social->addFriend(a, b), Add::Requested) << "asking again after a refusal is allowed";

    ASSERT_TRUE(social->agreeFriend(b, a));
    // A pending request to a third player is set up so that the removal below can be seen to touch
    // only the pair it names.
    ASSERT_EQ(social->addFriend(a, c), Add::Requested);
    EXPECT_TRUE(social->removeFriend(b, a));
    EXPECT_FALSE(social->removeFriend(b, a));
    EXPECT_FALSE(social->areFriends(a, b));
    EXPECT_TRUE(lists(b).empty());
    ASSERT_EQ(lists(a).size(), 1u) << "the request to c stays";
    EXPECT_EQ(lists(a)[0].userId, c);
    // Two players with nothing between them have an empty relation. The next line reads the
    // pending request from c's side, where it counts as incoming.
    EXPECT_FALSE(social->relation(a, b));
    EXPECT_EQ(social->relation(c, a)->kind, Kind::RequestIn);
}

// Each change list is applied as a whole or not at all, and a mail's gold can be credited only
// once. The test first runs lists that must be refused, then the accepted ones, adding up a's gold
// on the way.
TEST_P(SocialStoreTest, MailChangesTakeTheGoldOnceAndRefuseWhole) {
    const int32_t gift = goldMail(a, 50);
    // Type 0 with no gold makes a plain text mail, which can be read but not taken.
    const int32_t note = social->addMail({a}, SocialStore::MailDraft{0, "Note", "Hello", 0})->front();
    const int32_t others = goldMail(b, 70);
    using Ch = SocialStore::ChangeMails;
    struct Case {
        std::vector<SocialStore::MailChange> changes;
        const char* why;
    };
    for (const Case& k : {Case{{{others, SocialStore::kTaken}}, "another account's mail"},
                          Case{{{12345, SocialStore::kRead}}, "an unknown mail"},
                          Case{{{gift, SocialStore::kUnread}}, "back to unread"},
                          Case{{{gift, 7}}, "no such status"},
                          Case{{{note, SocialStore::kTaken}}, "taking from a mail without gold"},
                          Case{{{note, SocialStore::kRead}, {others, SocialStore::kRead}}, "one good, one bad"}}) {
        SCOPED_TRACE(k.why);
        // Starts at -1 so that the check for 0 proves a refused call sets the value itself.
        int32_t credited = -1;
        EXPECT_EQ(social->changeMails(a, k.changes, credited), Ch::Refused);
        EXPECT_EQ(credited, 0);
        EXPECT_EQ(gold(a), 0);
        EXPECT_EQ(gold(b), 0);
        EXPECT_EQ(mail(a, note).status, SocialStore::kUnread) << "nothing of a refused request is applied";
        EXPECT_FALSE(mail(a, gift).goldTaken);
    }

    int32_t credited = 0;
    EXPECT_EQ(social->changeMails(a, {}, credited), Ch::Changed) << "nothing to change is no fault";
    // If each entry were judged alone, both would find the gold untaken and credit 100. The list
    // is refused whole, so the gold stays at 0 and the mail can still be taken below.
    EXPECT_EQ(social->changeMails(a, {{gift, SocialStore::kTaken}, {gift, SocialStore::kTaken}}, credited), Ch::Refused)
        << "the same gold twice in one request";
    EXPECT_EQ(gold(a), 0);
    // Taking and reading may be mixed in one list. Only the gift carries gold, so credited is 50.
    EXPECT_EQ(social->changeMails(a, {{gift, SocialStore::kTaken}, {note, SocialStore::kRead}}, credited), Ch::Changed);
    EXPECT_EQ(credited, 50);
    EXPECT_EQ(gold(a), 50);
    EXPECT_TRUE(mail(a, gift).goldTaken);
    // Once the gold is taken, both taking and reading this mail are refused. A text mail has no
    // such limit, as the second read of the note shows.
    EXPECT_EQ(social->changeMails(a, {{gift, SocialStore::kTaken}}, credited), Ch::Refused);
    EXPECT_EQ(social->changeMails(a, {{gift, SocialStore::kRead}}, credited), Ch::Refused)
        << "the game would add the gold again on a confirmed read";
    EXPECT_EQ(gold(a), 50);
    EXPECT_EQ(social->changeMails(a, {{note, SocialStore::kRead}}, credited), Ch::Changed) << "a text mail read again";
    EXPECT_EQ(credited, 0);

    // Reading an untaken gold mail collects it too (the game's collect-all sends "read"); deleting does not.
    const int32_t second = goldMail(a, 20);
    const int32_t third = goldMail(a, 30);
    // The read mail pays its 20 and the deleted one gives up its 30, so credited is 20 and the
    // account goes from 50 to 70.
    EXPECT_EQ(social->changeMails(a, {{second, SocialStore::kRead}, {third, SocialStore::kDeleted}}, credited),
              Ch::Changed);
    EXPECT_EQ(credited, 20);
    EXPECT_EQ(gold(a), 70);
    EXPECT_EQ(mail(a, third).mailId, 0) << "a deleted mail is not listed";
    EXPECT_EQ(social->changeMails(a, {{third, SocialStore::kRead}}, credited), Ch::Refused) << "deleted is gone";
}

// addWelcomeMail has three outcomes: a positive id when the mail is added, 0 when the account has
// had it before, and no value when the account does not exist.
TEST_P(SocialStoreTest, TheWelcomeMailIsAddedOnceEver) {
    const SocialStore::MailDraft welcome{SocialStore::kGoldMailType, "Welcome", "Hi", 50};
    const std::optional<int32_t> first = social->addWelcomeMail(a, welcome);
    ASSERT_TRUE(first);
    EXPECT_GT(*first, 0);
    EXPECT_EQ(social->addWelcomeMail(a, welcome), std::optional<int32_t>(0));
    int32_t credited = 0;
    // The mail is deleted to show that the store remembers the welcome apart from the mails it
    // still lists.
    ASSERT_EQ(social->changeMails(a, {{*first, SocialStore::kDeleted}}, credited), SocialStore::ChangeMails::Changed);
    EXPECT_EQ(social->addWelcomeMail(a, welcome), std::optional<int32_t>(0)) << "not again after deleting it";
    EXPECT_FALSE(social->addWelcomeMail(999999, welcome)) << "no account, no mail";
    // The valid account b stands first in the list, so its empty mailbox below shows that one
    // unknown id cancels the whole call.
    EXPECT_FALSE(social->addMail({b, 999999}, welcome)) << "one unknown account: no one gets it";
    bool ok = false;
    EXPECT_TRUE(social->mailsOf(b, ok).empty());
}

// A credit that would pass the cap is refused whole, not cut down to what is left. With a cap of
// 3, the first 2 fit, another 2 would make 4 and are refused, and then 1 still fits.
TEST_P(SocialStoreTest, ShareCoinsStopAtTheDailyCap) {
    using S = SocialStore::ShareCoins;
    EXPECT_EQ(social->addShareCoins(a, kDay, 2, 3), S::Credited);
    EXPECT_EQ(social->addShareCoins(a, kDay, 2, 3), S::CapReached) << "2 + 2 is past 3";
    EXPECT_EQ(social->addShareCoins(a, kDay, 1, 3), S::Credited);
    EXPECT_EQ(social->addShareCoins(a, kDay, 1, 3), S::CapReached);
    EXPECT_EQ(social->addShareCoins(a, "2026-12-31", 1, 3), S::Credited) << "a new day, a new allowance";
    // This day is already at its cap, yet the answer is Failed and not CapReached: an amount of
    // zero or less is a failure of its own.
    EXPECT_EQ(social->addShareCoins(a, kDay, 0, 3), S::Failed);
    EXPECT_EQ(social->addShareCoins(a, kDay, -5, 3), S::Failed);
    EXPECT_EQ(social->addShareCoins(999999, kDay, 1, 3), S::NoAccount);
    // Share coins are paid as gold: 2 + 1 on the first day and 1 on the next make 4. The refused
    // calls add nothing.
    EXPECT_EQ(gold(a), 4);
    const auto totals = social->shareTotals(a, kDay);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->total, 4);
    // The total spans both days, while today counts only the day asked for: 3 of the 4.
    EXPECT_EQ(totals->today, 3);
    EXPECT_EQ(social->shareTotals(b, kDay)->total, 0);
}

TEST_P(SocialStoreTest, ShareCardShowsTheBestMassOfAnyRoom) {
    // An account without matches has a card with best mass 0; an unknown account, checked at the
    // end, has no card.
    EXPECT_EQ(social->shareCard(a)->bestMass, 0);
    for (int32_t type : {0, 2}) {
        MatchResult r;
        r.userId = a;
        r.roomType = type;
        // The two room types get different masses, 800 and 1234, so the card must look across
        // rooms to show the larger.
        r.mass = type == 0 ? 800 : 1234;
        r.day = kDay;
        ASSERT_TRUE(accounts->recordMatch(r));
    }
    const auto card = social->shareCard(a);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bestMass, 1234);
    EXPECT_FALSE(social->shareCard(999999));
}

// Two connections on two threads take the same gold mails at the same moments and add share coins past
// the cap together: each mail's gold is credited once, and the day's coins stop at the cap.
TEST_P(SocialStoreTest, TwoConnectionsRacingCreditTheGoldOnce) {
    constexpr int kMails = 40;
    constexpr int32_t kGold = 50;
    // Each thread asks for one coin per mail, so the two make 80 attempts against a cap of 10.
    constexpr int32_t kCap = 10;
    std::vector<int32_t> mails;
    for (int i = 0; i < kMails; ++i) mails.push_back(goldMail(a, kGold));

    // Each thread gets a connection of its own, so the database has to settle the race, not a lock
    // inside one store object.
    std::unique_ptr<SocialStore> stores[2] = {openSocial(), openSocial()};
    ASSERT_TRUE(stores[0] && stores[1]);
    // Both threads add to these counters. The results are checked on the main thread after the
    // joins.
    std::atomic<int> taken{0}, coins{0}, failed{0};
    std::atomic<bool> go{false};
    // Both threads spin on the flag until it is set, so they start together and meet on the same
    // mails. Without it the first could be far ahead before the second begins.
    auto racer = [&](SocialStore& store) {
        while (!go) std::this_thread::yield();
        for (const int32_t id : mails) {
            int32_t credited = 0;
            const auto result = store.changeMails(a, {{id, SocialStore::kTaken}}, credited);
            // A correct credit counts 1 and a wrong one 100. A single wrong amount lifts the sum
            // past 40 and fails the check below, even if every mail was taken once.
            if (result == SocialStore::ChangeMails::Changed) taken += credited == kGold ? 1 : 100;
            // Refused is the normal answer for the thread that comes second to a mail, so only
            // Failed is counted as an error.
            if (result == SocialStore::ChangeMails::Failed) ++failed;
            const auto share = store.addShareCoins(a, kDay, 1, kCap);
            if (share == SocialStore::ShareCoins::Credited) ++coins;
            if (share == SocialStore::ShareCoins::Failed) ++failed;
        }
    };
    std::thread first(racer, std::ref(*stores[0]));
    std::thread second(racer, std::ref(*stores[1]));
    go = true;
    // Both joins must come before the checks, and before the stores the threads use go out of
    // scope.
    first.join();
    second.join();
    EXPECT_EQ(failed, 0) << "a busy database waits rather than fails";
    EXPECT_EQ(taken, kMails) << "every mail taken exactly once, each for its whole gold";
    EXPECT_EQ(coins, kCap);
    // 40 mails of 50 gold and 10 share coins make 2010.
    EXPECT_EQ(gold(a), kMails * kGold + kCap);
}

// Two players asking each other at the same moment, each through a connection of its own: they become
// friends, with no request left over either way.
TEST_P(SocialStoreTest, TwoPlayersAskingEachOtherAtOnceBecomeFriends) {
    constexpr int kPairs = 10;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Every pair is two new guests, so a list of one entry at the end can only be their
    // friendship.
    for (int i = 0; i < kPairs; ++i) pairs.emplace_back(guest(), guest());
    std::unique_ptr<SocialStore> stores[2] = {openSocial(), openSocial()};
    ASSERT_TRUE(stores[0] && stores[1]);
    std::atomic<bool> go{false};
    std::atomic<int> unexpected{0};
    auto asker = [&](int side) {
        while (!go) std::this_thread::yield();
        for (const auto& p : pairs) {
            // Both threads walk the pairs in the same order but ask in opposite directions, so
            // they are likely to meet on the same pair.
            const Add r = side == 0 ? stores[0]->addFriend(p.first, p.second) : stores[1]->addFriend(p.second, p.first);
            // Whichever request is stored first gets Requested and the other BecameFriends. Any
            // other answer, such as AlreadyRequested or Failed, is counted.
            if (r != Add::Requested && r != Add::BecameFriends) ++unexpected;
        }
    };
    std::thread one(asker, 0);
    std::thread other(asker, 1);
    go = true;
    one.join();
    other.join();
    EXPECT_EQ(unexpected, 0);
    for (const auto& p : pairs) {
        EXPECT_TRUE(social->areFriends(p.first, p.second));
        EXPECT_TRUE(social->areFriends(p.second, p.first));
        ASSERT_EQ(lists(p.first).size(), 1u) << "no request left over";
        EXPECT_EQ(lists(p.first)[0].kind, Kind::Friend);
        ASSERT_EQ(lists(p.second).size(), 1u);
    }
}

TEST_P(SocialStoreTest, ANewerSocialSchemaIsRefused) {
    // Closes the fixture's own connection before the version is changed beside it. The store is
    // then opened directly through the location, because openSocial of the suite would fail the
    // case on the null this test expects.
    social.reset();
    ASSERT_TRUE(execRaw("UPDATE social_schema SET version = 99"));
    std::string error;
    EXPECT_FALSE(location().openSocial(error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace
