/*
 * Talks to a camsim simulator through a Unix stream socket, one JSON object per line in each
 * direction. The constructor connects once; every query method builds a request object, and ask
 * sends it, waits through readLine for the next complete line, and turns an "error" reply into an
 * exception. received_ carries bytes from one readLine call to the next, so a reply that arrives
 * split across reads, or together with the next one, is reassembled in order.
 */
#include "ControlSocketView.h"

#include "JsonText.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumen::scenarios {

namespace {

using nlohmann::json;

// Long enough for a journal of thousands of requests on a busy machine.
constexpr int ReplyTimeoutMs = 10000;

// at() throws when a key is missing, so a journal line without one of these fields fails the step
// instead of yielding an empty entry.
sim::JournalEntry journalEntry(const json& line) {
    sim::JournalEntry entry;
    entry.mac = qtext(line.at("mac"));
    entry.ip = qtext(line.at("ip"));
    entry.op = qtext(line.at("op"));
    entry.authenticated = line.at("authenticated").get<bool>();
    entry.answered = line.at("answered").get<bool>();
    return entry;
}

// The items of a camera arrive as a JSON object, whose keys are always strings; each key goes
// through std::stoi, so the key "12" becomes item 12, and a key that is not a number throws.
sim::CameraView cameraView(const json& camera) {
    sim::CameraView view{qtext(camera.at("mac")),
                         qtext(camera.at("ip")),
                         qtext(camera.at("mask")),
                         qtext(camera.at("gateway")),
                         {}};
    for (const auto& [item, value] : camera.at("items").items())
        view.items[std::stoi(item)] = qtext(value);
    return view;
}

} // namespace

// address is zero-filled and the path must be strictly shorter than sun_path, so at least one zero
// byte always ends the copied path.
ControlSocketView::ControlSocketView(const QString& path) : path_(path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray file = path.toLocal8Bit();
    if (file.isEmpty() || static_cast<std::size_t>(file.size()) >= sizeof address.sun_path)
        throw std::runtime_error("the control socket path " + path.toStdString() + " is empty or too long");
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    // SOCK_CLOEXEC keeps the connection from being inherited by any process started through exec.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is copied before close(), which could overwrite it.
        const std::string why = std::strerror(errno);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("cannot reach the simulator's control socket " + path.toStdString() + ": " +
                                 why + " (is camsim running with --control " + path.toStdString() + "?)");
    }
}

ControlSocketView::~ControlSocketView() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The loop resends the unsent tail after a partial write; on EINTR size is -1 and adds nothing, so
// the same bytes are sent again. MSG_NOSIGNAL makes a closed peer return EPIPE as an error instead
// of raising SIGPIPE, which would end the runner.
json ControlSocketView::ask(const json& request) {
    const std::string line = request.dump() + '\n';
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t size = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (size < 0 && errno != EINTR)
            throw std::runtime_error("the simulator's control socket " + path_.toStdString() +
                                     " took no request: " + std::strerror(errno));
        sent += size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    // json::parse throws on a line that is not JSON, so a garbled reply fails the step rather than
    // being read as empty.
    const json reply = json::parse(readLine());
    if (reply.contains("error"))
        throw std::runtime_error("the simulator refused the request " + request.at("request").dump() + ": " +
                                 reply.at("error").get<std::string>());
    return reply;
}

std::string ControlSocketView::readLine() {
    // A single deadline covers the whole line, however many reads it takes, so a trickle of
    // partial data cannot extend the wait past ReplyTimeoutMs.
    const QDeadlineTimer deadline(ReplyTimeoutMs);
    for (std::size_t end; (end = received_.find('\n')) == std::string::npos;) {
        pollfd readable{fd_, POLLIN, 0};
        // Once the deadline has passed the remaining time is 0, poll returns 0 at once, and the
        // timeout branch below is taken.
        const int ready = ::poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
        if (ready == 0)
            throw std::runtime_error("the simulator's control socket " + path_.toStdString() +
                                     " did not answer within " + std::to_string(ReplyTimeoutMs) + " ms");
        char buffer[65536];
        // A failed poll sets size to -1 without calling recv, so the errno check below handles
        // poll's EINTR and its other errors just as it handles recv's.
        const ssize_t size = ready < 0 ? -1 : ::recv(fd_, buffer, sizeof buffer, 0);
        if (size == 0)
            throw std::runtime_error("the simulator closed its control socket " + path_.toStdString() +
                                     " (did camsim end?)");
        if (size < 0 && errno != EINTR)
            throw std::runtime_error("cannot read from the control socket " + path_.toStdString() + ": " +
                                     std::strerror(errno));
        if (size > 0)
            received_.append(buffer, static_cast<std::size_t>(size));
    }
    // The loop variable is out of scope here, so the position is found again; the loop exit
    // guarantees it is not npos.
    const std::size_t end = received_.find('\n');
    std::string line = received_.substr(0, end);
    // Erasing end + 1 drops the newline as well and keeps any bytes of a later reply for the next
    // call.
    received_.erase(0, end + 1);
    return line;
}

// Each call returns the simulator's whole journal; callers skip entries that earlier checks or
// earlier scenarios have already seen.
std::vector<sim::JournalEntry> ControlSocketView::journal() {
    const json reply = ask({{"request", "journal"}});
    std::vector<sim::JournalEntry> entries;
    for (const json& line : reply.at("journal"))
        entries.push_back(journalEntry(line));
    return entries;
}

std::vector<QString> ControlSocketView::probes() {
    const json reply = ask({{"request", "probes"}});
    std::vector<QString> addresses;
    for (const json& address : reply.at("probes"))
        addresses.push_back(qtext(address));
    return addresses;
}

// A null "camera" in the reply means the segment has no camera with that MAC; it yields nullopt
// instead of an error.
std::optional<sim::CameraView> ControlSocketView::camera(const QString& mac) {
    const json reply = ask({{"request", "camera"}, {"camera", jtext(mac)}});
    if (reply.at("camera").is_null())
        return std::nullopt;
    return cameraView(reply.at("camera"));
}

// An argument without a value is left out of the request, so the request carries only the fields
// the step sets.
void ControlSocketView::setCamera(const QString& mac, std::optional<bool> answers,
                                  std::optional<bool> present, const std::optional<QString>& ip) {
    json request = {{"request", "set_camera"}, {"camera", jtext(mac)}};
    if (answers)
        request["answers"] = *answers;
    if (present)
        request["present"] = *present;
    if (ip)
        request["ip"] = jtext(*ip);
    ask(request);
}

bool ControlSocketView::passwordIs(const QString& mac, const QString& password) {
    return ask({{"request", "password_is"}, {"camera", jtext(mac)}, {"password", jtext(password)}})
        .at("password_is")
        .get<bool>();
}

} // namespace lumen::scenarios
