#pragma once
// Reminders that bring the player back: at every start the whole schedule of local notifications
// is rebuilt, one a day at the authored time of day, the list shuffled anew on each pass. Texts may
// carry emoji codes (":prize:") that are replaced before scheduling.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/platform/local_notifications.h"

namespace game {

// Replaces every emoji code of the table (in table order) wherever it occurs.
std::string ReplaceEmojiCodes(std::string text);

struct NotificationItem {
    std::string _title;
    std::string _text;

    void Reflect(engine::Fields& f) { f("_title", _title)("_text", _text); }
    std::string Title() const { return ReplaceEmojiCodes(_title); }
    std::string Text() const { return ReplaceEmojiCodes(_text); }
};

class NotificationsController : public engine::Component {
public:
    static constexpr const char* CHANNEL_ID = "jiggle_channel";
    static constexpr const char* SMALL_ICON = "icon_0";

    // "_notifications", "_repeatListTimes", "_androidColor", "_hour", "_minute"
    void Reflect(engine::Fields& f) override;

    struct Entry {
        engine::LocalNotification notification;
        bool skipped = false;  // its time had passed when the schedule was made
    };
    // The schedule made at `now`: _repeatListTimes passes over the shuffled list, the n-th entry
    // (skipped ones counted) on day n - 1 from today at _hour:_minute local time.
    std::vector<Entry> BuildSchedule(engine::LocalNotification::Clock::time_point now, std::mt19937& random) const;
    // Cancels what was scheduled before, registers the channel and schedules again.
    void Schedule(engine::LocalNotification::Clock::time_point now, std::mt19937& random);

    void SetNotifications(std::vector<NotificationItem> items) { _notifications = std::move(items); }
    void SetTimeOfDay(int hour, int minute) { _hour = hour, _minute = minute; }
    void SetRepeatListTimes(int n) { _repeatListTimes = n; }

protected:
    void Start() override;

private:
    std::vector<NotificationItem> _notifications;
    int _repeatListTimes = 1;
    engine::Color _androidColor{1, 0.42f, 0.64f, 1};
    int _hour = 19;
    int _minute = 0;
};

}  // namespace game
