/*
 * Holds scheduled notifications in order of time and passes them on for display when they fall
 * due. Send checks the channel, which must be registered beforehand, and inserts the entry; a
 * system registered with the engine calls DeliverDue at the end of a frame, which takes due
 * entries off the front, stores the remaining list as JSON through BackgroundWriter and gives each
 * due entry to sender_. SendOverDBus shows one notification through the desktop's notification
 * service, on a connection of its own.
 */
#include "engine/platform/local_notifications.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/data_folder.h"

namespace engine {

namespace {
constexpr const char* kStoreFile = "notifications.json";
// Limits how long one Notify call waits for its reply; the calling thread is blocked meanwhile.
constexpr int kReplyTimeoutMs = 1000;
}  // namespace

LocalNotifications& LocalNotifications::Instance() {
    static LocalNotifications instance;
    return instance;
}

void LocalNotifications::CancelAll() { pending_.clear(); }

// An id that is already known has its channel replaced in place, so ids stay unique in the list.
void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    for (auto& c : channels_)
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    channels_.push_back(channel);
}

bool LocalNotifications::Send(const LocalNotification& notification, const std::string& channelId) {
    if (std::none_of(channels_.begin(), channels_.end(), [&](const NotificationChannel& c) { return c.id == channelId; })) {
        Log::Error("notification \"" + notification.title + "\": no channel \"" + channelId + "\"");
        return false;
    }
    // Keeps pending_ sorted, which DeliverDue relies on. upper_bound places equal times behind
    // those already there: with 10, 20, 20 waiting, a new 20 goes last, so ties are delivered in
    // the order they were sent.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), notification.fireTime,
                               [](Clock::time_point t, const Scheduled& s) { return t < s.notification.fireTime; });
    pending_.insert(at, {notification, channelId});
    return true;
}

// Because the list is sorted, a look at the front entry settles most frames without further work.
void LocalNotifications::DeliverDue(Clock::time_point now) {
    if (pending_.empty() || pending_.front().notification.fireTime > now) return;
    // Due entries leave pending_ before a sender runs, so a sender that calls Send or CancelAll
    // does not disturb the loop below.
    std::vector<Scheduled> due;
    while (!pending_.empty() && pending_.front().notification.fireTime <= now) {
        due.push_back(std::move(pending_.front()));
        pending_.erase(pending_.begin());
    }
    // Handed to the writer before the first sender call, since a sender may block, as SendOverDBus
    // does while waiting for its reply.
    Save();
    for (const Scheduled& s : due) {
        const LocalNotification& n = s.notification;
        std::string error;
        // Each entry gets one attempt. A failure is logged with its reason and the entry is not
        // put back.
        if (sender_ && sender_(n, &error)) Log::Line("notification shown: " + n.title + " - " + n.text);
        else Log::Line("notification (not shown: " + (error.empty() ? std::string("no sender") : error) + "): " + n.title + " - " + n.text);
    }
}

std::string LocalNotifications::IsoTime(Clock::time_point t) {
    std::time_t c = Clock::to_time_t(t);
    std::tm local{};
    localtime_r(&c, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string s = text;  // +HHMM -> +HH:MM
    // "+0530" becomes "+05:30". The size check keeps the insert position from wrapping below zero
    // on a very short text.
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}

void LocalNotifications::Save() const {
    const std::string& dir = DataFolder::Path();
    // Path() is empty until DataFolder::Use has succeeded; there is nowhere to store the list
    // before that.
    if (dir.empty()) return;
    nlohmann::json list = nlohmann::json::array();
    for (const Scheduled& s : pending_)
        list.push_back({{"at", IsoTime(s.notification.fireTime)}, {"channel", s.channel}, {"title", s.notification.title},
                        {"text", s.notification.text}});
    BackgroundWriter::Instance().Submit(dir + "/" + kStoreFile, list.dump(2) + "\n", "notifications: cannot store the schedule",
                                        LogLevel::Warning);
}

// True only when the service answered the call; an error reply or a timeout comes back as a null
// reply with the reason in `err`.
bool LocalNotifications::SendOverDBus(const LocalNotification& n, std::string* error) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        if (error) *error = "no session bus";
        return false;
    }
    DBusError err;
    dbus_error_init(&err);
    // Adds the D-Bus reason when there is one and frees it. Past the connection step its return
    // value is ignored, so that control still reaches the cleanup at the end.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + (dbus_error_is_set(&err) ? std::string(": ") + err.message : std::string());
        dbus_error_free(&err);
        return false;
    };
    DBusConnection* bus = dbus_connection_open_private(address, &err);
    if (!bus) return fail("cannot reach the session bus");
    bool shown = false;
    // A privately opened connection is not yet known to the bus; it has to register before it may
    // send other messages.
    if (!dbus_bus_register(bus, &err)) {
        fail("cannot join the session bus");
    } else if (DBusMessage* call = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                                 "org.freedesktop.Notifications", "Notify")) {
        const char* app = "Snack Sprint";
        const char* icon = n.smallIcon.c_str();
        const char* title = n.title.c_str();
        const char* body = n.text.c_str();
        // Zero asks for a new notification and not the replacement of an earlier one; the timeout
        // of -1 leaves the display time to the service.
        dbus_uint32_t replaces = 0;
        dbus_int32_t timeout = -1;
        DBusMessageIter args, actions, hints, entry, variant;
        // The order of the appends forms the message signature, which Notify expects to be
        // "susssasa{sv}i". Moving or dropping one changes the signature and the call no longer
        // matches.
        dbus_message_iter_init_append(call, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
        // Opened and closed with nothing inside: an empty array must still be present in the
        // signature.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
        dbus_message_iter_close_container(&args, &actions);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
        const char* urgencyKey = "urgency";
        unsigned char urgency = 1;  // normal
        // A hint is a string key with a variant value, here a byte ("y"). Containers close in
        // reverse order of opening: variant, entry, then the array.
        dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &urgencyKey);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "y", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BYTE, &urgency);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&hints, &entry);
        dbus_message_iter_close_container(&args, &hints);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kReplyTimeoutMs, &err);
        if (reply) {
            shown = true;
            dbus_message_unref(reply);
        } else {
            fail("the notification service did not answer");
        }
        // Sending does not take over the caller's reference, so the message is released here
        // whether or not a reply came.
        dbus_message_unref(call);
    } else {
        fail("out of memory");
    }
    // A private connection must be closed before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return shown;
}

namespace {
// Delivers what is due once per frame, on the wall clock (also in headless runs).
class LocalNotificationSystem : public System {
public:
    explicit LocalNotificationSystem(World&) {}
    // Runs on the thread that ends the frame, so a sender that blocks holds up that frame, once
    // for each entry due.
    void EndOfFrame() override { LocalNotifications::Instance().DeliverDue(LocalNotifications::Clock::now()); }
};
ENGINE_REGISTER_SYSTEM(LocalNotificationSystem);
}  // namespace

}  // namespace engine
