// Desktop delivery of local notifications through a private session bus with a stand-in
// notification service.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/platform/local_notifications.h"

namespace {

// A dbus-daemon of its own for the test, and DBUS_SESSION_BUS_ADDRESS pointing at it.
class PrivateBus {
public:
    // Starts the daemon with its standard output on a pipe and reads the bus address from there.
    // Address stays empty when the pipe, the fork or the start fails, which callers must check.
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", (char*)nullptr);
            // Reached only when the daemon could not be started. Exiting closes the child's end of
            // the pipe, so the parent's read returns 0 and the address stays empty.
            _exit(127);
        }
        // The parent must drop its own write end before reading, or a daemon that failed to start
        // would leave the read waiting forever.
        close(out[1]);
        char buffer[512] = {};
        // Blocks until the daemon prints its address, so the bus can be used once the constructor
        // returns.
        ssize_t n = read(out[0], buffer, sizeof buffer - 1);
        close(out[0]);
        if (n > 0) address_.assign(buffer, std::size_t(n));
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (old) saved_ = old, hadOld_ = true;
        if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        if (hadOld_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The test for a positive pid matters: kill with -1, the value after a failed pipe or
        // fork, would signal every process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_, saved_;
    bool hadOld_ = false;
};

// Owns org.freedesktop.Notifications on the bus and answers Notify with an id, remembering the
// summary and body it was sent.
class FakeNotificationService {
public:
    explicit FakeNotificationService(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not shared with other users of libdbus in this process, so the
        // service and the sender under test talk over separate connections. It has to be closed
        // explicitly before its last reference is dropped.
        bus_ = dbus_connection_open_private(address.c_str(), &err);
        if (!bus_ || !dbus_bus_register(bus_, &err)) return;
        // The name is requested before the thread starts, so the service is already on the bus
        // when the constructor returns.
        dbus_bus_request_name(bus_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
        dbus_error_free(&err);
        thread_ = std::thread([this] {
            while (!stop_) {
                // Waits at most 50 ms, so the loop notices stop_ soon even when no message
                // arrives.
                dbus_connection_read_write(bus_, 50);
                while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
                    if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                        DBusMessageIter it;
                        dbus_message_iter_init(m, &it);
                        const char* s = nullptr;
                        // Steps over the first three arguments and takes index 3 as the summary
                        // and index 4 as the body. The text pointer belongs to the message, so it
                        // is copied before the message is released.
                        for (int i = 0; i < 5; ++i) {
                            if (i >= 3) {
                                dbus_message_iter_get_basic(&it, &s);
                                (i == 3 ? summary : body) = s;
                            }
                            dbus_message_iter_next(&it);
                        }
                        // Counted before the reply goes out: the caller returns as soon as it has it.
                        ++calls;
                        DBusMessage* reply = dbus_message_new_method_return(m);
                        dbus_uint32_t id = 7;
                        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                        dbus_connection_send(bus_, reply, nullptr);
                        dbus_message_unref(reply);
                    }
                    dbus_message_unref(m);
                }
            }
        });
    }
    ~FakeNotificationService() {
        // The thread uses the connection, so it is stopped and joined before the connection is
        // closed.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (bus_) {
            dbus_connection_close(bus_);
            dbus_connection_unref(bus_);
        }
    }
    std::atomic<int> calls{0};
    // Plain strings written by the service thread. Read calls first: it is raised after both are
    // stored, so seeing the new count makes them visible to the reader.
    std::string summary, body;

private:
    DBusConnection* bus_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

TEST(LocalNotificationsTest, ShownThroughTheSessionBusNotificationService) {
    PrivateBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    engine::LocalNotification n{"Snack time \xF0\x9F\x8D\x94", "The track is full of burgers", "icon_0", {1, 0.4f, 0.6f, 1}, {}};
    std::string error;
    // Nobody offers the service yet: refused, with the reason.
    EXPECT_FALSE(engine::LocalNotifications::SendOverDBus(n, &error));
    EXPECT_FALSE(error.empty());
    {
        // The service lives in an inner scope so that it disconnects before the bus is shut down.
        FakeNotificationService service(bus.Address());
        error.clear();
        EXPECT_TRUE(engine::LocalNotifications::SendOverDBus(n, &error)) << error;
        EXPECT_EQ(service.calls.load(), 1);
        EXPECT_EQ(service.summary, n.title);
        EXPECT_EQ(service.body, n.text);
    }
}

TEST(LocalNotificationsTest, WithoutASessionBusNothingIsTriedAndTheReasonIsGiven) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before the variable is removed, since removal may invalidate the pointer; old itself
    // is used later merely to tell whether there was a value.
    std::string saved = old ? old : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::string error;
    EXPECT_FALSE(engine::LocalNotifications::SendOverDBus({"t", "x", "", {}, {}}, &error));
    EXPECT_EQ(error, "no session bus");
    if (old) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

}  // namespace
