/*
 * Rebuilds the list of local notifications whenever the controller starts. Start seeds a generator
 * from the day and passes it to Schedule, which clears the old notifications, registers the
 * channel and sends what BuildSchedule returns, leaving out entries marked as skipped.
 * BuildSchedule only computes, so a schedule can be examined for a given time and generator
 * without touching the platform service. Titles and texts have their emoji codes replaced on the
 * way.
 */
#include "game/meta/notifications.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "engine/content/registry.h"
#include "engine/core/log.h"

namespace game {

ENGINE_REGISTER_COMPONENT(NotificationsController);

namespace {
// Codes are matched literally, colons included, so a key must be spelled exactly as in the
// authored texts. The table is built once, on first use.
const std::vector<std::pair<std::string, std::string>>& EmojiCodes() {
    static const std::vector<std::pair<std::string, std::string>> codes = {
        {":folded-hands:", "\U0001F64F\U0001F3FB"},
        {":waving-hand:", "\U0001F44B"},
        {":stars:", "\u2728"},
        {":winking-face:", "\U0001F609"},
        {":crown:", "\U0001F451"},
        {":hamburgers:", "\U0001F354"},
        {":peach:", "\U0001F351"},
        {":woman-running:", "\U0001F3C3\u200D\u2640\uFE0F"},
        {":dashing-away:", "\U0001F4A8"},
        {":1st-place:", "\U0001F947"},
        {":woman-raising-hand:", "\U0001F64B\u200D\u2640\uFE0F"},
        {":sad-but-relieved-face:", "\U0001F625"},
        {":woman-dancing:", "\U0001F483"},
        {":fac-with-hand-over-mouth:", "\U0001F92D"},
        {":sunglasses:", "\U0001F60E"},
        {":video-game:", "\U0001F3AE"},
        {":thumbs-up:", "\U0001F44D"},
        {":crossed-fingers:", "\U0001F91E"},
        {":ninja:", "\U0001F977"},
        {":ogon-fire:", "\U0001F525"},
        {":crossed-swords:", "\u2694\uFE0F"},
        {":face-with-monocle:", "\U0001F9D0"},
        {":oncoming-fist:", "\U0001F44A"},
        {":smirking-face:", "\U0001F60F"},
        {":flexed-biceps:", "\U0001F4AA"},
        {":zvezdnyj-udar:", "\U0001F31F"},
        {":glowing-star:", "\U0001F929"},
        {":prize:", "\U0001F3C6"},
    };
    return codes;
}

// Local midnight of `now`'s day plus hours and minutes (normalised by the calendar, so daylight
// saving changes keep the time of day).
engine::LocalNotification::Clock::time_point AtTimeOfDay(engine::LocalNotification::Clock::time_point now, int hours,
                                                         int minutes, bool& ok) {
    std::time_t t = engine::LocalNotification::Clock::to_time_t(now);
    std::tm day{};
    localtime_r(&t, &day);
    // The hour may go far beyond 23, and mktime carries it into later days and months: 19 + 24 * 3
    // = 91 becomes 19:00 three days ahead.
    day.tm_hour = hours;
    day.tm_min = minutes;
    day.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies on the target day. Keeping today's flag
    // would move the time by an hour across a clock change.
    day.tm_isdst = -1;
    std::time_t at = std::mktime(&day);
    // mktime reports failure as -1; the caller must look at `ok` before using the returned time.
    ok = at != std::time_t(-1);
    return engine::LocalNotification::Clock::from_time_t(at);
}

void LogFailure(const std::string& what) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    engine::Log::Line("notifications: " + what);
    engine::Log::Line(text);
    const char* lang = std::getenv("LANG");
    engine::Log::Line(lang && *lang ? lang : "not find language");
}
}  // namespace

std::string ReplaceEmojiCodes(std::string text) {
    // After a replacement the search goes on behind the inserted emoji, so the loop always moves
    // forward. In "Win :prize:!" the code is found at 4, its 7 characters become 4 bytes of UTF-8,
    // and the next search starts at 8.
    for (const auto& [code, emoji] : EmojiCodes())
        for (std::size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + emoji.size()))
            text.replace(at, code.size(), emoji);
    return text;
}

void NotificationsController::Reflect(engine::Fields& f) {
    f("_notifications", _notifications)("_repeatListTimes", _repeatListTimes)("_androidColor", _androidColor)(
        "_hour", _hour)("_minute", _minute);
}

std::vector<NotificationsController::Entry> NotificationsController::BuildSchedule(
    engine::LocalNotification::Clock::time_point now, std::mt19937& random) const {
    std::vector<Entry> schedule;
    // Removing this draw would shift the numbers used below and change the order that a given seed
    // produces.
    random();  // the one number drawn before the passes
    // Runs on across passes, so days do not overlap: with 3 items, the second pass begins at k =
    // 3, three days from today.
    int k = 0;
    for (int pass = 0; pass < _repeatListTimes; ++pass) {
        std::vector<std::pair<std::uint32_t, const NotificationItem*>> order;
        for (const NotificationItem& item : _notifications) order.emplace_back(random(), &item);
        // Sorting by random keys does the shuffle. Equal keys keep their authored order, so the
        // same generator state gives the same result, which std::shuffle does not promise across
        // standard libraries.
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [key, item] : order) {
            bool ok = true;
            Entry e;
            e.notification = {item->Title(), item->Text(), SMALL_ICON, _androidColor, AtTimeOfDay(now, _hour + 24 * k, _minute, ok)};
            ++k;
            // A skipped entry still uses up its day. Started at 20:00 with _hour 19, the first
            // item is dropped for this schedule and the second falls on tomorrow at 19:00.
            e.skipped = !ok || e.notification.fireTime < now;
            schedule.push_back(std::move(e));
        }
    }
    return schedule;
}

void NotificationsController::Schedule(engine::LocalNotification::Clock::time_point now, std::mt19937& random) {
    auto& service = engine::LocalNotifications::Instance();
    // Clearing comes first; otherwise each start would add another schedule on top of the previous
    // one.
    service.CancelAll();
    service.RegisterChannel({CHANNEL_ID, "Jiggle", "Game notifications", 3});
    bool failed = false;
    // One refused notification does not stop the others; failures are gathered into a single log
    // message after saving.
    for (const Entry& e : BuildSchedule(now, random))
        if (!e.skipped && !service.Send(e.notification, CHANNEL_ID)) failed = true;
    service.Save();
    if (failed) LogFailure("a notification could not be scheduled");
}

void NotificationsController::Start() {
    // Seeded by the day: every start of one day makes the same schedule, so runs stay reproducible.
    const auto now = engine::LocalNotification::Clock::now();
    // Whole hours since the clock's epoch, divided by 24 and rounded down: 49 hours give day 2.
    // The seed therefore does not follow local midnight.
    const auto day = std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count() / 24;
    std::mt19937 random(static_cast<std::uint32_t>(day));
    Schedule(now, random);
}

}  // namespace game
