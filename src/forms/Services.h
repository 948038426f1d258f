#pragma once
// The outside world as the windows see it: one small interface per service, so the program injects
// the Qt versions and the tests inject recorders (RecordingServices.h). Nothing here reaches for a
// global; the bundle is handed to the FormApplication.

#include "camera/CameraAccess.h"
#include "tasks/Executor.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumen::forms {

// Message-box style values and answers, with the meanings the windows rely on.
namespace msgbox {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;

inline constexpr int AnswerOk = 1;
inline constexpr int AnswerCancel = 2;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;
} // namespace msgbox

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the message and returns the user's answer once it is closed.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
};

// Busy: the program does not take input until the handler returns. Working: work runs in the
// background and the window still answers (its Cancel, say).
enum class Pointer { Default, Busy, Working };

// The screen-wide mouse pointer.
class MousePointer {
public:
    virtual ~MousePointer() = default;
    virtual void set(Pointer pointer) = 0;
    virtual Pointer current() const = 0;
};

// Keystrokes sent to whatever control has the keyboard focus.
class Keystrokes {
public:
    virtual ~Keystrokes() = default;
    virtual void send(const QList<QKeyCombination>& keys) = 0;
};

// Opens a URL in the default web browser.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QString& url) = 0;
};

// A wait of the user-interface thread that work on a worker thread may end early: what the program
// does while a camera restarts.
class Sleeper {
public:
    virtual ~Sleeper() = default;

    // What a wait watches. It runs on a worker thread, so it may use only what it creates there (its
    // own camera-access instance from the factory) and what the caller keeps unchanged until the wait
    // returns. It should return by `deadline`, and soon after `cancel` is set.
    using Watch = std::function<void(QDeadlineTimer deadline, const std::atomic<bool>& cancel)>;

    // Waits at most `milliseconds`, ending as soon as `watch` returns; `what` says what the program
    // waits for. The windows are painted meanwhile; the program's version shows the time left and a
    // Cancel button, which sets `cancel`. Returns false when the user cancelled. UI thread only.
    virtual bool sleepUntil(int milliseconds, const QString& what, const Watch& watch) = 0;
};

// Ends the program at once, without asking anything.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void end() = 0;
};

// Asks the user where to save a file, or which file to open.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The path chosen for a new file, suggestedName offered first; "" when the user cancelled.
    virtual QString saveFileName(const QString& title, const QString& suggestedName,
                                 const QString& filter) = 0;
    // The path of an existing file the user picked; "" when the user cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
};

// Small values the program remembers between runs: where its windows were, the last administrator
// ID that logged in. Never a password, a key or anything else secret: the store is a plain file.
// Keys are "group/name" paths, as QSettings takes them.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value, or an invalid QVariant when nothing is stored under the key.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// The IPv4 subnets this computer is on, as (network address, prefix length). A browser on this
// computer reaches a camera's web page only at an address inside one of them.
class LocalSubnets {
public:
    using Subnet = std::pair<QHostAddress, int>;
    virtual ~LocalSubnets() = default;
    virtual std::vector<Subnet> subnets() const = 0;
};

// Where a search goes: out of this computer's network interfaces, all of them or those the user
// chose, or to a simulated segment that stands for the network (there is no choice then).
class SearchNetwork {
public:
    struct Interface {
        QString name;         // "eth0"
        QHostAddress address; // its IPv4 address
    };
    virtual ~SearchNetwork() = default;
    // The endpoint standing for the segment ("127.0.0.1:5100"); "" on the real network.
    virtual QString segment() const = 0;
    // This computer's interfaces a search can use, as they are now.
    virtual std::vector<Interface> interfaces() const = 0;
    // The interfaces the camera-access instances made from now on use; empty: every usable one.
    virtual QStringList chosen() const = 0;
    virtual void choose(const QStringList& names) = 0;
};

struct Services {
    std::shared_ptr<MessageBoxes> messages;
    std::shared_ptr<MousePointer> pointer;
    std::shared_ptr<Keystrokes> keys;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Sleeper> sleeper;
    std::shared_ptr<ProgramEnd> programEnd;
    camera::CameraAccessFactory cameras;
    std::shared_ptr<FileChooser> files;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<LocalSubnets> subnets;
    std::shared_ptr<SearchNetwork> network;
    // Where the windows' background work runs (forms/WindowWork.h): worker threads in the program,
    // inline under the recorders.
    std::shared_ptr<tasks::Executor> executor;
};

} // namespace lumen::forms
