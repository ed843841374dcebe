// The schedule of reminders: one a day at the set time, shuffled per pass, past times skipped,
// emoji codes replaced; and its delivery.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>

#include "engine/platform/local_notifications.h"
#include "game/meta/notifications.h"
#include "support/test_world.h"

namespace game {
namespace {

using Clock = engine::LocalNotification::Clock;

// std::tm counts years from 1900 and months from 0, so March 2030 is stored as 130 and 2. The -1
// lets mktime work out whether daylight saving applies on that date.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute, t.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&t));
}
// The inverse of LocalTime(), so checks compare local calendar fields and hold in any time zone of
// the machine.
std::tm Local(Clock::time_point p) {
    std::time_t c = Clock::to_time_t(p);
    std::tm t{};
    localtime_r(&c, &t);
    return t;
}

class NotificationsTest : public ::testing::Test {
protected:
    test::TestWorld world;  // a data folder for the stored schedule
};

// Three items in two passes give six entries, one a day from the 10th to the 15th.
TEST_F(NotificationsTest, OnePerDayAtTheSetTimeInShuffledPassesSkippingThePast) {
    NotificationsController controller;
    controller.SetNotifications({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    controller.SetRepeatListTimes(2);
    controller.SetTimeOfDay(19, 30);
    // 20:00 is half an hour after the set time, which makes the first entry a past one. It stays
    // in the schedule, marked as skipped, and still uses up its item.
    const auto now = LocalTime(2030, 3, 10, 20, 0);
    std::mt19937 random(7);
    auto schedule = controller.BuildSchedule(now, random);
    ASSERT_EQ(schedule.size(), 6u);
    EXPECT_TRUE(schedule[0].skipped);  // today 19:30 has passed
    for (std::size_t n = 0; n < schedule.size(); ++n) {
        std::tm t = Local(schedule[n].notification.fireTime);
        EXPECT_EQ(t.tm_mday, 10 + int(n)) << n;
        EXPECT_EQ(t.tm_hour, 19);
        EXPECT_EQ(t.tm_min, 30);
        if (n > 0) {
            EXPECT_FALSE(schedule[n].skipped);
        }
        EXPECT_EQ(schedule[n].notification.smallIcon, "icon_0");
    }
    // Entries 0 to 2 form the first pass and 3 to 5 the second. Three entries that yield three
    // different titles leave no room for a repeat within a pass.
    for (int pass = 0; pass < 2; ++pass) {
        std::set<std::string> titles;
        for (int i = 0; i < 3; ++i) titles.insert(schedule[pass * 3 + i].notification.title);
        EXPECT_EQ(titles, (std::set<std::string>{"A", "B", "C"}));
    }
    // Other seeds give other orders.
    std::set<std::string> orders;
    // Three items have six possible orders. The test asks only for more than one among twenty
    // seeds, so it does not depend on a particular shuffle.
    for (unsigned seed = 0; seed < 20; ++seed) {
        std::mt19937 r(seed);
        auto s = controller.BuildSchedule(now, r);
        orders.insert(s[0].notification.title + s[1].notification.title + s[2].notification.title);
    }
    EXPECT_GT(orders.size(), 1u);

    // Scheduling cancels the earlier schedule and sends the five to come on the game's channel.
    auto& service = engine::LocalNotifications::Instance();
    // A notification from an earlier schedule is queued first. Five pending afterwards means that
    // it was cancelled and that the skipped entry was not sent: 6 - 1 = 5.
    service.RegisterChannel({"old", "Old", "", 3});
    service.Send({"stale", "", "", {}, now}, "old");
    controller.Schedule(now, random);
    ASSERT_EQ(service.Pending().size(), 5u);
    for (auto& p : service.Pending()) EXPECT_EQ(p.channel, "jiggle_channel");
    bool channel = false;
    for (auto& c : service.Channels())
        if (c.id == "jiggle_channel") channel = c.name == "Jiggle" && c.description == "Game notifications" && c.importance == 3;
    EXPECT_TRUE(channel);
    // With no passes the schedule is empty, yet the five pending ones still have to be cancelled.
    controller.SetRepeatListTimes(0);
    controller.Schedule(now, random);
    EXPECT_TRUE(service.Pending().empty());
}

// The cases cover a code at either end of a text, one code directly after another, and codes that
// become several code points. An unknown code and one without its closing colon stay as written.
TEST_F(NotificationsTest, EmojiCodesAreReplacedWhereverTheyStand) {
    NotificationItem item{":prize: Big win :prize:", "Run :woman-running: now :fac-with-hand-over-mouth:"};
    EXPECT_EQ(item.Title(), "\U0001F3C6 Big win \U0001F3C6");
    EXPECT_EQ(item.Text(), "Run \U0001F3C3\u200D\u2640\uFE0F now \U0001F92D");
    EXPECT_EQ(ReplaceEmojiCodes(":folded-hands::stars:"), "\U0001F64F\U0001F3FB\u2728");
    EXPECT_EQ(ReplaceEmojiCodes(":not-a-code: :prize"), ":not-a-code: :prize");
}

TEST_F(NotificationsTest, DueNotificationsAreDeliveredOnceAndInTimeOrder) {
    auto& service = engine::LocalNotifications::Instance();
    // The service is a shared instance, so leftovers of other tests are cleared first.
    service.CancelAll();
    service.RegisterChannel({"c", "C", "", 3});
    const auto now = LocalTime(2030, 3, 10, 12, 0);
    // The later one is sent first, so the expected order can come only from the fire times.
    service.Send({"later", "", "", {}, now + std::chrono::hours(2)}, "c");
    service.Send({"soon", "", "", {}, now + std::chrono::minutes(1)}, "c");
    // An unknown channel is refused. This one would be due at `now`, so the empty list after the
    // first delivery also shows that it was not queued.
    EXPECT_FALSE(service.Send({"nowhere", "", "", {}, now}, "missing"));
    std::vector<std::string> shown;
    service.SetSender([&](const engine::LocalNotification& n, std::string*) {
        shown.push_back(n.title);
        return true;
    });
    service.DeliverDue(now);
    EXPECT_TRUE(shown.empty());
    // Both are due after three hours; the call for the fourth hour must add nothing.
    service.DeliverDue(now + std::chrono::hours(3));
    service.DeliverDue(now + std::chrono::hours(4));
    EXPECT_EQ(shown, (std::vector<std::string>{"soon", "later"}));
    EXPECT_TRUE(service.Pending().empty());
    // The test's sender refers to the local `shown`, so it must not stay in the shared service
    // after the test returns.
    service.SetSender(engine::LocalNotifications::SendOverDBus);
}

}  // namespace
}  // namespace game
