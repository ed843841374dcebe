#pragma once
// Local notifications: channels, a schedule of notifications by wall-clock time, and their
// delivery. On the desktop a notification whose time comes while the program runs is shown
// through the freedesktop notification service on the session bus (D-Bus); without a session bus,
// or when the service does not answer, it is only written to the log. The schedule is kept in the
// data folder ("notifications.json") so that it can be looked at between runs.
//
//   auto& n = engine::LocalNotifications::Instance();
//   n.CancelAll();
//   n.RegisterChannel({"game", "Game", "Game notifications", 3});
//   n.Send({"Title", "Text", "icon_0", {1, 0.4f, 0.7f, 1}, fireTime}, "game");
//   n.Save();
//
// Main thread only.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 3;  // 3: default importance
};

struct LocalNotification {
    using Clock = std::chrono::system_clock;
    std::string title, text, smallIcon;
    Color accent{1, 1, 1, 1};
    Clock::time_point fireTime{};
};

class LocalNotifications {
public:
    using Clock = LocalNotification::Clock;
    struct Scheduled {
        LocalNotification notification;
        std::string channel;
    };
    // Shows one notification; true when it was shown. The default sends it over D-Bus.
    using Sender = std::function<bool(const LocalNotification&, std::string* error)>;

    static LocalNotifications& Instance();

    void CancelAll();
    void RegisterChannel(const NotificationChannel& channel);
    const std::vector<NotificationChannel>& Channels() const { return channels_; }
    // Schedules on a registered channel; false (error line) for an unknown channel.
    bool Send(const LocalNotification& notification, const std::string& channelId);
    // Still to come, in fire-time order.
    const std::vector<Scheduled>& Pending() const { return pending_; }

    // Delivers every pending notification whose time has come (called once per frame).
    void DeliverDue(Clock::time_point now);
    void SetSender(Sender sender) { sender_ = std::move(sender); }
    // The freedesktop service on the session bus named by DBUS_SESSION_BUS_ADDRESS (never
    // auto-launched); false with `error` when there is none or it refused.
    static bool SendOverDBus(const LocalNotification& notification, std::string* error);

    // Writes the schedule to the data folder (a warning when it cannot).
    void Save() const;

    // "YYYY-MM-DDTHH:MM:SS+HH:MM" in local time.
    static std::string IsoTime(Clock::time_point t);

private:
    std::vector<NotificationChannel> channels_;
    std::vector<Scheduled> pending_;
    Sender sender_ = SendOverDBus;
};

}  // namespace engine
