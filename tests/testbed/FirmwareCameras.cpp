/*
 * Builds camsim scenario JSON for a row of cameras that accept firmware updates, writes signed
 * test images, and asks camsim over its Unix control socket what a camera's firmware is doing. A
 * camera's MAC and address both follow from its index, so firmwareCameras and firmwareCameraList
 * describe the same cameras. writeFirmwareImage makes a patterned payload in a temporary file and
 * hands it to firmware::writeImage. firmwareOf sends one JSON request line through controlExchange
 * and picks the "firmware" object out of the reply.
 */
#include "FirmwareCameras.h"

#include "camera/Addresses.h"
#include "firmware/ImageWriter.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumen::testbed {

namespace {

// Each poll waits up to this long for more reply data. The wait starts over after every chunk, so
// a slow trickle can take longer in total.
constexpr int ControlWaitMs = 5000;

// One request line, one reply line; "" when the socket could not be reached or did not answer.
std::string controlExchange(const QString& path, const std::string& line) {
    // The path must fit in sun_path with room for a terminating zero, which the zero-initialised
    // address supplies; a longer path gives "" without connecting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof at.sun_path)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    std::copy(name.begin(), name.end(), at.sun_path);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        // Reads until the reply holds a newline, or a poll times out, or the peer closes. On a
        // timeout the partial reply is returned, and bytes after the first newline are kept.
        while (reply.find('\n') == std::string::npos && ::poll(&p, 1, ControlWaitMs) > 0) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return reply;
}

} // namespace

// The index plus one, masked to a byte: index 0 gives 01, index 254 gives FF, and index 255 wraps
// to 00.
std::string firmwareCameraMac(int index) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:05:5D:00:0F:%02X", unsigned(index + 1) & 0xFFu);
    return mac;
}

// No bounds check: firstHost 10 and index 2 give 10.77.0.12.
QString firmwareCameraIp(int index, int firstHost) {
    return QStringLiteral("10.77.0.%1").arg(firstHost + index);
}

nlohmann::json firmwareCameras(const firmware::PublicKey& trusted, int count, int firstHost,
                               const std::string& version, const nlohmann::json& firmware) {
    nlohmann::json cameras = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        // Each camera trusts exactly one key, the given public key in its text form.
        nlohmann::json firmwareObject = {{"version", version},
                                         {"trusted_keys", {firmware::publicKeyText(trusted).toStdString()}}};
        // update() overwrites matching fields, so a caller can replace the version or the trusted
        // keys as well as add fields. A non-object value, such as the default null, is ignored.
        if (firmware.is_object())
            firmwareObject.update(firmware);
        cameras.push_back({{"mac", firmwareCameraMac(i)},
                           {"ip", firmwareCameraIp(i, firstHost).toStdString()},
                           {"model", FirmwareModel.toStdString()},
                           {"firmware", firmwareObject}});
    }
    return {{"cameras", cameras}};
}

void writeFirmwareImage(const firmware::SecretKey& key, const QString& version, std::uint64_t antiRollback,
                        std::size_t payloadBytes, const QString& path) {
    // The payload file lives only until this function returns, after writeImage has read it by
    // name.
    QTemporaryFile payload;
    if (!payload.open())
        throw std::runtime_error("cannot create a payload file: " + payload.errorString().toStdString());
    // Bytes that repeat only after 251, so that a byte sent to the wrong offset changes the hash.
    QByteArray bytes(static_cast<qsizetype>(payloadBytes), Qt::Uninitialized);
    // Byte i is i % 251, so bytes 0 and 251 are both 0, and byte 250 is 250.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    // The flush is needed because writeImage opens the file by name and must see every byte.
    if (payload.write(bytes) != bytes.size() || !payload.flush())
        throw std::runtime_error("cannot write the payload file: " + payload.errorString().toStdString());
    firmware::writeImage({{FirmwareModel}, version, antiRollback}, payload.fileName(), key, path);
}

nlohmann::json firmwareOf(const QString& controlPath, const std::string& mac) {
    const std::string reply =
        controlExchange(controlPath, nlohmann::json{{"request", "firmware"}, {"camera", mac}}.dump() + "\n");
    // Parsing without exceptions marks an empty or broken reply as discarded instead of throwing.
    const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("firmware"))
        return nullptr;
    return parsed["firmware"];
}

std::vector<tasks::UpdateCamera> firmwareCameraList(int count, int firstHost) {
    std::vector<tasks::UpdateCamera> list;
    for (int i = 0; i < count; ++i) {
        tasks::UpdateCamera c;
        // firmwareCameraMac always yields a well-formed colon MAC, and that is what the
        // dereference of parseMac's result relies on.
        c.mac = camera::decimalMac(*camera::parseMac(QString::fromStdString(firmwareCameraMac(i))));
        c.ip = firmwareCameraIp(i, firstHost);
        c.model = FirmwareModel;
        list.push_back(c);
    }
    return list;
}

} // namespace lumen::testbed
