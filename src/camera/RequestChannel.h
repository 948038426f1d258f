#pragma once
// A CameraClient's requests on their way to one camera: the target it names (RemoteIP, RemoteMAC) and
// the one check of which requests may go to it, fresh request ids, and the send-retry-receive loop
// over the routes the program's clients learned. Blocks its caller while it waits; not thread-safe
// (one channel belongs to one client, like its transport).
//
//   RequestChannel channel(settings, memory);
//   channel.setTarget(QStringLiteral("192.168.0.20"), mac);
//   if (const auto problem = channel.unreachable(RequestChannel::Needs::UsableAddress)) ...
//   const RequestChannel::Outcome outcome = channel.exchange(channel.newRequest(wire::Op::GetItem));

#include "camera/ClientSettings.h"
#include "camera/FailureText.h"
#include "camera/ProtocolNames.h"
#include "camera/SessionStore.h"
#include "camera/Transport.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumen::camera {

// Why an operation did not succeed.
struct Problem {
    Failure failure;
    wire::ErrorCode code = wire::ErrorCode::BadRequest;
    uint32_t detail = 0; // seconds with LockedOut, the camera's version with OtherVersion
};

class RequestChannel {
public:
    RequestChannel(const ClientSettings& settings, std::shared_ptr<ClientMemory> memory);

    // The outcome of one request: no answer at all, or the camera's reply.
    struct Outcome {
        std::optional<wire::Message> reply;
        bool answered() const { return reply.has_value(); }
        bool accepted() const { return reply && !reply->header.isError(); }
    };
    using Accept = std::function<bool(const wire::Message&, std::span<const uint8_t> raw)>;

    // The camera requests name: `ipText` as the caller gave it (trimmed), and its parsed forms.
    void setAddress(const QString& ipText);
    void setMac(const QString& macText);
    void setConfigPort(int32_t port);
    const QString& addressText() const { return ipText_; }
    std::optional<uint32_t> address() const { return ip_; }
    std::optional<wire::Mac> mac() const { return mac_; }
    // The camera as the user's messages name it: its address as given, or its MAC when no address is.
    QString cameraText(Failure failure) const;

    // The address guard: what a request needs of the target before anything is sent. An address text
    // that is an address when one is given at all (every request), and besides that some way of
    // naming the camera (a login), its MAC (SetNetwork) or its address (an address probe).
    enum class Needs { UsableAddress, SomeTarget, Mac, Address };
    std::optional<Problem> unreachable(Needs needs) const;
    // True for a camera found only by a search of address ranges (behind a router): requests that
    // otherwise go by MAC alone name its address and go there by unicast.
    bool reachedAtAddress(const wire::Mac& camera) const;

    // A request to the target with a fresh request id.
    wire::Message newRequest(wire::Op op);
    // Sends a datagram with retries; the first reply to it that `acceptable` takes wins. With
    // `refusalsWait`, an error reply is held until the wait ends in case the real answer follows
    // (an unauthenticated refusal may be forged).
    Outcome exchange(const wire::Bytes& datagram, const wire::Header& sent, const Accept& acceptable = {},
                     bool refusalsWait = false);
    Outcome exchange(const wire::Message& request, bool refusalsWait = false);

    // The Wireless flag of the last reply that carried one.
    int32_t wireless() const { return wireless_; }

    Transport& transport() { return *transport_; }
    const Transport& transport() const { return *transport_; }
    quint16 configPort() const { return configPort_; }
    ClientMemory& memory() { return *memory_; }

private:
    // Sends once: to the camera's address through the routers, or out of its interface or of all.
    void sendTry(const wire::Bytes& datagram, const wire::Header& sent, int known, bool everywhere);

    const ClientSettings& settings_;
    std::shared_ptr<ClientMemory> memory_;
    std::unique_ptr<Transport> transport_;
    uint32_t nextRequestId_ = 0;

    QString ipText_;
    std::optional<uint32_t> ip_;
    std::optional<wire::Mac> mac_;
    quint16 configPort_;
    int32_t wireless_ = 0;
};

} // namespace lumen::camera
