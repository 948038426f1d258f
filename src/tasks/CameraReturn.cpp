/*
 * Polls searches until each awaited camera answers at an expected address or runs out of time,
 * then compares what it reports with what was written. waitForReturns repeats a broadcast search,
 * adds unicast asks for range-found cameras, and looks each pending MAC up in the list. Each
 * camera settles once, as back, timed out or cancelled, and settled is called at that moment.
 * readBack then checks the sighting's network values and reads any written items from the camera.
 */
#include "tasks/CameraReturn.h"

#include "camera/Addresses.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <thread>

namespace lumen::tasks {

namespace {

bool sameMac(const QString& a, const QString& b) {
    const auto x = camera::parseMac(a);
    const auto y = camera::parseMac(b);
    return x && y ? *x == *y : a.trimmed() == b.trimmed();
}

// Addresses compare as numbers when both are addresses ("192.168.000.021" is 192.168.0.21), else as
// the texts without surrounding spaces.
bool sameAddress(const QString& a, const QString& b) {
    const auto x = camera::parseIPv4(a.trimmed());
    const auto y = camera::parseIPv4(b.trimmed());
    if (x && y)
        return *x == *y;
    return a.trimmed() == b.trimmed();
}

bool isAwaitedAt(const Awaited& camera, const QString& ip) {
    return sameAddress(ip, camera.ip) ||
           std::any_of(camera.alsoAt.begin(), camera.alsoAt.end(),
                       [&ip](const QString& other) { return sameAddress(ip, other); });
}

// Where the camera with this MAC answered the last search, if it did.
std::optional<Sighting> sightingOf(camera::CameraAccess& discovery, const QString& mac) {
    // This moves DeviceIndex; the first device with the MAC wins.
    for (int32_t i = 0; i < discovery.DeviceCount(); ++i) {
        discovery.DeviceIndex(i);
        if (sameMac(discovery.DeviceMAC(), mac))
            return Sighting{discovery.DeviceIP(), discovery.DeviceSubnetMask(), discovery.DeviceGateway()};
    }
    return std::nullopt;
}

// Rests for `rest`, waking early when cancel is set.
void restUnlessCancelled(std::chrono::milliseconds rest, const std::atomic<bool>& cancel) {
    // Sleeping in slices of at most 25 ms lets a cancel end the rest within about that long; a
    // zero or negative rest returns at once.
    constexpr std::chrono::milliseconds Slice{25};
    const auto end = std::chrono::steady_clock::now() + rest;
    while (!cancel.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Slice, end - std::chrono::steady_clock::now()));
}

// The cameras still awaited that a broadcast cannot reach are asked at their addresses by unicast;
// those that answer join the search's list.
void askAtAddresses(camera::CameraAccess& discovery, const std::vector<Awaited>& cameras,
                    const std::vector<bool>& done, const std::atomic<bool>& cancel) {
    std::vector<camera::AddressRange> addresses;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        if (done[i] || !cameras[i].foundByRange)
            continue;
        // Each address, new or other, becomes a range of one; texts that do not parse as IPv4 are
        // skipped.
        for (const QString& at : QStringList{cameras[i].ip} + cameras[i].alsoAt)
            if (const auto ip = camera::parseIPv4(at.trimmed()))
                addresses.push_back({*ip, *ip, at});
    }
    // The progress callback answers false once cancel is set.
    if (!addresses.empty())
        discovery.SearchRanges(addresses, [&](const camera::RangeProgress&) { return !cancel.load(); });
}

} // namespace

std::vector<Return> waitForReturns(camera::CameraAccess& discovery, const std::vector<Awaited>& cameras,
                                   const std::atomic<bool>& cancel, const ReturnReport& report,
                                   const ReturnSettled& settled) {
    std::vector<Return> results(cameras.size());
    std::vector<bool> done(cameras.size(), false);
    // The last sighting of each camera at an address it was not awaited at; a timeout hands it on
    // so the caller can say where the camera answers.
    std::vector<Sighting> elsewhere(cameras.size());
    std::size_t left = cameras.size();
    QElapsedTimer clock;
    clock.start();
    // The done checks before each call make every camera settle once, so left reaches zero and the
    // loop ends.
    const auto settle = [&](std::size_t i, Return::Outcome outcome, const Sighting& seen = {}) {
        results[i] = Return{outcome, seen};
        done[i] = true;
        --left;
        if (settled)
            settled(i, results[i]);
    };
    // The longest time left among unsettled cameras, never below 0.
    const auto remainingMs = [&] {
        qint64 longest = 0;
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (!done[i])
                longest = std::max(longest, cameras[i].deadline.remainingTime());
        return longest;
    };

    while (left > 0) {
        // Cancel is checked at the top of each pass, so cameras still pending after a rest settle
        // as cancelled with an empty sighting.
        if (cancel.load()) {
            for (std::size_t i = 0; i < cameras.size(); ++i)
                if (!done[i])
                    settle(i, Return::Outcome::Cancelled);
            break;
        }
        discovery.Search();
        askAtAddresses(discovery, cameras, done, cancel);
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            if (done[i])
                continue;
            // A camera found at its address in this pass settles as back, even if its deadline has
            // just expired.
            const auto seen = sightingOf(discovery, cameras[i].mac);
            if (seen && isAwaitedAt(cameras[i], seen->ip))
                settle(i, Return::Outcome::Back, *seen);
            else if (seen)
                elsewhere[i] = *seen;
            if (!done[i] && cameras[i].deadline.hasExpired())
                settle(i, Return::Outcome::TimedOut, elsewhere[i]);
        }
        if (report)
            report(clock.elapsed(), remainingMs());
        // The rest never runs past the latest deadline: with 3000 ms left and a longer
        // ReturnPollRest, it sleeps 3000 ms.
        if (left > 0)
            restUnlessCancelled(std::min(ReturnPollRest, std::chrono::milliseconds(remainingMs())), cancel);
    }
    return results;
}

Return waitForReturn(camera::CameraAccess& discovery, const QString& mac, const QString& ip,
                     std::chrono::milliseconds limit, const std::atomic<bool>& cancel,
                     const ReturnReport& report) {
    return waitForReturns(discovery, {Awaited{mac, ip, QDeadlineTimer(limit)}}, cancel, report).front();
}

QStringList readBack(camera::CameraAccess& cam, const QString& mac, const Written& written,
                     const Sighting& seen) {
    QStringList differ;
    // Network values compare numerically, so leading zeros in either text do not count as a
    // difference.
    if (!sameAddress(seen.ip, written.ip))
        differ << QStringLiteral("IP address");
    if (!sameAddress(seen.mask, written.mask))
        differ << QStringLiteral("subnet mask");
    if (!sameAddress(seen.gateway, written.gateway))
        differ << QStringLiteral("gateway");
    if (written.items.empty())
        return differ;
    // The camera is addressed by MAC at the address it was seen at, and only when there are items
    // to read.
    cam.RemoteMAC(mac);
    cam.RemoteIP(seen.ip.trimmed());
    for (const WrittenItem& item : written.items) {
        const QString now = cam.GetItem(item.getItem);
        // An item differs when Connected() is anything but -1 after the read, or when its text is
        // not exactly the written value.
        if (cam.Connected() != -1 || now != item.value)
            differ << item.name;
    }
    return differ;
}

} // namespace lumen::tasks
