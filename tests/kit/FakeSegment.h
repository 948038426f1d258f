#pragma once
// An in-memory segment of cameras behind the CameraAccess interface, for tests that need no network.
// Cameras check logins against their own administrator account, take set-items as a camera would
// (24 moves the camera to its new address at once, 49 puts a changed account into effect, a restart
// after SetNetwork moves it to that address; one with a restart time answers nothing for that long
// after a restart), and can fail, refuse or stop answering. Every instance a
// segment's factory makes shares its cameras and its journal; the segment must outlive them. Single-threaded,
// like the windows that use it.

#include "camera/CameraAccess.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace lumen::test {

struct FakeCamera {
    QString mac; // as the component reports it: "0.5.93.1.2.3"
    QString ip;
    QString mask = "255.255.255.0";
    QString gateway = "192.168.0.1";
    QString model = "KRV-612"; // "Q271" in it: found by a search, left out of the list
    QString flags = "0000011101";
    int32_t wireless = 0;
    QString adminId = "admin";
    QString password = "admin";
    QString pendingId, pendingPassword; // an account change, taken on at the restart request
    bool present = true;                // false: answers nothing, not even a search
    QString interfaceName = "eth0";     // the workstation's interface the camera is cabled to
    bool answers = true;                // false: found by a search, answers no request
    int32_t loginLockSeconds = 0;       // > 0: refuses every login, locked for this long
    int restartMs = 0;                  // a restart keeps it silent this long (real time)
    QDeadlineTimer restarting;          // until when it is silent (expired: it is not restarting)
    std::map<int32_t, QString> items{{30, "1"}, {35, "192.168.0.1"}, {36, "0.0.0.0"}};
};

// Camera number n ("0.5.93.1.2.n") at ip in a /24, its gateway at .254 of the same subnet.
FakeCamera cameraAt(int n, const QString& ip);

struct FakeSegment {
    std::vector<FakeCamera> cameras;
    // Every request addressed to a camera, in order, after the address it was sent to:
    // "10.0.0.7 SetItem 24 10.0.0.9". Search and address probes are not journaled.
    QStringList journal;
    // An operation ("Search", "GetItem", "SetItem"...) that fails with a CameraError from now on, as if
    // nobody answered it: "The camera did not answer GetItem. Check that it is on."
    QString failing;
    // A request ("SetItem 27", "ChangeAccount") that every camera refuses from now on.
    QString refused;
    // Requests every camera accepts from now on and then does not take: the setting stays as it was.
    QStringList notTaken;
    // After this many more set-items, the cameras stop answering them (-1: never).
    int answeredWrites = -1;
    // What a search reports beyond its list (CameraAccess::SearchNote), from the next search on.
    QString note;
    // Addresses other devices hold, and every address asked about by AddressInUse, in order.
    QStringList hosts;
    QStringList probes;
    // Addresses nothing answers at, but that the check cannot make sure are free (AddressInUse 1).
    QStringList unsure;
    // A camera that restarts from now on (set-item 49, Restart) never comes back: it answers nothing.
    bool lostAtRestart = false;

    // Read by each instance when it is made, as the program's camera factory reads the interface
    // choice: the instance's searches find only the cameras on these interfaces (all when empty).
    std::function<QStringList()> chosenInterfaces;

    camera::CameraAccessFactory factory();
    FakeCamera* byMac(const QString& mac);
};

} // namespace lumen::test
